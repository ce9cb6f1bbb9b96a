// The main window's frame: the one instance, its Open event, closing as
// hiding, its menu handlers and menu update, and the mouse entering it.
#include "SentenceWindow.h"
#include "UiKit.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QTimer>

#include "App.h"
#include "AppWindows.h"
#include "Menu.h"
#include "OneInstance.h"
#include "PrintSentencesWindow.h"
#include "StartupLog.h"
#include "UiKit.h"

namespace {
ui::OneInstance<SentenceWindow> g_sentenceWindow;
// The window's controls were made ahead at start-up; its Open event is due.
bool g_openDue = false;
}  // namespace

SentenceWindow& SentenceWindow::instance()
{
    if (!g_sentenceWindow.exists() || g_openDue) {
        SentenceWindow& window = g_sentenceWindow.get([] { return new SentenceWindow; });
        g_openDue = false;
        window.runOpenHandlers();
        // Shown before it is filled: while the window manager maps the
        // window, the lists are filled, and the window is first painted
        // filled, since nothing here lets the event loop run.
        ui::placeNewWindow(&window, nullptr);
        window.show();
        startup::mark("main window shown");
        window.Event_Open();
    }
    return *g_sentenceWindow.current();
}

bool SentenceWindow::exists()
{
    return g_sentenceWindow.exists() && !g_openDue;
}

void SentenceWindow::registerClass()
{
    appwindows::Registry& windows = appwindows::registry();
    windows.sentenceWindow = [] { return static_cast<QWidget*>(&instance()); };
    windows.prepareSentenceWindow = [] {
        if (!g_sentenceWindow.exists()) {
            g_sentenceWindow.get([] { return new SentenceWindow; });
            g_openDue = true;
        }
    };
    windows.discardPreparedSentenceWindow = [] {
        if (g_sentenceWindow.exists() && g_openDue) {
            delete g_sentenceWindow.current();
            g_openDue = false;
        }
    };
    // After the preferences were saved: the list font, and the lists of the
    // database in use (reopened) for the last class level.
    windows.mainWindowUpdateListFont = [] {
        if (exists())
            instance().UpdateListFont();
    };
    windows.mainWindowKeepUnstoredRows = [](const QString& folder) {
        if (exists())
            instance().keepUnstoredRows(folder);
    };
    windows.mainWindowMayEnd = [] { return !exists() || instance().mayQuit(); };
    windows.mainWindowOfferKeptRows = [](const QString& folder) {
        if (exists())
            instance().offerKeptRows(folder);
    };
    windows.mainWindowMayChangeDatabase = [](QWidget* parent) {
        return !exists() || instance().mayChangeDatabase(parent);
    };
    windows.mainWindowBeforeDatabaseChange = [] {
        if (exists())
            instance().settleRowsBeforeDatabaseChange();
    };
    windows.mainWindowReloadContent = [] {
        if (!exists())
            return;
        SentenceWindow& window = instance();
        window.getContent(ClampClassLevel(App::instance().prefs()->GetLastClass()));
        window.updateSentence2Number();
        // Another database or Du form may give the pair another sentence:
        // it is told anew when the teacher next confirms it.
        window.m_numberCheckPending = true;
    };
}

int SentenceWindow::ClampClassLevel(qint64 level)
{
    return int(std::clamp<qint64>(level, 1, 10));
}

SentenceWindow::SentenceWindow()
{
    setObjectName("SentenceWindow");
    // Asked last when the application quits.
    setProperty("qmMainWindow", true);
    setWindowTitle(QStringLiteral("Quillmark - Satzbausteine"));
    setMenuBar(Menu::instance().makeMenuBar(this));
    m_content = new QWidget(this);
    m_content->setObjectName("Content");
    setCentralWidget(m_content);
    m_content->resize(710, 466);
    m_content->setMinimumSize(kMinimumContentWidth, kMinimumContentHeight);
    m_content->setMaximumSize(32000, 32000);
    resize(710, 466 + menuBar()->sizeHint().height());

    CreateControls();
    AddMenuHandlers();
    App::instance().registerTargetDisplay(this);
    PrenameEditField()->setFocus();
    m_keepRowsTimer = new QTimer(this);
    m_keepRowsTimer->setSingleShot(true);
    connect(m_keepRowsTimer, &QTimer::timeout, this,
            [this] { keepUnstoredRows(App::instance().recoveryFolder()); });
}

SentenceWindow::~SentenceWindow()
{
    ui::stopControlsTelling(this);
    // The sentence list loses the focus as it goes, after this destructor:
    // its click watcher would write into the members then.
    delete m_sentenceClickWatcher;
    if (Menu::exists())
        Menu::instance().release(this);
    // The number fields lose the focus as they go: nothing is told then.
    m_numberCheckPending = false;
    App::instance().unregisterTargetDisplay(this);
}

QAction* SentenceWindow::TransferMenuItem() const
{
    return Menu::instance().item(QStringLiteral("TransferMenuItem"));
}

void SentenceWindow::Event_Open()
{
    pOrientingListBoxNeedsUpdate = true;
    const qint64 stored = App::instance().prefs() ? App::instance().prefs()->GetLastClass() : 1;
    getContent(ClampClassLevel(stored));
    UpdateListFont();
    ShowTargetProcessName();
    resizeCatBrowser();
}

void SentenceWindow::AddMenuHandlers()
{
    Menu& m = Menu::instance();
    m.bind(this, "TransferMenuItem", [this] { return _TransferMenuItem_Action(); });
    m.bind(this, "PrintSentenceListItem", [this] { return _PrintSentenceListItem_Action(); });
    m.bind(this, "kFileMenuClose", [this] { return _kFileMenuClose_Action(); });
    m.addEnabler(this, [this] { Event_EnableMenuItems(); });
}

bool SentenceWindow::_TransferMenuItem_Action()
{
    DoTransfer();
    return false;
}

bool SentenceWindow::_PrintSentenceListItem_Action()
{
    PrintSentencesWindow& window = PrintSentencesWindow::instance();
    window.show();
    window.raise();
    window.activateWindow();
    window.pUseDuSentences = pCurrUseDu;
    return false;
}

bool SentenceWindow::_kFileMenuClose_Action()
{
    // The application's handler closes the front window, and closing hides.
    return false;
}

void SentenceWindow::Event_EnableMenuItems()
{
    if (QAction* transfer = TransferMenuItem())
        transfer->setEnabled(true);
}

void SentenceWindow::Event_MouseEnter()
{
    // The application-wide cursor becomes the arrow pointer: no cursor of
    // the application's own is left in force.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void SentenceWindow::enterEvent(QEnterEvent* event)
{
    QMainWindow::enterEvent(event);
    Event_MouseEnter();
}

bool SentenceWindow::Event_CancelClose(bool appQuitting)
{
    if (appQuitting)
        return !mayQuit();
    hide();
    return true;
}

void SentenceWindow::closeEvent(QCloseEvent* event)
{
    if (Event_CancelClose(App::instance().isQuitting())) {
        event->ignore();
        return;
    }
    Event_Close();
    QMainWindow::closeEvent(event);
}
