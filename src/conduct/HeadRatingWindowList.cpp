// The conduct-grade window's criteria list: its rows, the ratings, weights and
// criterion texts typed into it, and the texts and weights it stores in the
// database.
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDrag>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <utility>

#include "App.h"
#include "BevelButton.h"
#include "ControlTable.h"
#include "CustomListbox.h"
#include "ExtendedEditField.h"
#include "FileFunctions.h"
#include "FileTypes.h"
#include "HeadRatingWindow.h"
#include "KopfnotenTable.h"
#include "KopfnotenTransfer.h"
#include "Menu.h"
#include "PressTracker.h"
#include "PrintKopfnotenformularWindow.h"
#include "PupilDocument.h"
#include "RatingCells.h"
#include "SessionEnd.h"
#include "TextDrag.h"
#include "TextFunctions.h"
#include "UiKit.h"

namespace {

// Which digit key gives which rating, below the list where the teacher rates.
const QString kRatingKeys = QStringLiteral("Tasten: 1 = ++   2 = +   3 = o   4 = -   5 = --   0 = keine Bewertung");

// Above this a weight drowns every other criterion of its sub-category.
constexpr double kMaxWeight = 99.9;

// The main category and sub-category a row's rating cell (a criterion's or
// a result's) stands for; both empty for any other cell.
std::pair<QString, QString> categoriesOf(const CustomListboxCell* cell)
{
    if (const auto* rating = dynamic_cast<const RatingCell*>(cell))
        return {rating->pMainCat, rating->pSubCat};
    if (const auto* result = dynamic_cast<const RatingResultCell*>(cell))
        return {result->pMainCat, result->pSubCat};
    return {};
}

// What the database in use holds of a criterion now; nothing without one.
std::optional<StoredCriterion> storedCriterion(const QString& mainCat, const QString& subCat, const QString& group)
{
    SentenceDatabase* db = App::instance().sentenceDatabase();
    return db ? readCriterion(*db, mainCat, subCat, group) : std::nullopt;
}

}  // namespace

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
    return categoriesOf(KatListBox->cellAt(row, 3).get()).first;
}

QString HeadRatingWindow::getSubCat2Row(int row) const
{
    return categoriesOf(KatListBox->cellAt(row, 3).get()).second;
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

bool HeadRatingWindow::initKopfnotensaetzeTable()
{
    if (!App::instance().sentenceDatabase())
        return false;
    return ::initKopfnotensaetzeTable(*s, *App::instance().sentenceDatabase());
}

bool HeadRatingWindow::putGewicht2SGN(const QString& mainCat, const QString& subCat, const QString& group,
                                      double weight)
{
    App& app = App::instance();
    // The pupil record holds the weight this window read from the database
    // (or stored there since) while it is written: the weight goes only over
    // that one, as a criterion text does.
    const std::optional<double> read = s ? std::optional<double>(s->getGewicht(mainCat, subCat, group)) : std::nullopt;
    const SentenceDatabase::WriteOutcome outcome = app.putGewicht(mainCat, subCat, group, weight, read);
    // Changed elsewhere into her very weight: it is stored.
    if (outcome.ok() || (outcome.status == SentenceDatabase::WriteOutcome::Changed && outcome.storedWeight == weight))
        return true;
    if (outcome.status == SentenceDatabase::WriteOutcome::Changed) {
        // The cell shows the newer weight (the record reads it back, as after
        // any refusal): her next edit stores hers in its place.
        SessionEnd::Question question(this);
        app.ShowMessageDialog(
            QStringLiteral("Gewichtung inzwischen geändert!"),
            QStringLiteral("Die Gewichtung wurde inzwischen an anderer Stelle geändert, im Fenster eines anderen "
                           "Schülers, von einem anderen Programm oder an einem anderen Rechner mit derselben "
                           "Formulierungshilfen-Datenbank: gesichert ist jetzt „%1“. Ihre Gewichtung „%2“ wurde "
                           "nicht gesichert, damit die andere Änderung nicht verloren geht. Geben Sie sie erneut "
                           "ein, um sie an Stelle der neuen Gewichtung zu sichern.")
                .arg(weightText(outcome.storedWeight), weightText(weight)),
            QStringLiteral("OK"), QString(), QString(), this);
    }
    keyboardBackToEditedRow();
    return false;
}

bool HeadRatingWindow::putSatz2SGN(const QString& mainCat, const QString& subCat, const QString& group,
                                   const QString& text)
{
    App& app = App::instance();
    // The pupil record holds the text this window read from the database (or
    // stored there since) while it is written: the text goes only over that
    // one, so a change made meanwhile elsewhere (another program, a colleague
    // at another computer) is told, never overwritten unseen.
    keptcriteria::Text edit{mainCat, subCat, group, text, s ? s->getSatz2SGN(group) : QString()};
    // A text refused before goes only over the text stored when the teacher
    // began it.
    for (const keptcriteria::Text& t : std::as_const(m_refusedTexts))
        if (t.mainCat == mainCat && t.subCat == subCat && t.group == group)
            edit.stored = t.stored;
    const SentenceDatabase::WriteOutcome outcome =
        app.putSatz(mainCat, subCat, group, text, edit.stored, [this, &edit] { textRefused(edit); });
    // Changed elsewhere into her very text: it is stored.
    if (outcome.ok() || (outcome.status == SentenceDatabase::WriteOutcome::Changed && outcome.storedText == text))
        return true;
    if (outcome.status == SentenceDatabase::WriteOutcome::Changed) {
        // The teacher sees the newer text first: her next Return stores hers
        // in its place.
        edit.stored = outcome.storedText;
        textRefused(edit);
        SessionEnd::Question question(this);
        app.ShowMessageDialog(
            QStringLiteral("Kriterientext inzwischen geändert!"),
            QStringLiteral("Der Kriterientext wurde inzwischen an anderer Stelle geändert, im Fenster eines anderen "
                           "Schülers, von einem anderen Programm oder an einem anderen Rechner mit derselben "
                           "Formulierungshilfen-Datenbank: gesichert ist "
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
    const std::optional<StoredCriterion> stored = storedCriterion(mainCat, subCat, group);
    return stored ? std::optional<double>(stored->gewicht) : std::nullopt;
}

std::optional<QString> HeadRatingWindow::storedSatz(const QString& mainCat, const QString& subCat,
                                                    const QString& group)
{
    const std::optional<StoredCriterion> stored = storedCriterion(mainCat, subCat, group);
    return stored ? std::optional<QString>(stored->satz) : std::nullopt;
}
