#include "HeadRatingWindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>

#include "App.h"
#include "ExtendedEditField.h"
#include "KopfnotenTable.h"
#include "Menu.h"
#include "PupilDocument.h"
#include "UiKit.h"

void HeadRatingWindow::registerClass()
{
    appwindows::registry().newHeadRatingWindow = []() -> appwindows::PupilWindow* {
        return new HeadRatingWindow;
    };
}

HeadRatingWindow::HeadRatingWindow()
    : QMainWindow(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                               Qt::WindowMinimizeButtonHint)
{
    setObjectName("HeadRatingWindow");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Quillmark - Kopfnoten"));
    setMenuBar(Menu::instance().makeMenuBar(this));
    m_content = new QWidget(this);
    m_content->setObjectName("Content");
    setCentralWidget(m_content);
    m_content->resize(605, 379);
    m_content->setMinimumSize(600, 370);
    resize(605, 379 + menuBar()->sizeHint().height());
    m_anchors = new ui::Anchors(m_content);

    StaticText1 = ui::makeLabel(m_content, "StaticText1", QStringLiteral("Vorname:"), QRect(20, 20, 59, 18),
                                ui::systemFont(), Qt::AlignLeft, false);
    PrenameEditField = new ExtendedEditField(m_content);
    PrenameEditField->setObjectName("PrenameEditField");
    PrenameEditField->setGeometry(84, 18, 124, 24);
    PrenameEditField->setFont(ui::systemFont(13));
    StaticText3 = ui::makeLabel(m_content, "StaticText3", QStringLiteral("Nachname:"), QRect(219, 20, 75, 18),
                                ui::systemFont(), Qt::AlignLeft, false);
    NameEditField = new ExtendedEditField(m_content);
    NameEditField->setObjectName("NameEditField");
    NameEditField->setGeometry(293, 18, 145, 24);
    NameEditField->setFont(ui::systemFont(13));
    StaticText2 = ui::makeLabel(m_content, "StaticText2", QStringLiteral("Geschlecht:"), QRect(437, 20, 84, 18),
                                ui::systemFont(), Qt::AlignRight, false);
    SexPopupMenu = new QComboBox(m_content);
    SexPopupMenu->setObjectName("SexPopupMenu");
    SexPopupMenu->setGeometry(528, 17, 57, 22);
    SexPopupMenu->addItems({QStringLiteral("m"), QStringLiteral("w")});
    SexPopupMenu->setToolTip(QStringLiteral("Menü zur Auswahl des Geschlechtes (männlich/weiblich)"));
    SexPopupMenu->setCurrentIndex(0);
    StaticText4 = ui::makeLabel(m_content, "StaticText4", QStringLiteral("in Anwendung:"), QRect(192, 346, 76, 16),
                                ui::systemFont(9), Qt::AlignRight, false);
    m_anchors->lock(StaticText4, ui::Anchors::Left | ui::Anchors::Bottom);
    TargetProcNameField = ui::makeLabel(m_content, "TargetProcNameField", QStringLiteral(" -"),
                                        QRect(274, 346, 247, 16), ui::systemFont(10, true), Qt::AlignLeft, false);
    m_anchors->lock(TargetProcNameField, ui::Anchors::Left | ui::Anchors::Right | ui::Anchors::Bottom);
    m_lockButton = new QPushButton(m_content);
    m_lockButton->setObjectName("LockBevelButton");
    m_lockButton->setGeometry(559, 341, 26, 26);
    m_lockButton->setFocusPolicy(Qt::NoFocus);
    m_lockButton->setFlat(true);
    m_lockButton->setIconSize(QSize(20, 20));
    m_anchors->lock(m_lockButton, ui::Anchors::Right | ui::Anchors::Bottom);
    connect(m_lockButton, &QPushButton::clicked, this, [] {
        if (App::exists())
            App::instance().ToggleLinkLock();
    });

    connect(PrenameEditField, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (s)
            s->setVorname(text);
        dirty = true;
    });
    connect(NameEditField, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (s)
            s->setName(text);
        dirty = true;
    });
    connect(SexPopupMenu, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0)
            return;
        if (s)
            s->setGeschlecht(index);
        dirty = true;
    });

    AddMenuHandlers();
    if (App::exists()) {
        App& app = App::instance();
        app.registerTargetDisplay(this);
        if (app.pPrefs)
            app.SetLinkLock(m_lockButton, app.pPrefs->GetLinkLocked());
    }
    show();
    init();
    ShowTargetProcessName();
}

HeadRatingWindow::~HeadRatingWindow()
{
    if (App::exists())
        App::instance().unregisterTargetDisplay(this);
}

void HeadRatingWindow::ShowTargetProcessName()
{
    const App* app = App::exists() ? &App::instance() : nullptr;
    TargetProcNameField->setText(app && app->pPrefs ? app->pPrefs->GetTargetProcessName() : QString());
}

void HeadRatingWindow::AddMenuHandlers()
{
    Menu& m = Menu::instance();
    m.bind(this, "kFileMenuSchuelersichern", [this] { return _kFileMenuSchuelersichern_Action(); });
    m.bind(this, "kFileMenuDrucken", [this] { return _kFileMenuDrucken_Action(); });
    m.bind(this, "kFileMenuLeerformulardrucken", [this] { return _kFileMenuLeerformulardrucken_Action(); });
    m.bind(this, "TransferMenuItem", [this] { return _TransferMenuItem_Action(); });
    m.bind(this, "kFileMenuSchuelersichernunter", [this] { return _kFileMenuSchuelersichernunter_Action(); });
    m.addEnabler(this, [this] { Event_EnableMenuItems(); });
}

void HeadRatingWindow::initListBox()
{
    // The criteria list comes with the conduct-grade window's contents.
}

void HeadRatingWindow::init()
{
    s = std::make_unique<Schueler>(this, this);
    initKopfnotensaetzeTable();
    dirty = false;
}

bool HeadRatingWindow::initKopfnotensaetzeTable()
{
    if (!App::exists() || !App::instance().pSentenceDB)
        return false;
    return ::initKopfnotensaetzeTable(*s, *App::instance().pSentenceDB);
}

void HeadRatingWindow::refreshListCellRating(const QString&, const QString&, double)
{
    // The criteria list shows the results.
}

void HeadRatingWindow::putGewicht2SGN(const QString& mainCat, const QString& subCat, const QString& group,
                                      double weight)
{
    App::instance().PutGewicht2SGN(mainCat, subCat, group, weight);
}

void HeadRatingWindow::putSatz2SGN(const QString& mainCat, const QString& subCat, const QString& group,
                                   const QString& text)
{
    App::instance().PutSatz2SGN(mainCat, subCat, group, text);
}

void HeadRatingWindow::reportError(const QString& message)
{
    App::instance().MsgBox(message);
}

void HeadRatingWindow::showPupilInFields()
{
    const QSignalBlocker blockPrename(PrenameEditField);
    const QSignalBlocker blockName(NameEditField);
    const QSignalBlocker blockSex(SexPopupMenu);
    PrenameEditField->setText(s->getVorname());
    NameEditField->setText(s->getName());
    // A sex the pop-up has no row for selects none; the record keeps it.
    const int sex = s->getGeschlecht();
    SexPopupMenu->setCurrentIndex(sex >= 0 && sex < SexPopupMenu->count() ? sex : -1);
}

void HeadRatingWindow::openDocument(const QString& path)
{
    init();
    const pupildoc::ReadResult read = pupildoc::readFile(path);
    QString warning;
    if (read.status == pupildoc::ReadResult::XmlError) {
        App::instance().MsgBox(read.message);
    } else if (read.status == pupildoc::ReadResult::WrongRoot) {
        App::instance().ShowOKDialog(QStringLiteral("Ungültiges Format"),
                                     QStringLiteral("Dies ist kein gültiges Schülerdokument!"), QStringLiteral("OK"));
    } else {
        warning = pupildoc::apply(read.content, *s);
    }
    // A file that could not be read is never overwritten by the empty pupil
    // shown instead: the next save asks for a file.
    if (read.status != pupildoc::ReadResult::Ok)
        f.clear();
    showPupilInFields();
    dirty = false;
    if (!warning.isEmpty())
        App::instance().ShowOKDialog(QStringLiteral("Kopfnoten prüfen"), warning, QStringLiteral("OK"));
    initListBox();
}

bool HeadRatingWindow::saveDocument()
{
    if (f.isEmpty())
        return false;
    QString error;
    if (!pupildoc::writeFile(f, *s, &error)) {
        App::instance().ShowOKDialog(QStringLiteral("Sichern fehlgeschlagen"),
                                     QStringLiteral("Der Schüler konnte nicht in „%1“ gesichert werden: %2")
                                         .arg(App::GetFilenameFromPath(f), error),
                                     QStringLiteral("OK"));
        return false;
    }
    dirty = false;
    return true;
}

bool HeadRatingWindow::doSaveDocument()
{
    if (f.isEmpty())
        f = App::instance().services().dialogs->saveFile(this, QString(), QStringLiteral("QMMan/schueler2 (*.qmkopfnoten)"),
                                                          pupildoc::defaultName(*s));
    if (f.isEmpty())
        return true;
    return saveDocument();
}

bool HeadRatingWindow::doSaveAsDocument()
{
    const QString proposed = f.isEmpty() ? pupildoc::defaultName(*s) : pupildoc::copyName(f);
    const QString chosen = App::instance().services().dialogs->saveFile(
        this, QString(), QStringLiteral("QMMan/schueler2 (*.qmkopfnoten)"), proposed);
    if (chosen.isEmpty())
        return false;
    f = chosen;
    return saveDocument();
}

bool HeadRatingWindow::_kFileMenuSchuelersichern_Action()
{
    doSaveDocument();
    return true;
}

bool HeadRatingWindow::_kFileMenuDrucken_Action()
{
    // Printing the assessment sheet comes with printing.
    return true;
}

bool HeadRatingWindow::_kFileMenuLeerformulardrucken_Action()
{
    return true;
}

bool HeadRatingWindow::_TransferMenuItem_Action()
{
    DoTransfer();
    return false;
}

bool HeadRatingWindow::_kFileMenuSchuelersichernunter_Action()
{
    doSaveAsDocument();
    return true;
}

void HeadRatingWindow::DoTransfer()
{
    // The report text of the rated criteria comes with the criteria list.
}

void HeadRatingWindow::Event_EnableMenuItems()
{
    if (QAction* transfer = Menu::instance().item("TransferMenuItem"))
        transfer->setEnabled(true);
}

bool HeadRatingWindow::Event_CancelClose()
{
    if (!dirty)
        return false;
    const int answer = App::instance().ShowMessageDialog(
        QStringLiteral("Änderungen sichern?"),
        QStringLiteral("Das Dokument enthält ungesicherte Änderungen! Sollen diese vor dem Schließen gesichert werden?"),
        QStringLiteral("Sichern"), QStringLiteral("Nicht sichern"), QStringLiteral("Abbrechen"), this);
    if (answer == -1)
        return true;
    if (answer == 0)
        return false;
    doSaveDocument();
    return dirty;
}

void HeadRatingWindow::closeEvent(QCloseEvent* event)
{
    if (Event_CancelClose()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}
