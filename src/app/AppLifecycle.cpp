// Start-up and shut-down of the application object.
#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#if QT_CONFIG(sessionmanager)
#include <QSessionManager>
#endif
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <utility>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "AboutDialog.h"
#include "App.h"
#include "AppWindows.h"
#include "FirstLaunchChooser.h"
#include "Menu.h"
#include "RecoveryKeeper.h"
#include "SessionEnd.h"
#include "SessionManagerErrors.h"
#include "SingleInstance.h"
#include "StartupLog.h"
#include "WaitMessagesWindow.h"

namespace {
// How long the application must stay inactive before the target is captured:
// the X11 active window changes a little after our window lost the focus.
constexpr int kDeactivateDelayMs = 200;

// How long the end of start-up waits for the main window to be painted, at
// most.
constexpr int kFirstPaintLimitMs = 2000;

const char* const kNotFoundHeader = "Formulierungshilfen nicht gefunden!";
const char* const kNotFoundText = "Die Datenbank mit den Formulierungshilfen wurde nicht gefunden!";
// Runs `done` once from the event loop after `window` was first painted (it
// is on the screen then), or after kFirstPaintLimitMs when it never is.
class AfterFirstPaint : public QObject {
public:
    AfterFirstPaint(QWidget* window, std::function<void()> done) : QObject(window), m_done(std::move(done))
    {
        window->installEventFilter(this);
        QTimer::singleShot(kFirstPaintLimitMs, this, [this] { finish(); });
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            QTimer::singleShot(0, this, [this] { finish(); });
        return false;
    }

private:
    void finish()
    {
        if (!m_done)
            return;
        const std::function<void()> done = std::exchange(m_done, nullptr);
        deleteLater();
        done();
    }
    std::function<void()> m_done;
};

QWidget* visibleMainWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->property("qmMainWindow").toBool() && w->isVisible())
            return w;
    return nullptr;
}

}  // namespace

namespace {
// The end of a desktop session (or a plain `kill`) as SIGTERM or SIGHUP: the
// handler only writes a byte (never waiting: both ends are non-blocking); the
// event loop does the rest.
int g_sessionEndPipe[2] = {-1, -1};
// Set while the program starts: nothing of the teacher's is open yet, and the
// event loop that would read the byte may not run yet or be held up by the
// start, so the signal ends the program at once, as it would by default.
volatile sig_atomic_t g_startingUp = 0;

void onSessionEndSignal(int signal)
{
    const int savedErrno = errno;
    // Only the first signal is handled: a second one ends a program that
    // hangs on its way out, as if there were no handler.
    struct sigaction byDefault = {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    ::sigaction(SIGTERM, &byDefault, nullptr);
    ::sigaction(SIGHUP, &byDefault, nullptr);
    if (g_startingUp) {
        // Blocked while the handler runs: delivered, by default, on return.
        ::raise(signal);
    } else {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(g_sessionEndPipe[0], &byte, 1);
    }
    errno = savedErrno;
}

bool catchSignals()
{
    if (g_sessionEndPipe[0] < 0 &&
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_sessionEndPipe) != 0)
        return false;
    struct sigaction action = {};
    action.sa_handler = onSessionEndSignal;
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGTERM);
    sigaddset(&action.sa_mask, SIGHUP);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
    return true;
}
}  // namespace


void App::sessionManagerLost()
{
    if (m_sessionEnd->isEnding())
        return;
    qWarning("Quillmark: die Verbindung zur Sitzungsverwaltung ist abgebrochen; das Programm endet, "
             "Ungesichertes ist für den nächsten Start aufbewahrt.");
    m_sessionEnd->endWithoutAQuestion();
}

void App::connectApplicationEvents()
{
    connect(qApp, &QCoreApplication::aboutToQuit, this, &App::Event_Close);
    // Closing the last visible window ends the program (SessionEnd::windowHidden):
    // the application event filter connectSessionManager installs sees it.
    connectSessionManager();
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state != Qt::ApplicationInactive || m_deactivatePending)
                return;
            m_deactivatePending = true;
            QTimer::singleShot(kDeactivateDelayMs, this, [this] {
                m_deactivatePending = false;
                if (QGuiApplication::applicationState() != Qt::ApplicationActive)
                    applicationDeactivated();
            });
        });
    }
    // The database that start-up will open begins to open now, on a worker
    // thread, while the event loop starts.
    openSentenceDBAhead(storedSentenceDBName());
    // Starting the event loop, Qt hands the application to its accessibility
    // bridge, which first connects to the session bus: tens of milliseconds
    // (more where no bus runs) before the Open event could run. The bridge
    // gets the application once the main window is on the screen.
    const QAccessible::RootObjectHandler bridge = QAccessible::installRootObjectHandler([](QObject*) {});
    QTimer::singleShot(0, this, [this, bridge] {
        startup::mark("event loop started");
        QAccessible::installRootObjectHandler(bridge);
        Event_Open();
        // The rest of start-up leaves the machine to the window system until
        // the main window is on the screen. The about box is made after the
        // Open event and never shown here.
        const auto rest = [this] {
            QAccessible::setRootObject(qApp);
            AboutDialog::instance();
            endStartUp();
        };
        if (QWidget* main = isQuitting() ? nullptr : visibleMainWindow())
            new AfterFirstPaint(main, rest);
        else
            rest();
    });
}

void App::connectSessionManager()
{
    // Its last word ("die") comes as the application's Quit event.
    qApp->installEventFilter(this);
    // A lost connection ends the program as SIGHUP does, never through the
    // libraries' exit(); the end runs from the event loop.
    sessionmanager::catchLostConnection([] {
        if (App::exists())
            QMetaObject::invokeMethod(
                &App::instance(), [] { App::instance().sessionManagerLost(); }, Qt::QueuedConnection);
    });
#if QT_CONFIG(sessionmanager)
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // The desktop session ends: the teacher is asked as "Beenden" asks,
        // where the session manager allows it, and may cancel the logout.
        // The program ends only at the manager's last word: another program
        // may still cancel the logout.
        connect(gui, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
            const bool mayAsk = manager.allowsInteraction();
            // A refusal goes back within the interaction the question had.
            if (!sessionEndRequested(mayAsk))
                manager.cancel();
            else if (mayAsk)
                manager.release();
        });
        // A save of the program's state alone (save type "Local"): nothing
        // may be asked; the unsaved pupils are kept for the next start.
        connect(gui, &QGuiApplication::saveStateRequest, this,
                [this](QSessionManager&) { m_sessionEnd->saveStateRequest(); });
    }
#endif
}

void App::Event_Open()
{
    pAppIsStartingUp = true;
    pVersionInfo = std::make_unique<VersionInfo>();
    pPrefs = ReadPrefs();
    startup::mark("preferences read");
    if (pFirstLaunchNewVersion) {
        ShowFirstLaunchChooser();
        // The program ended while the teacher was asked: nothing was chosen
        // for her, and nothing starts.
        if (isQuitting())
            return;
        // Kept at once: a first session that ends without a quit (the X
        // server goes) would otherwise ask for the country again.
        if (pPrefs)
            SavePrefs(*pPrefs);
    }
    watchPrefs();
    handleStartUp();
    // From here on the event loop is free to end the program by itself.
    g_startingUp = 0;
}

void App::ShowFirstLaunchChooser()
{
    FirstLaunchChooser chooser;
    // The country is the teacher's to choose: while she is asked, a logout
    // that may ask is cancelled, and an end that may not writes no
    // preferences (the next start asks again).
    m_countryChoicePending = true;
    {
        SessionEnd::Question question(&chooser);
        services().dialogs->exec(chooser);
        if (!question.answered())
            return;
    }
    m_countryChoicePending = false;
    m_databaseNamedByChooser = true;
}

void App::handleStartUp()
{
    pIsStartingUp = true;
    const QString name = pPrefs ? pPrefs->GetSentencesDBName() : QString();
    // While a worker thread opens the database (deriving its key takes tens
    // of milliseconds), the main window's controls are made; the window is
    // filled and shown only once the database is open.
    const appwindows::Registry& windows = appwindows::registry();
    if ((sentenceDBOpeningAhead() || openSentenceDBAhead(name)) && windows.prepareSentenceWindow) {
        windows.prepareSentenceWindow();
        startup::mark("main window's controls made");
    }
    const bool ok = OpenSentenceDBwithName(name);
    if (ok) {
        startup::markDatabaseOpen("sentence database open", pSentenceDB->keyOrigin());
        if (const auto& make = appwindows::registry().sentenceWindow) {
            if (QWidget* window = make()) {
                window->show();
                window->raise();
                window->activateWindow();
                startup::mark("main window filled");
                startup::markFirstPaint(window, "main window painted");
            }
        }
    } else {
        // A window made ahead is never shown.
        if (windows.discardPreparedSentenceWindow)
            windows.discardPreparedSentenceWindow();
        ShowOKDialog(QString::fromUtf8(kNotFoundHeader), QString::fromUtf8(kNotFoundText), QString());
        m_sessionEnd->endAtStart();
    }
    pIsStartingUp = false;
    pAppIsStartingUp = false;
}

void App::endStartUp()
{
    if (isQuitting())
        return;
    m_startUpEnded = true;
    // Before the pupils come back, so that they show the texts stored.
    if (const auto& offer = appwindows::registry().offerKeptCriterionTexts)
        offer(recoveryFolder());
    restoreRecoveryCopies();
    if (const auto& offer = appwindows::registry().mainWindowOfferKeptRows)
        offer(recoveryFolder());
    tellAboutMissingChannel();
    tellAboutUnsavedPrefs();
    openPendingDocuments();
}

void App::DoQuit()
{
    m_sessionEnd->quit();
}

void App::catchSessionEndSignalsWhileStarting()
{
    if (catchSignals())
        g_startingUp = 1;
}

void App::connectSessionEndSignals()
{
    if (!catchSignals())
        return;
    auto* notifier = new QSocketNotifier(g_sessionEndPipe[1], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        char byte;
        if (::read(g_sessionEndPipe[1], &byte, 1) != 1)
            return;
        endWithoutAQuestion();
    });
}

void App::endWithoutAQuestion()
{
    m_sessionEnd->endWithoutAQuestion();
}

void App::saveAtSessionEnd()
{
    m_sessionEnd->keepForTheNextStart();
}

bool App::sessionEndRequested(bool mayAsk)
{
    return m_sessionEnd->commitRequest(mayAsk);
}

void App::setRecoveryFolder(const QString& folder)
{
    m_recoveryFolder = folder;
    m_recoveryKeeper.reset();
    m_recoveryIds.clear();
}

QString App::recoveryFolder() const
{
    return m_recoveryFolder.isEmpty() ? recovery::Store::defaultFolder() : m_recoveryFolder;
}

recovery::Keeper& App::recoveryKeeper()
{
    if (!m_recoveryKeeper)
        m_recoveryKeeper = std::make_unique<recovery::Keeper>(recoveryFolder());
    return *m_recoveryKeeper;
}

void App::keepRecoveryCopy(appwindows::PupilWindow* window, std::function<void(const RecoveryCopyOutcome&)> done)
{
    // A pupil discarded, or a window on its way out, is never kept again.
    if (!window || !window->hasUnsavedChanges() || !m_sessionEnd->mayKeep(window->widget()))
        return;
    recovery::Keeper& keeper = recoveryKeeper();
    const QObject* w = window->widget();
    auto known = std::find_if(m_recoveryIds.begin(), m_recoveryIds.end(),
                              [w](const auto& entry) { return entry.first == w; });
    if (known == m_recoveryIds.end()) {
        m_recoveryIds.emplace_back(window->widget(), keeper.newKey());
        known = std::prev(m_recoveryIds.end());
    }
    // The content is the window's now; the bytes go to the worker.
    recovery::Copy copy;
    QString error;
    copy.document = window->recoveryDocument(&error);
    if (copy.document.isEmpty()) {
        if (done)
            done({false, error, QString()});
        return;
    }
    copy.documentFile = window->documentFile();
    copy.pupilName = window->pupilFullName();
    copy.seenOnDisk = window->seenOnDisk();
    keeper.keep(known->second, std::move(copy),
                [this, done = std::move(done)](const recovery::Keeper::Outcome& outcome) {
                    RecoveryCopyOutcome told{outcome.written, outcome.error, QString()};
                    // Told once: the copies are kept all the same.
                    if (!outcome.lockTrouble.isEmpty() && !m_lockTroubleTold) {
                        m_lockTroubleTold = true;
                        told.note = outcome.lockTrouble;
                        qWarning("Quillmark: %s", qPrintable(outcome.lockTrouble));
                    }
                    if (done)
                        done(told);
                });
}

int App::keepRecoveryCopies()
{
    int kept = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* pupil = dynamic_cast<appwindows::PupilWindow*>(w);
        if (!pupil || !pupil->hasUnsavedChanges() || !m_sessionEnd->mayKeep(w))
            continue;
        keepRecoveryCopy(pupil, [&kept](const RecoveryCopyOutcome& outcome) {
            if (outcome.written)
                ++kept;
            else
                qWarning("Quillmark: a pupil could not be kept for the next start: %s", qPrintable(outcome.error));
        });
    }
    // On the disk before the program may end.
    if (m_recoveryKeeper)
        m_recoveryKeeper->finish();
    return kept;
}

void App::restoreRecoveryCopies()
{
    const auto& make = appwindows::registry().newHeadRatingWindow;
    if (!make)
        return;
    recovery::Keeper& keeper = recoveryKeeper();
    QStringList restored, unreadable;
    for (const auto& [key, copy] : keeper.takeUnheld(&unreadable)) {
        appwindows::PupilWindow* window = make();
        if (!window)
            return;
        QWidget* w = window->widget();
        // The window's copy from now on (also while a message about its
        // ratings is open).
        m_recoveryIds.emplace_back(w, key);
        if (!window->restoreRecoveryCopy(copy.document, copy.documentFile, copy.seenOnDisk)) {
            // Left where it is, for a later start: nothing of it is lost.
            m_recoveryIds.pop_back();
            unreadable << QDir::toNativeSeparators(keeper.fileOf(copy.id));
            keeper.release(key);
            w->setAttribute(Qt::WA_DeleteOnClose);
            w->close();
            continue;
        }
        w->show();
        w->raise();
        w->activateWindow();
        const QString name = window->pupilFullName().isEmpty() ? QStringLiteral("Schüler ohne Namen")
                                                                : window->pupilFullName();
        restored << QStringLiteral("• %1 (%2)").arg(name, copy.documentFile.isEmpty()
                                                              ? QStringLiteral("noch nie gesichert")
                                                              : GetFilenameFromPath(copy.documentFile));
    }
    if (!restored.isEmpty())
        ShowOKDialog(QStringLiteral("Ungesicherte Schüler wiederhergestellt"),
                     QStringLiteral("Das Programm wurde zuletzt beendet, ohne fragen zu können, ob Änderungen "
                                    "gesichert werden sollen. Diese Schüler sind wieder geöffnet und noch nicht "
                                    "gesichert:\n\n") +
                         restored.join(QLatin1Char('\n')),
                     QStringLiteral("OK"));
    offerToSetAside(QStringLiteral("Aufbewahrte Schüler nicht lesbar"), QStringLiteral("Diese aufbewahrten Schüler"),
                    unreadable);
}

void App::dropRecoveryCopy(appwindows::PupilWindow* window)
{
    const QObject* w = window ? window->widget() : nullptr;
    const auto known = std::find_if(m_recoveryIds.begin(), m_recoveryIds.end(),
                                    [w](const auto& entry) { return w && entry.first == w; });
    if (known == m_recoveryIds.end())
        return;
    // After the copies handed over before: none of them brings it back.
    recoveryKeeper().drop(known->second);
    m_recoveryIds.erase(known);
}

bool App::eventFilter(QObject* watched, QEvent* event)
{
#ifndef Q_OS_MACOS
    // The session manager's last word ("die"): Qt would close every window,
    // and the pupil windows would ask their questions that nobody may answer
    // now. The program ends at once, its unsaved pupils kept.
    if (event->type() == QEvent::Quit && watched == QCoreApplication::instance()) {
        m_sessionEnd->endWithoutAQuestion();
        return true;
    }
#endif
    if (event->type() == QEvent::Hide && !event->spontaneous() && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->isWindow())
        m_sessionEnd->windowHidden();
    return QObject::eventFilter(watched, event);
}

void App::Event_Close()
{
    // An end without a question has written them already, showing nothing.
    if (pPrefs && !m_sessionEnd->endedWithoutAQuestion())
        SavePrefs(*pPrefs);
}

void App::watchPrefs()
{
    if (!pPrefs)
        return;
    if (!m_prefsTimer) {
        m_prefsTimer = new QTimer(this);
        m_prefsTimer->setSingleShot(true);
        connect(m_prefsTimer, &QTimer::timeout, this, [this] {
            // The end writes them itself.
            if (pPrefs && !m_sessionEnd->isEnding())
                SavePrefs(*pPrefs, PrefsFailure::Warn);
        });
    }
    // A moment after the first change, as the pupils' copies: a crash, the
    // X server ending or a lost session manager costs at most that moment.
    pPrefs->setOnChange([this] {
        if (!m_prefsTimer->isActive())
            m_prefsTimer->start(kPrefsWriteDelayMs);
    });
}

void App::forgetRecoveryCopy(QWidget* window)
{
    dropRecoveryCopy(dynamic_cast<appwindows::PupilWindow*>(window));
}

void App::commitDatabase(bool close)
{
    if (sentenceDBOpen())
        pSentenceDB->commit();
    if (close && pSentenceDB)
        pSentenceDB->close();
}

void App::writePrefsQuietly()
{
    if (pPrefs)
        SavePrefs(*pPrefs, PrefsFailure::NoteForTheNextStart);
}

void App::answerHandOvers()
{
    if (m_channel)
        m_channel->answerWaitingRequests();
}

void App::applicationDeactivated()
{
    // Before the preferences exist the application is still starting up.
    if (!pPrefs || pAppIsStartingUp)
        return;
    if (pPrefs->GetLinkLocked())
        return;
    Event_Deactivate();
}

void App::quitApplication(int code)
{
    // Starts that wait for an answer learn that their files stay unopened.
    if (m_channel)
        m_channel->answerWaitingRequests();
    if (m_quit)
        m_quit(code);
    else
        QCoreApplication::exit(code);
}

void App::reportUnhandledException(const QString& what)
{
    MsgBox(QStringLiteral("Ein unerwarteter Fehler ist aufgetreten:\n") + what);
}
