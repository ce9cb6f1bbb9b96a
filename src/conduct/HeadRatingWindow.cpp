// The conduct-grade window: its controls, menu commands, report text and
// closing. The criteria list is in HeadRatingWindowList.cpp, the pupil's
// document and recovery copy in HeadRatingWindowDocument.cpp, the criterion
// texts the database refused in HeadRatingWindowRefusedTexts.cpp.
#include "HeadRatingWindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDrag>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QPointer>
#include <QTimer>

#include "App.h"
#include "BevelButton.h"
#include "ControlTable.h"
#include "CustomListbox.h"
#include "ExtendedEditField.h"
#include "FileTypes.h"
#include "KopfnotenTransfer.h"
#include "PressTracker.h"
#include "Menu.h"
#include "PrintKopfnotenformularWindow.h"
#include "PupilDocument.h"
#include "PupilNames.h"
#include "RatingCells.h"
#include "SessionEnd.h"
#include "TextDrag.h"
#include "TextFunctions.h"
#include "UiKit.h"
using pupilnames::aboutPupil;

namespace {

using ui::ControlKind;
constexpr int L = ui::Anchors::Left, T = ui::Anchors::Top, R = ui::Anchors::Right, B = ui::Anchors::Bottom;
constexpr int kTransferIcon = 1;

// clang-format off
const ui::ControlSpec kControls[] = {
    {.name = "StaticText1", .kind = ControlKind::Label, .rect = {20, 20, 59, 18}, .text = "Vorname:"},
    {.name = "PrenameEditField", .kind = ControlKind::EditField, .rect = {84, 18, 124, 24}},
    {.name = "StaticText3", .kind = ControlKind::Label, .rect = {219, 20, 75, 18}, .text = "Nachname:"},
    {.name = "NameEditField", .kind = ControlKind::EditField, .rect = {293, 18, 145, 24}},
    {.name = "StaticText2", .kind = ControlKind::Label, .rect = {437, 20, 84, 18}, .text = "Geschlecht:",
     .align = Qt::AlignRight},
    {.name = "SexPopupMenu", .kind = ControlKind::ComboBox, .rect = {528, 17, 57, 22}, .fontSize = ui::kParentFont,
     .text = "m|w", .tooltip = "Menü zur Auswahl des Geschlechtes (männlich/weiblich)", .chosen = 0},
    {.name = "KatListBox", .kind = ControlKind::Custom, .rect = {20, 56, 565, 260}, .anchors = L | T | R | B,
     .columns = 5},
    {.name = "RatingKeysLabel", .kind = ControlKind::Label, .rect = {20, 318, 565, 18}, .anchors = L | R | B,
     .fontSize = 11},
    {.name = "TransferNumListButton", .kind = ControlKind::BevelButton, .rect = {20, 341, 170, 26}, .anchors = L | B,
     .focus = ui::kNoFocus, .fontSize = 11, .text = "Übernehmen",
     .tooltip = "Formulierungen zu ausgewählten Kriterien in Bericht übernehmen (Diesen Button an die gewünschte "
                "Stelle im Bericht schieben und Maustaste loslassen. Alternativ unter Mac: diesen Button anklicken "
                "um die Formulierungen in der gewählten Zielanwendung einzusetzen)",
     .icon = kTransferIcon, .leftIcon = QPoint(4, 0)},
    {.name = "StaticText4", .kind = ControlKind::Label, .rect = {192, 346, 76, 16}, .anchors = L | B, .fontSize = 9,
     .text = "in Anwendung:", .align = Qt::AlignRight},
    {.name = "TargetProcNameField", .kind = ControlKind::Label, .rect = {274, 346, 247, 16}, .anchors = L | R | B,
     .fontSize = 10, .text = " -", .bold = true},
    {.name = "LockBevelButton", .kind = ControlKind::BevelButton, .rect = {559, 341, 26, 26}, .anchors = R | B,
     .focus = ui::kNoFocus, .fontSize = 12},
};
// clang-format on

// Puts the name cleaned of control characters back into its field, where the
// cursor stays; the clean name.
QString takeName(QLineEdit* field, const QString& text)
{
    const QString clean = pupildoc::cleanName(text);
    if (clean != text) {
        const QSignalBlocker block(field);
        const int cursor = field->cursorPosition();
        field->setText(clean);
        field->setCursorPosition(cursor);
    }
    return clean;
}

}  // namespace

void HeadRatingWindow::registerClass()
{
    appwindows::registry().newHeadRatingWindow = []() -> appwindows::PupilWindow* {
        return new HeadRatingWindow;
    };
    appwindows::registry().offerKeptCriterionTexts = [](const QString& folder) { keptcriteria::offer(folder); };
}

HeadRatingWindow::HeadRatingWindow()
    : QMainWindow(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                               Qt::WindowMinimizeButtonHint)
{
    setObjectName("HeadRatingWindow");
    setAttribute(Qt::WA_DeleteOnClose);
    updateTitle();
    setMenuBar(Menu::instance().makeMenuBar(this));
    m_content = new QWidget(this);
    m_content->setObjectName("Content");
    setCentralWidget(m_content);
    m_content->resize(605, 379);
    m_content->setMinimumSize(600, kLeastContentHeight);
    resize(605, 379 + menuBar()->sizeHint().height());
    m_anchors = new ui::Anchors(m_content);
    m_recoveryTimer = new QTimer(this);
    m_recoveryTimer->setSingleShot(true);
    connect(m_recoveryTimer, &QTimer::timeout, this, [this] { keepRecoveryCopy(); });
    m_keepTextsTimer = new QTimer(this);
    m_keepTextsTimer->setSingleShot(true);
    connect(m_keepTextsTimer, &QTimer::timeout, this,
            [this] { keepRefusedTexts(App::instance().recoveryFolder()); });

    const QHash<QString, QWidget*> controls = ui::buildControls(
        kControls, m_content, m_anchors, [](int) { return Pictures::uebernehmenicon(); },
        [this](const ui::ControlSpec& row, QWidget* parent) {
            KatListBox = new KopfnotenListBox(parent, row.columns);
            return KatListBox;
        });
    ui::take(controls, StaticText1, "StaticText1");
    ui::take(controls, PrenameEditField, "PrenameEditField");
    ui::take(controls, StaticText3, "StaticText3");
    ui::take(controls, NameEditField, "NameEditField");
    ui::take(controls, StaticText2, "StaticText2");
    ui::take(controls, SexPopupMenu, "SexPopupMenu");
    ui::take(controls, TransferNumListButton, "TransferNumListButton");
    ui::take(controls, StaticText4, "StaticText4");
    ui::take(controls, TargetProcNameField, "TargetProcNameField");
    ui::take(controls, RatingKeysLabel, "RatingKeysLabel");
    showRatingKeys();
    ui::take(controls, m_lockButton, "LockBevelButton");
    m_lockButton->setIconSize(QSize(20, 20));
    makeCriteriaList();
    makeTransferButton();
    connect(m_lockButton, &QAbstractButton::clicked, this, [] { App::instance().ToggleLinkLock(); });

    connect(PrenameEditField, &QLineEdit::textChanged, this, [this](const QString& text) {
        const QString clean = takeName(PrenameEditField, text);
        if (s)
            s->setVorname(clean);
        pupilChanged();
        updateTitle();
    });
    connect(NameEditField, &QLineEdit::textChanged, this, [this](const QString& text) {
        const QString clean = takeName(NameEditField, text);
        if (s)
            s->setName(clean);
        pupilChanged();
        updateTitle();
    });
    connect(SexPopupMenu, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0)
            return;
        if (s)
            s->setGeschlecht(index);
        pupilChanged();
    });

    setTabOrder(PrenameEditField, NameEditField);
    setTabOrder(NameEditField, SexPopupMenu);
    setTabOrder(SexPopupMenu, KatListBox);

    AddMenuHandlers();
    App& app = App::instance();
    app.registerTargetDisplay(this);
    if (app.prefs())
        app.SetLinkLock(m_lockButton, app.prefs()->GetLinkLocked());
    ui::placeNewWindow(this, Menu::frontWindow());
    show();
    init();
    ShowTargetProcessName();
}

HeadRatingWindow::~HeadRatingWindow()
{
    ui::stopControlsTelling(this);
    if (Menu::exists())
        Menu::instance().release(this);
    App::instance().unregisterTargetDisplay(this);
}

void HeadRatingWindow::makeTransferButton()
{
    // A click transfers; a long press drags the report text out (the same
    // button behaviour as the main window's).
    m_transferPress = new ui::PressTracker(TransferNumListButton, App::instance().services(),
                                           [this] { return getTransferSentences(); });
    connect(m_transferPress, &ui::PressTracker::clicked, this, [this] { DoTransfer(); });
}

QAbstractButton* HeadRatingWindow::LockBevelButton()
{
    return m_lockButton;
}

void HeadRatingWindow::ShowTargetProcessName()
{
    const App& app = App::instance();
    TargetProcNameField->setText(app.prefs() ? app.prefs()->GetTargetProcessName() : QString());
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

// ---------------------------------------------------------------------------
// Report text and transfer

QString HeadRatingWindow::getTransferSentences(int row)
{
    if (!s)
        return QString();
    const QString groups = getSGNs2Row(row);
    if (groups.isEmpty()) {
        App::instance().Beep();
        App::instance().Beep();
        return QString();
    }
    return groupsText(row, groups.split(QLatin1Char('|'), Qt::SkipEmptyParts), nullptr);
}

QString HeadRatingWindow::groupsText(int row, const QStringList& groups, QStringList* withoutDu)
{
    App& app = App::instance();
    const bool useDu = app.prefs() && app.prefs()->GetUseDu();
    return kntransfer::rowText(
        *s, getMainCat2Row(row), getSubCat2Row(row), groups.join(QLatin1Char('|')), useDu,
        [&app, withoutDu, male = s->getGeschlecht() == 0](const QString& group, int rating, bool du) {
            const QString sentence = app.getKopfnotenSentence(group, rating, male, du);
            if (sentence.isEmpty() && du && withoutDu)
                withoutDu->append(group);
            return sentence;
        });
}

QString HeadRatingWindow::getTransferSentences()
{
    return selectionText(nullptr);
}

QString HeadRatingWindow::selectionText(QStringList* withoutDu)
{
    QString text;
    if (!s)
        return text;
    QStringList taken;
    for (int row : KatListBox->selectedRows()) {
        const QString groups = getSGNs2Row(row);
        if (groups.isEmpty()) {
            getTransferSentences(row);  // the row's own alert
            text += QLatin1Char(' ');
            continue;
        }
        QStringList fresh;
        for (const QString& g : groups.split(QLatin1Char('|'), Qt::SkipEmptyParts))
            if (!taken.contains(g)) {
                taken.append(g);
                fresh.append(g);
            }
        text += groupsText(row, fresh, withoutDu) + QLatin1Char(' ');
    }
    return text;
}

bool HeadRatingWindow::_kFileMenuSchuelersichern_Action()
{
    doSaveDocument();
    return true;
}

bool HeadRatingWindow::_kFileMenuDrucken_Action()
{
    PrintKopfnotenformularWindow::instance().PrintWindow(*s, true);
    return true;
}

bool HeadRatingWindow::_kFileMenuLeerformulardrucken_Action()
{
    PrintKopfnotenformularWindow::instance().PrintWindow(*s, false);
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
    App& app = App::instance();
    const QPointer<HeadRatingWindow> self(this);
    // An empty text would reach the word processor as an empty paste.
    if (KatListBox->selectedRows().isEmpty()) {
        app.ShowMessageDialog(aboutPupil(s.get(), QStringLiteral("Keine Kriterien ausgewählt"),
                                         QStringLiteral("Keine Kriterien für „%1“ ausgewählt")),
                              QStringLiteral("Bitte wählen Sie zuerst in der Liste die Kriterien (oder ihre "
                                             "Kategorien) aus, deren Formulierungen Sie übernehmen möchten."),
                              QStringLiteral("OK"), QString(), QString(), this);
        return;
    }
    QStringList withoutDu;
    const QString text = selectionText(&withoutDu);
    if (!withoutDu.isEmpty()) {
        QStringList names;
        for (const QString& g : withoutDu)
            names.append(QStringLiteral("„%1“").arg(s->getSatz2SGN(g).simplified()));
        app.ShowMessageDialog(
            QStringLiteral("Keine Du-Formulierung"),
            QStringLiteral("Zu %1 gibt es keine Formulierung in der Du-Form; %2 %3nicht übernommen.")
                .arg(names.join(QStringLiteral(", ")),
                     names.size() == 1 ? QStringLiteral("dieses Kriterium wird")
                                       : QStringLiteral("diese Kriterien werden"),
                     aboutPupil(s.get(), QString(), QStringLiteral("für „%1“ "))),
            QStringLiteral("OK"), QString(), QString(), this);
        if (text.trimmed().isEmpty() || !self)
            return;
    }
    if (text.trimmed().isEmpty()) {
        app.ShowMessageDialog(aboutPupil(s.get(), QStringLiteral("Nichts zu übernehmen"),
                                         QStringLiteral("Für „%1“ nichts zu übernehmen")),
                              QStringLiteral("Die ausgewählten Kriterien sind nicht bewertet oder nicht zur "
                                             "Übernahme angekreuzt (Spalte „Ü“). Bitte bewerten Sie zuerst die "
                                             "Kriterien, deren Formulierungen Sie übernehmen möchten."),
                              QStringLiteral("OK"), QString(), QString(), this);
        return;
    }
    app.TransferSentence(text);
}

void HeadRatingWindow::Event_EnableMenuItems()
{
    if (QAction* transfer = Menu::instance().item("TransferMenuItem"))
        transfer->setEnabled(true);
}

bool HeadRatingWindow::Event_CancelClose()
{
    // Criterion texts the database refused belong to no pupil: asked about
    // first (they may then make the pupil's document unsaved).
    if (!mayDropRefusedTexts(QString(), QString(),
                             QStringLiteral("bleibt das Fenster offen, und Ihr geänderter Text bleibt in der Liste.")))
        return true;
    if (!dirty)
        return false;
    App& app = App::instance();
    // Until it is answered, a quit or a database switch waits.
    SessionEnd::Question question(this);
    const int answer = app.ShowMessageDialog(
        aboutPupil(s.get(), QStringLiteral("Änderungen sichern?"), QStringLiteral("Änderungen an „%1“ sichern?")),
        QStringLiteral("Das Dokument enthält ungesicherte Änderungen! Sollen diese vor dem Schließen gesichert werden?"),
        QStringLiteral("Sichern"), QStringLiteral("Nicht sichern"), QStringLiteral("Abbrechen"), this);
    // The program ended meanwhile: the pupil is kept as it is.
    if (!question.answered())
        return true;
    if (answer == -1) {
        question.cancelled();
        return true;
    }
    if (answer == 0) {
        // Discarded: no copy is kept, nor written again.
        m_recoveryTimer->stop();
        app.sessionEnd().discarded(this);
        return false;
    }
    doSaveDocument();
    if (dirty)
        question.cancelled();  // not saved: the window stays
    return dirty;
}

void HeadRatingWindow::closeEvent(QCloseEvent* event)
{
    // One of its dialogs is open: the window stays until it is answered.
    if (App::instance().sessionEnd().isAsking(this) || Event_CancelClose()) {
        event->ignore();
        return;
    }
    // Closed with nothing unsaved: a copy of it would only bring back what is
    // saved. (A window closed with unsaved changes and without the question
    // keeps its copy for the next start.)
    m_recoveryTimer->stop();
    if (!dirty)
        App::instance().dropRecoveryCopy(this);
    QMainWindow::closeEvent(event);
}
