#include "HeadRatingWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDrag>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "App.h"
#include "BevelButton.h"
#include "ControlTable.h"
#include "CustomListbox.h"
#include "ExtendedEditField.h"
#include "FileFunctions.h"
#include "FileTypes.h"
#include "KopfnotenTable.h"
#include "KopfnotenTransfer.h"
#include "PressTracker.h"
#include "Menu.h"
#include "PrintKopfnotenformularWindow.h"
#include "PupilDocument.h"
#include "RatingCells.h"
#include "SessionEnd.h"
#include "TextDrag.h"
#include "TextFunctions.h"
#include "UiKit.h"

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

// Which digit key gives which rating, below the list where the teacher rates.
const QString kRatingKeys = QStringLiteral("Tasten: 1 = ++   2 = +   3 = o   4 = -   5 = --   0 = keine Bewertung");

// Above this a weight drowns every other criterion of its sub-category.
constexpr double kMaxWeight = 99.9;

QString pupilFilter()
{
    return FileTypes::QMManSchueler2XML().dialogFilter();
}

const QString kTitle = QStringLiteral("Quillmark - Kopfnoten");

// The pupil's names as the teacher typed them ("Anna Muster"), a very long
// one cut short for a title or a question; empty without names.
QString namesOf(const Schueler& pupil)
{
    constexpr int kLongest = 60;
    const QString names = (pupil.getVorname().trimmed() + QLatin1Char(' ') + pupil.getName().trimmed()).trimmed();
    return names.size() > kLongest ? names.left(kLongest - 1) + QChar(0x2026) : names;
}

// A pupil as a message names it: "Anna Muster".
QString pupilName(const Schueler& pupil)
{
    const QString name = namesOf(pupil);
    return name.isEmpty() ? QStringLiteral("eines Schülers ohne Namen") : QStringLiteral("„%1“").arg(name);
}

// A message about a pupil's window: `named` with the pupil's names put in
// ("Änderungen an „Anna Muster“ sichern?"), or while no name is typed the
// plain wording `unnamed`. With a file name, that is %1 in both and the
// names are %2.
QString aboutPupil(const Schueler* pupil, const QString& unnamed, const QString& named,
                   const QString& fileName = QString())
{
    const QString names = pupil ? namesOf(*pupil) : QString();
    if (fileName.isNull())
        return names.isEmpty() ? unnamed : named.arg(names);
    return names.isEmpty() ? unnamed.arg(fileName) : named.arg(fileName, names);
}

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

void HeadRatingWindow::makeCriteriaList()
{
    KatListBox->setFont(ui::systemFont(12));
    KatListBox->setColumnWidths(QStringLiteral("50%,1%,5%,38%,6%"));
    // The 1 % column stays as narrow as its share: the header's own minimum
    // would push the check boxes out at the right.
    KatListBox->header()->setMinimumSectionSize(1);
    KatListBox->header()->setSectionResizeMode(QHeaderView::Fixed);
    KatListBox->header()->setSectionsMovable(false);
    KatListBox->setSortable(false);
    // A weight shows whole, also in the bold of a selected row.
    KatListBox->setColumnShrinksText(2, true);
    KatListBox->setExpandsOnDoubleClick(false);
    KatListBox->setDragRowsOut(true);
    KatListBox_Open();

    KatListBox->setDragRowHook([this](int row, QMimeData* data) { return KatListBox_DragRow(row, data); });
    KatListBox->setKeyHook([this](QKeyEvent* event) { return KatListBox_KeyDown(event); });
    // The rows of a criterion text the database refused go only once the
    // teacher said what becomes of it.
    KatListBox->setCollapseGuard([this](int row) {
        const auto cell = std::dynamic_pointer_cast<RatingResultCell>(KatListBox->cellAt(row, 3));
        return !cell || cell->pMainCat.isEmpty() ||
               mayDropRefusedTexts(cell->pMainCat, cell->pSubCat,
                                   QStringLiteral("bleibt die Zeile offen, und Ihr geänderter Text bleibt in der "
                                                  "Liste."));
    });
    connect(KatListBox, &ui::ListBox::expandRow, this, &HeadRatingWindow::KatListBox_ExpandRow);
    connect(KatListBox, &ui::ListBox::cellAction, this, &HeadRatingWindow::KatListBox_CellAction);
    connect(KatListBox, &ui::ListBox::rowDoubleClicked, this, [this] { KatListBox_DoubleClick(); });
    connect(KatListBox->header(), &QHeaderView::sectionPressed, this,
            [this](int column) { KatListBox_HeaderPressed(column); });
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
// Criteria list

void HeadRatingWindow::KatListBox_Open()
{
    KatListBox->setHeadings({QStringLiteral("Kriterium"), QString(), QStringLiteral("W"), QStringLiteral("Bewertung"),
                             QStringLiteral("Ü")});
}

void HeadRatingWindow::initListBox()
{
    const QStringList cats = text::splitLines(App::instance().GetKopfnotenMainCats());
    if (cats.isEmpty() || !s)
        return;
    KatListBox->removeAllRows();
    for (const QString& name : cats) {
        const double value = s->getRating(name, QString(), QString());
        const QStringList subs = text::splitLines(App::instance().GetKopfnotenSubCats(name));
        const int row = KatListBox->addFolder({name, subs.join(QLatin1Char(','))});
        KatListBox->customCell(row, 3, std::make_shared<RatingResultCell>(value, 4, name, QString(), KatListBox));
    }
    // From the last, so the category rows still to open keep their numbers.
    for (int row = int(cats.size()) - 1; row >= 0; --row)
        KatListBox->setExpanded(row, true);
}

void HeadRatingWindow::KatListBox_ExpandRow(int row)
{
    const auto cell = std::dynamic_pointer_cast<RatingResultCell>(KatListBox->cellAt(row, 3));
    if (!cell || !s)
        return;
    const QString main = cell->pMainCat;
    const QString sub = cell->pSubCat;
    if (sub.isEmpty()) {
        for (const QString& name : s->getSubCats2MainCat(main).split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
            const int child = KatListBox->addFolder({name});
            KatListBox->customCell(child, 3,
                                   std::make_shared<RatingResultCell>(s->getRating(main, name, QString()), 4, main,
                                                                      name, KatListBox));
        }
        return;
    }
    for (const QString& g : s->getSGNs2Cat(main, sub).split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        const int child =
            KatListBox->addRow(QStringList{s->getSatz2SGN(g), QString(), weightText(s->getGewicht(main, sub, g))});
        KatListBox->setCellEditable(child, 0, s->getSatzAenderbar(main, sub, g));
        KatListBox->setCellCheckable(child, 4, true);
        KatListBox->setCellChecked(child, 4, s->getUebernahme(main, sub, g));
        KatListBox->setCellEditable(child, 2, true);
        KatListBox->customCell(child, 3,
                               std::make_shared<RatingCell>(int(s->getRating(main, sub, g)), main, sub, g, s.get(),
                                                            KatListBox));
    }
}

void HeadRatingWindow::KatListBox_DoubleClick()
{
    const QList<int> selected = KatListBox->selectedRows();
    if (selected.isEmpty() || !KatListBox->isFolder(selected.first()))
        return;
    const int row = selected.first();
    KatListBox->setExpanded(row, !KatListBox->isExpanded(row));
}

void HeadRatingWindow::KatListBox_CellAction(int row, int column)
{
    const auto cell = std::dynamic_pointer_cast<RatingCell>(KatListBox->cellAt(row, 3));
    if (!cell || !s)
        return;
    const QString& main = cell->pMainCat;
    const QString& sub = cell->pSubCat;
    const QString& g = cell->pSGN;
    if (column == 4) {
        s->setUebernahme(main, sub, g, KatListBox->isCellChecked(row, 4));
    } else if (column == 2) {
        // An edit that leaves the shown text as it was changes nothing: the
        // text may be rounded, and taking it would change the weight.
        const QString shown = weightText(s->getGewicht(main, sub, g));
        if (KatListBox->cellText(row, 2) == shown)
            return;
        const std::optional<double> weight = parseWeight(KatListBox->cellText(row, 2));
        if (!weight) {
            // Refused: the weight stays as it was, in the list and the database.
            App::instance().Beep();
            KatListBox->setCellText(row, 2, weightText(s->getGewicht(main, sub, g)));
            return;
        }
        if (*weight != s->getGewicht(main, sub, g))
            s->setGewicht(main, sub, g, *weight);
        // A weight the database refused went back to the stored one.
        KatListBox->setCellText(row, 2, weightText(s->getGewicht(main, sub, g)));
    } else if (column == 0) {
        // A pasted line break or tab becomes a blank, as in the names.
        const QString text = pupildoc::cleanName(KatListBox->cellText(row, 0));
        if (text != s->getSatz2SGN(g))
            s->setSatz(main, sub, g, text);
        // A text the database refused (another program held it locked) stays
        // in the cell as typed, while the pupil keeps the stored one: the
        // next Return on the row writes it.
        KatListBox->setCellText(row, 0, text);
        criterionTextEdited(main, sub, g, text);
    }
}

void HeadRatingWindow::showRatingKeys(const QString& refusedDigit)
{
    QFont font = RatingKeysLabel->font();
    font.setBold(!refusedDigit.isEmpty());
    RatingKeysLabel->setFont(font);
    RatingKeysLabel->setText(refusedDigit.isEmpty()
                                 ? kRatingKeys
                                 : QStringLiteral("Die %1 bewertet nicht. ").arg(refusedDigit) + kRatingKeys);
}

bool HeadRatingWindow::KatListBox_KeyDown(QKeyEvent* event)
{
    const QString key = event->text();
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    // A digit without a rating (the Swiss best mark 6, say) is answered
    // below the list; the next key takes the answer back.
    const bool refused = plain && key.size() == 1 && key[0] >= QLatin1Char('6') && key[0] <= QLatin1Char('9');
    showRatingKeys(refused ? key : QString());
    if (refused)
        return true;  // no search for a row beginning with the digit
    if (const std::optional<int> rating = plain ? kntransfer::ratingOfKey(key) : std::nullopt) {
        // A school grade: 1 is the best rating 5, 0 clears the rating.
        for (int row : KatListBox->selectedRows())
            if (const auto cell = std::dynamic_pointer_cast<RatingCell>(KatListBox->cellAt(row, 3))) {
                cell->setRating(*rating);
                redrawRow(row);
            }
        return true;  // no search for a row beginning with the digit
    }
    // Return on the row itself, its editor closed: a Return in the editor
    // reaches the list too, after the editor has its commit under way.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && KatListBox->hasFocus() &&
        storeRefusedTextsOfSelectedRows())
        return true;
    if (event->key() == Qt::Key_Right) {
        const QList<int> rows = KatListBox->selectedRows();
        for (auto it = rows.crbegin(); it != rows.crend(); ++it)
            KatListBox->setExpanded(*it, true);
        return true;  // the selection stays where it is
    }
    if (event->key() == Qt::Key_Left) {
        // Closing a row drops the rows below it: read the selection again each time.
        for (int i = 0;; ++i) {
            const QList<int> rows = KatListBox->selectedRows();
            if (i >= rows.size())
                break;
            KatListBox->setExpanded(rows[i], false);
        }
        return true;
    }
    return false;
}

bool HeadRatingWindow::KatListBox_DragRow(int row, QMimeData* data)
{
    ui::setDragText(*data, getTransferSentences(row));
    return true;
}

void HeadRatingWindow::redrawRow(int row)
{
    if (QTreeWidgetItem* item = KatListBox->rowItem(row))
        KatListBox->viewport()->update(KatListBox->visualItemRect(item));
}

void HeadRatingWindow::refreshListCellRating(const QString& mainCat, const QString& subCat, double value)
{
    const int row = KatListBox->findrow(mainCat, subCat, QString());
    if (row < 0)
        return;
    if (const auto cell = std::dynamic_pointer_cast<RatingResultCell>(KatListBox->cellAt(row, 3))) {
        cell->setValue(value);
        redrawRow(row);
    }
}

void HeadRatingWindow::updateListFont()
{
    if (App::instance().prefs())
        setListFont(App::instance().prefs()->GetListFontName(), App::instance().prefs()->GetListFontSize());
}

void HeadRatingWindow::setListFont(const QString& name, int size)
{
    KatListBox->setFont(ui::namedFont(name, size > 0 ? size : 13));
    KatListBox->viewport()->update();
}

QString HeadRatingWindow::getMainCat2Row(int row) const
{
    const auto cell = KatListBox->cellAt(row, 3);
    if (const auto* rating = dynamic_cast<const RatingCell*>(cell.get()))
        return rating->pMainCat;
    if (const auto* result = dynamic_cast<const RatingResultCell*>(cell.get()))
        return result->pMainCat;
    return QString();
}

QString HeadRatingWindow::getSubCat2Row(int row) const
{
    const auto cell = KatListBox->cellAt(row, 3);
    if (const auto* rating = dynamic_cast<const RatingCell*>(cell.get()))
        return rating->pSubCat;
    if (const auto* result = dynamic_cast<const RatingResultCell*>(cell.get()))
        return result->pSubCat;
    return QString();
}

QString HeadRatingWindow::getSGNs2Row(int row) const
{
    const auto cell = KatListBox->cellAt(row, 3);
    if (const auto* rating = dynamic_cast<const RatingCell*>(cell.get()))
        return rating->pSGN;
    if (const auto* result = dynamic_cast<const RatingResultCell*>(cell.get()))
        return s ? s->getSGNs2Cat(result->pMainCat, result->pSubCat) : QString();
    return QString();
}

QString HeadRatingWindow::weightText(double weight)
{
    return text::weightText(weight);
}

std::optional<double> HeadRatingWindow::parseWeight(const QString& input)
{
    QString t = input.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(value) || value < 0 || value > kMaxWeight)
        return std::nullopt;
    return value;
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

// ---------------------------------------------------------------------------
// Pupil record

void HeadRatingWindow::init()
{
    s = std::make_unique<Schueler>(this, this);
    initKopfnotensaetzeTable();
    updateListFont();
    dirty = false;
    recoveryCopyNotDue();
}

void HeadRatingWindow::setDirty(bool value)
{
    if (value)
        pupilChanged();
    else
        dirty = false;
}

void HeadRatingWindow::pupilChanged()
{
    dirty = true;
    showRatingKeys();
    if (!m_recoveryDue.isValid())
        m_recoveryDue.start();
    const qint64 left = kRecoveryCopyDelayMs - m_recoveryDue.elapsed();
    m_recoveryTimer->start(int(std::clamp<qint64>(left, 0, kRecoveryCopyQuietMs)));
}

void HeadRatingWindow::recoveryCopyNotDue()
{
    m_recoveryTimer->stop();
    m_recoveryDue.invalidate();
}

void HeadRatingWindow::keepRecoveryCopy()
{
    m_recoveryDue.invalidate();
    if (!hasUnsavedChanges())
        return;
    QPointer<HeadRatingWindow> self(this);
    App::instance().keepRecoveryCopy(this, [self](const App::RecoveryCopyOutcome& outcome) {
        if (self)
            self->recoveryCopyKept(outcome);
    });
}

void HeadRatingWindow::recoveryCopyKept(const App::RecoveryCopyOutcome& outcome)
{
    // Saved or discarded meanwhile: that copy is gone, and so is the trouble.
    if (!hasUnsavedChanges())
        return;
    if (outcome.written) {
        if (!outcome.note.isEmpty())
            showRecoveryLine(outcome.note);
        else if (!m_recoveryNoteShown)
            hideRecoveryWarning();
        return;
    }
    showRecoveryWarning(outcome.error);
    // Tried again after a while (space may be freed meanwhile), and after
    // the next change.
    if (!m_recoveryTimer->isActive())
        m_recoveryTimer->start(kRecoveryCopyRetryMs);
}

QLabel* HeadRatingWindow::footLine(const char* name)
{
    auto* line = new QLabel(this);
    line->setObjectName(name);
    line->setTextFormat(Qt::PlainText);
    line->setWordWrap(true);
    line->setFont(ui::systemFont(11, true));
    // In line with the controls above it.
    line->setContentsMargins(18, 0, 18, 6);
    QPalette palette = line->palette();
    const bool dark = App::instance().services().appearance && App::instance().services().appearance->isDark();
    palette.setColor(QPalette::WindowText, dark ? QColor(255, 120, 110) : QColor(176, 0, 0));
    line->setPalette(palette);
    // Shown by showFootLines, once the list has made room for it.
    const bool shown = statusBar()->isVisible();
    statusBar()->hide();
    statusBar()->setSizeGripEnabled(false);
    statusBar()->addWidget(line, 1);
    line->hide();
    statusBar()->setVisible(shown);
    return line;
}

void HeadRatingWindow::showFootLines()
{
    if (!m_recoveryWarning && !m_refusedTextsNotice)
        return;  // no status bar yet
    bool any = false;
    for (QLabel* line : {m_recoveryWarning, m_refusedTextsNotice}) {
        if (!line || line->isHidden())
            continue;
        any = true;
        // The status bar sizes itself by the label's size hint, made for a
        // width of its own; the label wraps at the window's.
        line->setFixedHeight(line->heightForWidth(std::max(1, width() - 8)));
    }
    // The lines take their room from the list, not from the screen: the
    // window keeps its size and its least size. Only lines too many for
    // the list make the window grow, and it gives that back when they go.
    // Its height is known only once it shows, and showing it would make
    // room at once: the list makes all the room it can first.
    if (any && !m_resizing && m_heightBeforeLines < 0)
        m_heightBeforeLines = height();
    if (any)
        m_content->setMinimumHeight(kLeastContentHeightWithLines);
    statusBar()->setVisible(any);
    // The status bar learns its lines' heights from its own layout's request.
    QCoreApplication::sendPostedEvents(statusBar(), QEvent::LayoutRequest);
    const int foot = any ? statusBar()->sizeHint().height() : 0;
    m_content->setMinimumHeight(std::max(kLeastContentHeight - foot, kLeastContentHeightWithLines));
    if (m_resizing)
        return;  // the teacher's own size: nothing to give back for it
    if (QLayout* frame = layout())
        frame->activate();
    if (any) {
        m_grownForLines = std::max(m_grownForLines, height() - m_heightBeforeLines);
    } else if (m_heightBeforeLines >= 0) {
        if (m_grownForLines > 0)
            resize(width(), std::max(height() - m_grownForLines, minimumHeight()));
        m_heightBeforeLines = -1;
        m_grownForLines = 0;
    }
}

void HeadRatingWindow::hideRecoveryWarning()
{
    if (!m_recoveryWarning)
        return;
    m_recoveryWarning->hide();
    showFootLines();
}

void HeadRatingWindow::showRecoveryWarning(const QString& reason)
{
    showRecoveryLine(QStringLiteral("Die ungesicherten Änderungen können nicht vorsorglich aufbewahrt werden: %1 Endet "
                                    "das Programm unerwartet, sind sie verloren. Bitte sichern Sie den Schüler.")
                         .arg(reason));
    m_recoveryNoteShown = false;
}

void HeadRatingWindow::showRecoveryLine(const QString& text)
{
    // A note stays until the pupil is saved; a warning until a copy is written.
    m_recoveryNoteShown = true;
    if (!m_recoveryWarning)
        m_recoveryWarning = footLine("RecoveryWarning");
    m_recoveryWarning->setText(text);
    m_recoveryWarning->show();
    showFootLines();
}

void HeadRatingWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    m_resizing = true;
    showFootLines();
    m_resizing = false;
}

bool HeadRatingWindow::initKopfnotensaetzeTable()
{
    if (!App::instance().sentenceDatabase())
        return false;
    return ::initKopfnotensaetzeTable(*s, *App::instance().sentenceDatabase());
}

bool HeadRatingWindow::putGewicht2SGN(const QString& mainCat, const QString& subCat, const QString& group,
                                      double weight)
{
    if (App::instance().PutGewicht2SGN(mainCat, subCat, group, weight))
        return true;
    keyboardBackToEditedRow();
    return false;
}

bool HeadRatingWindow::putSatz2SGN(const QString& mainCat, const QString& subCat, const QString& group,
                                   const QString& text)
{
    App& app = App::instance();
    // The pupil record holds the stored text while it is written.
    keptcriteria::Text edit{mainCat, subCat, group, text, s ? s->getSatz2SGN(group) : QString()};
    // A text refused before goes only over the text stored when the teacher
    // began it.
    std::optional<QString> began;
    for (const keptcriteria::Text& t : std::as_const(m_refusedTexts))
        if (t.mainCat == mainCat && t.subCat == subCat && t.group == group)
            began = edit.stored = t.stored;
    const SentenceDatabase::WriteOutcome outcome =
        app.putSatz(mainCat, subCat, group, text, began, [this, &edit] { textRefused(edit); });
    if (outcome.ok())
        return true;
    if (outcome.status == SentenceDatabase::WriteOutcome::Changed) {
        // The teacher sees the newer text first: her next Return stores hers
        // in its place.
        edit.stored = outcome.storedText;
        textRefused(edit);
        SessionEnd::Question question(this);
        app.ShowMessageDialog(
            QStringLiteral("Kriterientext inzwischen geändert!"),
            QStringLiteral("Der Kriterientext wurde inzwischen an anderer Stelle geändert, von einem anderen Programm "
                           "oder an einem anderen Rechner mit derselben Formulierungshilfen-Datenbank: gesichert ist "
                           "jetzt „%1“. Ihr Text „%2“ wurde nicht gesichert, damit die andere Änderung nicht verloren "
                           "geht; er steht weiter in seiner Zeile. Return in der Zeile sichert ihn an Stelle des "
                           "neuen Textes.")
                .arg(outcome.storedText, text),
            QStringLiteral("OK"), QString(), QString(), this);
    }
    keyboardBackToEditedRow();
    return false;
}

void HeadRatingWindow::keyboardBackToEditedRow()
{
    // The refusal was told from inside the list's commit of a cell edit: the
    // message took the focus from the cell's editor, which is closed only
    // now, so the list would not take the focus back by itself.
    const QPersistentModelIndex edited = KatListBox->currentIndex();
    QTimer::singleShot(0, this, [this, edited] {
        if (edited.isValid())
            KatListBox->setCurrentIndex(edited);
        KatListBox->setFocus(Qt::OtherFocusReason);
    });
}

std::optional<double> HeadRatingWindow::storedGewicht(const QString& mainCat, const QString& subCat,
                                                      const QString& group)
{
    if (!App::instance().sentenceDatabase())
        return std::nullopt;
    const std::optional<StoredCriterion> stored = readCriterion(*App::instance().sentenceDatabase(), mainCat, subCat, group);
    return stored ? std::optional<double>(stored->gewicht) : std::nullopt;
}

std::optional<QString> HeadRatingWindow::storedSatz(const QString& mainCat, const QString& subCat,
                                                    const QString& group)
{
    if (!App::instance().sentenceDatabase())
        return std::nullopt;
    const std::optional<StoredCriterion> stored = readCriterion(*App::instance().sentenceDatabase(), mainCat, subCat, group);
    return stored ? std::optional<QString>(stored->satz) : std::nullopt;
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
    updateTitle();
}

void HeadRatingWindow::updateTitle()
{
    const QString name = s ? namesOf(*s) : QString();
    setWindowTitle(name.isEmpty() ? kTitle : name + QStringLiteral(" - ") + kTitle);
}

void HeadRatingWindow::openDocument(const QString& path)
{
    init();
    const pupildoc::ReadResult read = pupildoc::readFile(path);
    QString warning;
    if (read.status == pupildoc::ReadResult::XmlError) {
        // Which file it was and what it is: an empty file, a photo, one that is gone.
        App::instance().MsgBox(read.message + QStringLiteral("\n\n") + FileTypes::FileLine(path));
    } else if (read.status == pupildoc::ReadResult::WrongRoot) {
        App::instance().ShowOKDialog(QStringLiteral("Ungültiges Format"),
                                     QStringLiteral("Dies ist kein gültiges Schülerdokument!"), QStringLiteral("OK"));
    } else {
        warning = pupildoc::apply(read.content, *s);
    }
    // A file that could not be read is never overwritten by the empty pupil
    // shown instead: the next save asks for a file.
    if (read.status != pupildoc::ReadResult::Ok) {
        f.clear();
    } else {
        m_seenOnDisk = pupildoc::fingerprint(path);
        App::instance().pupilDocumentUsed(path);
    }
    showPupilInFields();
    dirty = false;
    recoveryCopyNotDue();
    if (!warning.isEmpty())
        App::instance().ShowOKDialog(aboutPupil(s.get(), QStringLiteral("Kopfnoten prüfen"),
                                                QStringLiteral("Kopfnoten von „%1“ prüfen")),
                                     warning, QStringLiteral("OK"));
    initListBox();
}

QString HeadRatingWindow::pupilFullName() const
{
    return s ? (s->getVorname().trimmed() + QLatin1Char(' ') + s->getName().trimmed()).trimmed() : QString();
}

QByteArray HeadRatingWindow::recoveryDocument(QString* error) const
{
    return s ? pupildoc::write(*s, error) : QByteArray();
}

bool HeadRatingWindow::restoreRecoveryCopy(const QByteArray& document, const QString& documentFile,
                                           const QByteArray& seenOnDisk)
{
    init();
    const pupildoc::ReadResult read = pupildoc::parse(document);
    if (read.status != pupildoc::ReadResult::Ok)
        return false;
    const QString warning = pupildoc::apply(read.content, *s);
    f = documentFile;
    m_seenOnDisk = seenOnDisk;
    showPupilInFields();
    initListBox();
    // Brought back, not saved; the copy it came from is the pupil as shown.
    dirty = true;
    recoveryCopyNotDue();
    if (!warning.isEmpty())
        App::instance().ShowOKDialog(aboutPupil(s.get(), QStringLiteral("Kopfnoten prüfen"),
                                                QStringLiteral("Kopfnoten von „%1“ prüfen")),
                                     warning, QStringLiteral("OK"));
    return true;
}

bool HeadRatingWindow::saveDocument()
{
    if (f.isEmpty())
        return false;
    return writeTo(f);
}

HeadRatingWindow* HeadRatingWindow::windowHolding(const QString& path) const
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* other = qobject_cast<HeadRatingWindow*>(w);
        if (other && other != this && other->isVisible() && other->s && !other->f.isEmpty()
            && files::sameFile(other->f, path))
            return other;
    }
    return nullptr;
}

bool HeadRatingWindow::writeTo(const QString& path)
{
    App& app = App::instance();
    const QPointer<HeadRatingWindow> self(this);
    const QString fileName = App::GetFilenameFromPath(path);
    // One file, one pupil: the other window's next save would replace this pupil.
    if (const HeadRatingWindow* holder = windowHolding(path)) {
        app.ShowOKDialog(QStringLiteral("Sichern nicht möglich"),
                         QStringLiteral("„%1“ ist das Dokument %2, das in einem anderen Fenster geöffnet ist. %3")
                             .arg(fileName, pupilName(*holder->s),
                                  aboutPupil(s.get(),
                                             QStringLiteral("Bitte sichern Sie diesen Schüler unter einem anderen "
                                                            "Namen."),
                                             QStringLiteral("Bitte sichern Sie „%1“ unter einem anderen Namen."))),
                         QStringLiteral("OK"), this);
        return false;
    }
    // Changed by another program (or a colleague on a shared folder) since we
    // read or wrote it: replaced only when the teacher says so.
    if (!f.isEmpty() && !m_seenOnDisk.isEmpty() && files::sameFile(path, f)) {
        const QByteArray now = pupildoc::fingerprint(path);
        if (!now.isEmpty() && now != m_seenOnDisk) {
            const int answer = app.ShowMessageDialog(
                aboutPupil(s.get(), QStringLiteral("„%1“ wurde inzwischen geändert."),
                           QStringLiteral("„%1“ für „%2“ wurde inzwischen geändert."), fileName),
                QStringLiteral("Ein anderes Programm hat das Schülerdokument geändert, seit es hier geöffnet oder "
                               "gesichert wurde. %1")
                    .arg(aboutPupil(s.get(),
                                    QStringLiteral("Soll es trotzdem mit dem Schüler dieses Fensters überschrieben "
                                                   "werden?"),
                                    QStringLiteral("Soll es trotzdem mit „%1“ überschrieben werden?"))),
                QStringLiteral("Überschreiben"), QString(), QStringLiteral("Abbrechen"), this);
            if (answer != 1 || !self)
                return false;
        }
    }
    QString error;
    if (!pupildoc::writeFile(path, *s, &error)) {
        app.ShowOKDialog(QStringLiteral("Sichern fehlgeschlagen"),
                         aboutPupil(s.get(), QStringLiteral("Der Schüler"), QStringLiteral("„%1“")) +
                             QStringLiteral(" konnte nicht in „%1“ gesichert werden: %2").arg(fileName, error),
                         QStringLiteral("OK"), this);
        return false;
    }
    f = path;
    m_seenOnDisk = pupildoc::fingerprint(path);
    app.pupilDocumentUsed(path);
    dirty = false;
    recoveryCopyNotDue();
    app.dropRecoveryCopy(this);
    hideRecoveryWarning();
    return true;
}

QString HeadRatingWindow::askForFile(const QString& proposed)
{
    App& app = App::instance();
    // The dialog holds this window's question; should the window go all the
    // same, its answer goes nowhere.
    const QPointer<HeadRatingWindow> self(this);
    const QString typed = app.services().dialogs->saveFile(this, QString(), pupilFilter(),
                                                           QDir(app.pupilDocumentFolder()).filePath(proposed));
    if (typed.isEmpty() || !self)
        return QString();
    // Without its extension the open dialog would never list the document.
    const QString path = pupildoc::withExtension(typed);
    // The dialog asked about the name as typed, not about this one. (A file
    // another window holds is refused when written, without this question.)
    if (path != typed && QFileInfo::exists(path) && !windowHolding(path)) {
        const int answer = app.ShowMessageDialog(
            aboutPupil(s.get(), QStringLiteral("„%1“ ersetzen?"), QStringLiteral("„%1“ durch „%2“ ersetzen?"),
                       App::GetFilenameFromPath(path)),
            QStringLiteral("In diesem Ordner gibt es schon ein Dokument mit diesem Namen. Soll es ersetzt werden?"),
            QStringLiteral("Ersetzen"), QString(), QStringLiteral("Abbrechen"), this);
        if (answer != 1 || !self)
            return QString();
    }
    return path;
}

bool HeadRatingWindow::doSaveDocument()
{
    if (!f.isEmpty())
        return saveDocument();
    const QString chosen = askForFile(pupildoc::defaultName(*s));
    if (chosen.isEmpty())
        return true;
    return writeTo(chosen);
}

bool HeadRatingWindow::doSaveAsDocument()
{
    const QString proposed = f.isEmpty() ? pupildoc::defaultName(*s) : pupildoc::copyName(f);
    const QString chosen = askForFile(proposed);
    if (chosen.isEmpty())
        return false;
    return writeTo(chosen);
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
