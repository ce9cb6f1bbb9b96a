// Start-up and shut-down of the application object.
#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>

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

const char* const kNotFoundHeader = "Formulierungshilfen nicht gefunden!";
const char* const kNotFoundText = "Die Datenbank mit den Formulierungshilfen wurde nicht gefunden!";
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
    QTimer::singleShot(0, this, [this] {
        Event_Open();
        // The about box is made after the Open event and never shown here.
        AboutDialog::instance();
        endStartUp();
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
    const bool ok = shellglue::openDatabase(*this, pPrefs ? pPrefs->GetSentencesDBName() : QString());
    if (ok) {
        if (const auto& make = appwindows::registry().sentenceWindow) {
            if (QWidget* window = make()) {
                window->show();
                window->raise();
                window->activateWindow();
            }
        }
    } else {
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
    openPendingDocuments();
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
