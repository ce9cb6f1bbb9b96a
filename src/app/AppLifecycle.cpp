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
#include "RecoveryCopies.h"
#include "StartupLog.h"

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
// handler only writes a byte; the event loop does the rest.
int g_sessionEndPipe[2] = {-1, -1};

void onSessionEndSignal(int)
{
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_sessionEndPipe[0], &byte, 1);
    errno = savedErrno;
}

// A visible window of the program, as the teacher sees it.
bool isShownWindow(const QWidget* w)
{
    const Qt::WindowType type = w->windowType();
    return w->isVisible() && type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop &&
           type != Qt::SplashScreen;
}
}  // namespace

void App::connectApplicationEvents()
{
    connect(qApp, &QCoreApplication::aboutToQuit, this, &App::Event_Close);
    // Closing the last visible window ends the program (see lastWindowClosed).
    qApp->installEventFilter(this);
#if QT_CONFIG(sessionmanager)
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // The desktop session ends: the teacher is asked as "Beenden" asks,
        // where the session manager allows it, and may cancel the logout.
        connect(gui, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
            const bool mayAsk = manager.allowsInteraction();
            const bool mayEnd = sessionEndRequested(mayAsk);
            if (mayAsk)
                manager.release();
            if (!mayEnd)
                manager.cancel();
        });
    }
#endif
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
        if (QWidget* main = m_quitting ? nullptr : visibleMainWindow())
            new AfterFirstPaint(main, rest);
        else
            rest();
    });
}

void App::Event_Open()
{
    pAppIsStartingUp = true;
    pVersionInfo = std::make_unique<VersionInfo>();
    pPrefs = ReadPrefs();
    startup::mark("preferences read");
    if (pFirstLaunchNewVersion)
        ShowFirstLaunchChooser();
    handleStartUp();
}

void App::ShowFirstLaunchChooser()
{
    FirstLaunchChooser chooser;
    services().dialogs->exec(chooser);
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
                startup::mark("main window shown");
                startup::markFirstPaint(window, "main window painted");
            }
        }
    } else {
        // A window made ahead is never shown.
        if (windows.discardPreparedSentenceWindow)
            windows.discardPreparedSentenceWindow();
        ShowOKDialog(QString::fromUtf8(kNotFoundHeader), QString::fromUtf8(kNotFoundText), QString());
        m_quitting = true;
        quitApplication(0);
    }
    pIsStartingUp = false;
    pAppIsStartingUp = false;
}

void App::endStartUp()
{
    if (m_quitting)
        return;
    m_startUpEnded = true;
    restoreRecoveryCopies();
    if (const auto& offer = appwindows::registry().mainWindowOfferKeptRows)
        offer(recoveryFolder());
    openPendingDocuments();
}

void App::DoQuit()
{
    m_quitting = true;
    // Every window is asked first; a pupil window may ask its save question
    // and refuse. The main window lets itself be closed while quitting.
    // The pupil windows go first; the main window, which refuses only for
    // rows of its list not stored yet, goes last, so a refused quit leaves
    // it open. It is asked also when it was closed (hidden) before.
    QList<QPointer<QWidget>> windows, last;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->property("qmMainWindow").toBool())
            last << w;
        else if (isShownWindow(w))
            windows << w;
    }
    windows += last;
    for (const QPointer<QWidget>& w : windows) {
        if (w && (w->isVisible() || w->property("qmMainWindow").toBool()) && !w->close()) {
            m_quitting = false;
            return;
        }
    }
    if (sentenceDBOpen())
        pSentenceDB->commit();
    if (pSentenceDB)
        pSentenceDB->close();
    quitApplication(0);
}

void App::connectSessionEndSignals()
{
    if (g_sessionEndPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_sessionEndPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_sessionEndPipe[1], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        char byte;
        [[maybe_unused]] const ssize_t read = ::read(g_sessionEndPipe[1], &byte, 1);
        saveAtSessionEnd();
        m_quitting = true;
        quitApplication(0);
    });
    struct sigaction action = {};
    action.sa_handler = onSessionEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

void App::saveAtSessionEnd()
{
    keepRecoveryCopies();
    if (const auto& keep = appwindows::registry().mainWindowKeepUnstoredRows)
        keep(recoveryFolder());
    if (sentenceDBOpen())
        pSentenceDB->commit();
    if (pPrefs)
        SavePrefs(*pPrefs);
}

bool App::sessionEndRequested(bool mayAsk)
{
    if (!mayAsk) {
        saveAtSessionEnd();
        return true;
    }
    DoQuit();
    return m_quitting;
}

QString App::recoveryFolder() const
{
    return m_recoveryFolder.isEmpty() ? recovery::Store::defaultFolder() : m_recoveryFolder;
}

int App::keepRecoveryCopies()
{
    recovery::Store store(recoveryFolder());
    int kept = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* pupil = dynamic_cast<appwindows::PupilWindow*>(w);
        if (!pupil || !pupil->hasUnsavedChanges())
            continue;
        const QObject* window = w;
        auto known = std::find_if(m_recoveryIds.begin(), m_recoveryIds.end(),
                                  [window](const auto& entry) { return entry.first == window; });
        if (known == m_recoveryIds.end()) {
            m_recoveryIds.emplace_back(w, store.newId());
            known = std::prev(m_recoveryIds.end());
        }
        recovery::Copy copy;
        copy.id = known->second;
        copy.documentFile = pupil->documentFile();
        copy.pupilName = pupil->pupilFullName();
        copy.seenOnDisk = pupil->seenOnDisk();
        QString error;
        if (store.keep(copy, [pupil](const QString& path, QString* e) { return pupil->writeRecoveryCopy(path, e); },
                       &error))
            ++kept;
        else
            qWarning("Quillmark: a pupil could not be kept for the next start: %s", qPrintable(error));
    }
    return kept;
}

void App::restoreRecoveryCopies()
{
    const auto& make = appwindows::registry().newHeadRatingWindow;
    if (!make)
        return;
    recovery::Store store(recoveryFolder());
    QStringList restored, unreadable;
    for (const recovery::Copy& copy : store.copies()) {
        appwindows::PupilWindow* window = make();
        if (!window)
            return;
        QWidget* w = window->widget();
        if (!window->restoreRecoveryCopy(copy.document, copy.documentFile, copy.seenOnDisk)) {
            // Left where it is: nothing of it is lost.
            unreadable << QDir::toNativeSeparators(copy.document);
            w->setAttribute(Qt::WA_DeleteOnClose);
            w->close();
            continue;
        }
        m_recoveryIds.emplace_back(w, copy.id);
        w->show();
        w->raise();
        w->activateWindow();
        const QString name = window->pupilFullName().isEmpty() ? QStringLiteral("Schüler ohne Namen")
                                                                : window->pupilFullName();
        restored << QStringLiteral("• %1 (%2)").arg(name, copy.documentFile.isEmpty()
                                                              ? QStringLiteral("noch nie gesichert")
                                                              : GetFilenameFromPath(copy.documentFile));
    }
    if (restored.isEmpty() && unreadable.isEmpty())
        return;
    QString text;
    if (!restored.isEmpty())
        text = QStringLiteral("Das Programm wurde zuletzt beendet, ohne fragen zu können, ob Änderungen gesichert "
                              "werden sollen. Diese Schüler sind wieder geöffnet und noch nicht gesichert:\n\n") +
               restored.join(QLatin1Char('\n'));
    if (!unreadable.isEmpty()) {
        if (!text.isEmpty())
            text += QStringLiteral("\n\n");
        text += QStringLiteral("Diese aufbewahrten Schüler konnten nicht gelesen werden:\n\n") +
                unreadable.join(QLatin1Char('\n'));
    }
    ShowOKDialog(QStringLiteral("Ungesicherte Schüler wiederhergestellt"), text, QStringLiteral("OK"));
}

void App::dropRecoveryCopy(appwindows::PupilWindow* window)
{
    const QObject* w = window ? window->widget() : nullptr;
    const auto known = std::find_if(m_recoveryIds.begin(), m_recoveryIds.end(),
                                    [w](const auto& entry) { return entry.first == w; });
    if (known == m_recoveryIds.end())
        return;
    recovery::Store(recoveryFolder()).remove(known->second);
    m_recoveryIds.erase(known);
}

bool App::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Hide && !event->spontaneous() && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->isWindow() && !m_lastWindowCheckPending && m_startUpEnded && !m_quitting) {
        // Looked at once the hiding is over (a closing window may still be
        // on its way out, another one on its way in).
        m_lastWindowCheckPending = true;
        QTimer::singleShot(0, this, [this] {
            m_lastWindowCheckPending = false;
            lastWindowClosed();
        });
    }
    return QObject::eventFilter(watched, event);
}

void App::lastWindowClosed()
{
    if (m_quitting || !m_startUpEnded)
        return;
    for (const QWidget* w : QApplication::topLevelWidgets()) {
        if (isShownWindow(w))
            return;
    }
    // No window is left to bring the program back: it ends as "Beenden"
    // does, asking the windows and writing the preferences.
    DoQuit();
}

void App::Event_Close()
{
    if (pPrefs)
        SavePrefs(*pPrefs);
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
    if (m_quit)
        m_quit(code);
    else
        QCoreApplication::exit(code);
}

void App::reportUnhandledException(const QString& what)
{
    MsgBox(QStringLiteral("Ein unerwarteter Fehler ist aufgetreten:\n") + what);
}
