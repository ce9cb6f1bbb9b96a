#include "SentenceWindow.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>

#include "App.h"
#include "AppWindows.h"
#include "ExtendedEditField.h"
#include "Menu.h"
#include "PrintSentencesWindow.h"
#include "UiKit.h"

namespace {
QPointer<SentenceWindow> g_sentenceWindow;

}  // namespace

SentenceWindow& SentenceWindow::instance()
{
    if (!g_sentenceWindow) {
        g_sentenceWindow = new SentenceWindow;
        g_sentenceWindow->show();
    }
    return *g_sentenceWindow;
}

bool SentenceWindow::exists()
{
    return !g_sentenceWindow.isNull();
}

void SentenceWindow::registerClass()
{
    appwindows::registry().sentenceWindow = [] { return static_cast<QWidget*>(&instance()); };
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
    m_content->setMinimumSize(550, 340);
    resize(710, 466 + menuBar()->sizeHint().height());
    m_anchors = new ui::Anchors(m_content);

    TabPanel1 = new QTabWidget(m_content);
    TabPanel1->setObjectName("TabPanel1");
    TabPanel1->setGeometry(4, 50, 702, 379);
    for (const char* caption :
         {"Satzliste", "Nummerneingabe", "Nummernliste", "Orientierungsentwurf", "Standardisierte Form"}) {
        auto* page = new QWidget;
        page->setObjectName(QString::fromUtf8(caption));
        TabPanel1->addTab(page, QString::fromUtf8(caption));
    }
    m_anchors->lock(TabPanel1, ui::Anchors::All);

    CatNoEditField = new ExtendedEditField(TabPanel1->widget(1));
    CatNoEditField->setObjectName("CatNoEditField");
    CatNoEditField->setMaxLength(3);
    SubNoEditField = new ExtendedEditField(TabPanel1->widget(1));
    SubNoEditField->setObjectName("SubNoEditField");
    SubNoEditField->setMaxLength(2);
    m_tabControls = {{CatNoEditField, 1, QRect(103, 91, 34, 24)}, {SubNoEditField, 1, QRect(151, 91, 34, 24)}};

    PrenameEditField = new ExtendedEditField(m_content);
    PrenameEditField->setObjectName("PrenameEditField");
    PrenameEditField->setGeometry(84, 18, 124, 24);
    PrenameEditField->setFont(ui::systemFont(13));
    StaticText1 = ui::makeLabel(m_content, "StaticText1", QStringLiteral("Vorname:"), QRect(18, 20, 64, 18),
                                ui::systemFont(13), Qt::AlignLeft, false);

    StaticText7 = ui::makeLabel(m_content, "StaticText7", QStringLiteral("in Anwendung:"), QRect(182, 438, 88, 16),
                                ui::systemFont(9), Qt::AlignRight, false);
    m_anchors->lock(StaticText7, ui::Anchors::Left | ui::Anchors::Bottom);
    TargetProcNameField = ui::makeLabel(m_content, "TargetProcNameField", QStringLiteral(" -"),
                                        QRect(278, 438, 367, 16), ui::systemFont(10, true), Qt::AlignLeft, false);
    m_anchors->lock(TargetProcNameField, ui::Anchors::Left | ui::Anchors::Right | ui::Anchors::Bottom);
    m_lockButton = new QPushButton(m_content);
    m_lockButton->setObjectName("LockBevelButton");
    m_lockButton->setGeometry(672, 433, 26, 26);
    m_lockButton->setFocusPolicy(Qt::NoFocus);
    m_lockButton->setFlat(true);
    m_lockButton->setIconSize(QSize(20, 20));
    m_anchors->lock(m_lockButton, ui::Anchors::Right | ui::Anchors::Bottom);
    connect(m_lockButton, &QPushButton::clicked, this, &SentenceWindow::LockBevelButton_Action);
    LockBevelButton_Open();

    PrenameEditField->setFocus();
    AddMenuHandlers();
    if (App::exists()) {
        App::instance().registerTargetDisplay(this);
        ShowTargetProcessName();
    }
}

SentenceWindow::~SentenceWindow()
{
    if (App::exists())
        App::instance().unregisterTargetDisplay(this);
}

void SentenceWindow::ShowTargetProcessName()
{
    const App* app = App::exists() ? &App::instance() : nullptr;
    TargetProcNameField->setText(app && app->pPrefs ? app->pPrefs->GetTargetProcessName() : QString());
}

void SentenceWindow::ShowBusyGettingTargetName()
{
    TargetProcNameField->setText(kBusyGettingTargetName);
    TargetProcNameField->repaint();
}

void SentenceWindow::LockBevelButton_Open()
{
    if (App::exists() && App::instance().pPrefs)
        App::instance().SetLinkLock(m_lockButton, App::instance().pPrefs->GetLinkLocked());
}

void SentenceWindow::LockBevelButton_Action()
{
    if (App::exists())
        App::instance().ToggleLinkLock();
}

void SentenceWindow::AddMenuHandlers()
{
    Menu& m = Menu::instance();
    m.bind(this, "TransferMenuItem", [this] { return _TransferMenuItem_Action(); });
    m.bind(this, "PrintSentenceListItem", [this] { return _PrintSentenceListItem_Action(); });
    m.bind(this, "kFileMenuClose", [this] { return _kFileMenuClose_Action(); });
    m.addEnabler(this, [this] { Event_EnableMenuItems(); });
}

void SentenceWindow::placeTabControls()
{
    for (const TabControl& c : m_tabControls) {
        QWidget* page = TabPanel1->widget(c.tab);
        const QPoint origin = page->mapTo(m_content, QPoint(0, 0));
        c.control->setGeometry(c.rect.translated(-origin));
    }
}

void SentenceWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!m_tabControlsPlaced) {
        m_tabControlsPlaced = true;
        placeTabControls();
    }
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
    return false;
}

void SentenceWindow::Event_EnableMenuItems()
{
    if (QAction* transfer = Menu::instance().item("TransferMenuItem"))
        transfer->setEnabled(true);
}

void SentenceWindow::DoTransfer()
{
    // The tabs' texts and the transfer come with the sentence window's contents.
}

bool SentenceWindow::Event_CancelClose()
{
    if (App::exists() && App::instance().isQuitting())
        return false;
    hide();
    return true;
}

void SentenceWindow::closeEvent(QCloseEvent* event)
{
    if (Event_CancelClose()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}
