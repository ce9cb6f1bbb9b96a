// Start-up and shut-down of the application object.
#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <utility>

#include "AboutDialog.h"
#include "App.h"
#include "AppWindows.h"
#include "FirstLaunchChooser.h"
#include "Menu.h"
#include "ShellGlue.h"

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

void App::connectApplicationEvents()
{
    connect(qApp, &QCoreApplication::aboutToQuit, this, &App::Event_Close);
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
    shellglue::makeVersionAndPrefs(*this);
    if (pFirstLaunchNewVersion)
        ShowFirstLaunchChooser();
    handleStartUp();
}

void App::ShowFirstLaunchChooser()
{
    FirstLaunchChooser chooser;
    services().dialogs->exec(chooser);
}

void App::handleStartUp()
{
    pIsStartingUp = true;
    const QString name = pPrefs ? pPrefs->GetSentencesDBName() : QString();
    // While a worker thread opens the database (deriving its key takes tens
    // of milliseconds), the main window's controls are made; the window is
    // filled and shown only once the database is open.
    const appwindows::Registry& windows = appwindows::registry();
    if ((sentenceDBOpeningAhead() || openSentenceDBAhead(name)) && windows.prepareSentenceWindow)
        windows.prepareSentenceWindow();
    const bool ok = shellglue::openDatabase(*this, name);
    if (ok) {
        if (const auto& make = appwindows::registry().sentenceWindow) {
            if (QWidget* window = make()) {
                window->show();
                window->raise();
                window->activateWindow();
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
    const QStringList pending = std::exchange(m_pendingDocuments, {});
    for (const QString& path : pending)
        Event_OpenDocument(path);
    if (std::exchange(m_pendingShowMainWindow, false))
        _kFileMenuFormulierungshilfenoeffnen_Action(1);
}

void App::DoQuit()
{
    m_quitting = true;
    // Every window is asked first; a pupil window may ask its save question
    // and refuse. The main window lets itself be closed while quitting.
    // Windows that may refuse go first; the main window, which always lets
    // itself be closed now, goes last, so a refused quit leaves it open.
    QList<QPointer<QWidget>> windows, last;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip)
            continue;
        if (w->property("qmMainWindow").toBool())
            last << w;
        else
            windows << w;
    }
    windows += last;
    for (const QPointer<QWidget>& w : windows) {
        if (w && w->isVisible() && !w->close()) {
            m_quitting = false;
            return;
        }
    }
    if (pSentenceDB)
        shellglue::commitAndCloseDatabase(*this);
    quitApplication(0);
}

void App::Event_Close()
{
    if (pPrefs)
        shellglue::savePrefs(*this);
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
