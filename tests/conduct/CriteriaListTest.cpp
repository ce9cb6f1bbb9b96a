// The criteria list of the conduct-grade window: rows, rating by click and
// key, arrows, double-click, weights and texts, painting of the cells.

#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QDir>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>

#include <functional>
#include <memory>

#include "AppWindows.h"
#include "BevelButton.h"
#include "ConductWindowFixture.h"
#include "CustomListbox.h"
#include "FocusMark.h"
#include "KeptCriterionTexts.h"
#include "RatingCells.h"
#include "SentenceDatabase.h"

namespace {

const QString AV = QStringLiteral("Arbeitsverhalten");
const QString SV = QStringLiteral("Sozialverhalten");
const QString LB = QStringLiteral("Lernbereitschaft");

// Collects the areas a widget paints.
class PaintedRegion : public QObject {
public:
    explicit PaintedRegion(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            region += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
    QRegion region;
};

class CriteriaListTest : public ConductWindowTest {
protected:
    void SetUp() override
    {
        ConductWindowTest::SetUp();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        w = newPupil();
        ASSERT_TRUE(w);
        list = w->KatListBox;
    }
    void TearDown() override
    {
        QLocale::setDefault(QLocale::c());
        ConductWindowTest::TearDown();
    }
    QStringList rowTexts() const
    {
        QStringList texts;
        for (int r = 0; r < list->rowCount(); ++r)
            texts << QString(list->rowDepth(r) * 2, QLatin1Char(' ')) + list->cellText(r, 0);
        return texts;
    }
    int rowOf(const QString& text) const
    {
        for (int r = 0; r < list->rowCount(); ++r)
            if (list->cellText(r, 0) == text)
                return r;
        return -1;
    }
    QRect cellRect(int row, int column) const
    {
        const QRect r = list->visualItemRect(list->rowItem(row));
        return QRect(list->columnViewportPosition(column), r.y(), list->columnWidth(column), r.height());
    }
    std::shared_ptr<RatingResultCell> resultCell(const QString& main, const QString& sub) const
    {
        return std::dynamic_pointer_cast<RatingResultCell>(list->cellAt(list->findrow(main, sub, ""), 3));
    }
    void select(std::initializer_list<int> rows)
    {
        list->clearSelection();
        for (int r : rows)
            list->rowItem(r)->setSelected(true);
    }
    HeadRatingWindow* w = nullptr;
    KopfnotenListBox* list = nullptr;
};

TEST_F(CriteriaListTest, TreeOfCategoriesAndSubCategories)
{
    EXPECT_EQ(rowTexts(), QStringList({"Arbeitsverhalten", "  Lernbereitschaft", "  Sorgfalt", "Sozialverhalten",
                                       "  Lernbereitschaft", "  Kooperation"}));
    EXPECT_EQ(list->cellText(0, 1), "Lernbereitschaft,Sorgfalt");
    EXPECT_TRUE(list->isExpanded(0));
    EXPECT_FALSE(list->isExpanded(1));
    EXPECT_EQ(list->headerItem()->text(0), "Kriterium");
    EXPECT_EQ(list->headerItem()->text(2), "W");
    EXPECT_EQ(list->headerItem()->text(3), "Bewertung");
    EXPECT_EQ(list->headerItem()->text(4), "Ü");
    EXPECT_EQ(w->getSGNs2Row(0), "1|2|3|4");
    EXPECT_EQ(w->getSGNs2Row(4), "5");
    EXPECT_EQ(list->findrow(SV, LB, ""), 4);
    EXPECT_EQ(list->findrow(AV, LB, "1"), -1);  // not shown
}

TEST_F(CriteriaListTest, OpeningASubCategoryShowsItsCriteria)
{
    ASSERT_TRUE(app->sentenceDatabase()->execute("UPDATE Kopfnotensaetze SET Gewicht = 1.5 WHERE Satzgruppennr = 2", {}));
    w->close();
    w = newPupil();
    list = w->KatListBox;
    list->setExpanded(1, true);
    EXPECT_EQ(rowTexts().mid(1, 4),
              QStringList({"  Lernbereitschaft", "    Ist neugierig", "    Fragt nach", "    Hört zu"}));
    EXPECT_EQ(list->cellText(2, 2), "1");
    EXPECT_EQ(list->cellText(3, 2), "1,5");
    EXPECT_TRUE(list->isCellChecked(2, 4));
    EXPECT_TRUE(list->isCellEditable(2, 2));
    EXPECT_FALSE(list->isCellEditable(2, 0));
    const int sorgfalt = rowOf("Sorgfalt");
    list->setExpanded(sorgfalt, true);
    EXPECT_TRUE(list->isCellEditable(sorgfalt + 1, 0));  // "Arbeitet sauber" may be changed
    EXPECT_EQ(w->getSGNs2Row(3), "2");
    EXPECT_EQ(list->findrow(AV, LB, "2"), 3);
}

TEST_F(CriteriaListTest, AClickOnARatingCellRatesAndRedrawsBothBars)
{
    list->setExpanded(1, true);
    list->setColumnWidths("50%,1%,5%,38%,6%");
    QCoreApplication::processEvents();
    const auto cell = std::dynamic_pointer_cast<RatingCell>(list->cellAt(3, 3));
    ASSERT_TRUE(cell);
    // Paint once so the cell knows its segment width.
    list->viewport()->repaint();
    ASSERT_GT(cell->pSegmentWidth, 0);
    const QRect rect = cellRect(3, 3);
    struct Case {
        int x;  // relative to the cell
        double rating;
    };
    const int s = cell->pSegmentWidth;
    const Case cases[] = {{3 + 2 * s + 1, 2}, {3 + 5 * s + 1, 5}, {rect.width() - 1, 5}, {1, 0}, {3 + s, 1}};
    list->setFocus();  // the focus coming in repaints every row
    PaintedRegion painted(list->viewport());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        QTest::qWait(20);  // whatever was still to paint
        painted.region = QRegion();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(rect.x() + c.x, rect.center().y()));
        EXPECT_EQ(cell->rating, c.rating);
        EXPECT_EQ(w->s->getRating(AV, LB, "2"), c.rating);
        // Drawn again: the rating cell and the bars of its sub-category and category.
        QCoreApplication::processEvents();
        EXPECT_TRUE(painted.region.contains(rect.center()));
        EXPECT_TRUE(painted.region.contains(cellRect(1, 3).center())) << "the sub-category's bar";
        EXPECT_TRUE(painted.region.contains(cellRect(0, 3).center())) << "the category's bar";
        EXPECT_FALSE(painted.region.contains(cellRect(rowOf(SV), 3).center())) << "another category's bar";
    }
    // Rated 1: the sub-category 1, the category 1; both bars show it.
    EXPECT_DOUBLE_EQ(resultCell(AV, LB)->value, 1);
    EXPECT_DOUBLE_EQ(resultCell(AV, "")->value, 1);
    EXPECT_TRUE(w->dirty);
    // A click on a result bar changes nothing, also not the selection.
    select({0});
    const QRect bar = cellRect(1, 3);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, bar.center());
    EXPECT_EQ(list->selectedRows(), QList<int>({0}));
}

TEST_F(CriteriaListTest, DigitKeysRateEverySelectedCriterion)
{
    list->setExpanded(1, true);  // rows 2, 3, 4: criteria 1, 2, 3
    select({0, 2, 3, 4});
    list->setFocus();
    QTest::keyClick(list, Qt::Key_1);
    for (const char* g : {"1", "2", "3"})
        EXPECT_EQ(w->s->getRating(AV, LB, g), 5) << g;
    EXPECT_DOUBLE_EQ(resultCell(AV, LB)->value, 4);
    EXPECT_DOUBLE_EQ(resultCell(AV, "")->value, 4);
    EXPECT_EQ(list->selectedRows(), QList<int>({0, 2, 3, 4}));  // the digit moved nothing
    QTest::keyClick(list, Qt::Key_4);
    EXPECT_EQ(w->s->getRating(AV, LB, "2"), 2);
    QTest::keyClick(list, Qt::Key_7);
    EXPECT_EQ(w->s->getRating(AV, LB, "2"), 2);
    QTest::keyClick(list, Qt::Key_0);
    EXPECT_EQ(w->s->getRating(AV, LB, "2"), 0);
    EXPECT_DOUBLE_EQ(resultCell(AV, "")->value, 0);
}

TEST_F(CriteriaListTest, TheKeysShowBelowTheListAndADigitWithoutARatingSaysSo)
{
    const QString keys = "Tasten: 1 = ++   2 = +   3 = o   4 = -   5 = --   0 = keine Bewertung";
    QLabel* legend = w->RatingKeysLabel;
    ASSERT_TRUE(legend);
    EXPECT_EQ(legend->objectName(), "RatingKeysLabel");
    EXPECT_TRUE(legend->isVisible());
    EXPECT_EQ(legend->text(), keys);
    EXPECT_EQ(legend->textFormat(), Qt::PlainText);
    // Right below the list, as wide, above the transfer button.
    EXPECT_EQ(legend->geometry(), QRect(20, 318, 565, 18));
    EXPECT_EQ(list->geometry(), QRect(20, 56, 565, 260));

    list->setExpanded(1, true);  // rows 2, 3, 4: criteria 1, 2, 3
    list->setCurrentItem(list->rowItem(3));
    list->setFocus();
    struct Step {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        double rating;       // criterion 2's rating afterwards
        const char* answer;  // the digit the line answers, "" for the keys alone
    };
    const Step steps[] = {
        {"3 rates", Qt::Key_3, {}, 3, ""},
        {"6, the Swiss best mark, rates nothing and says so", Qt::Key_6, {}, 3, "6"},
        {"the next digit takes the answer back", Qt::Key_5, {}, 1, ""},
        {"9 on the keypad", Qt::Key_9, Qt::KeypadModifier, 1, "9"},
        {"an arrow takes it back", Qt::Key_Down, {}, 1, ""},
        {"7", Qt::Key_7, {}, 1, "7"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        QTest::keyClick(list, step.key, step.modifiers);
        EXPECT_EQ(w->s->getRating(AV, LB, "2"), step.rating);
        const bool answered = *step.answer;
        EXPECT_EQ(legend->text(), answered ? QString("Die %1 bewertet nicht. ").arg(step.answer) + keys : keys);
        EXPECT_EQ(legend->font().bold(), answered);
        // Whole also in the window's smallest width (600 of 605).
        EXPECT_LE(legend->fontMetrics().horizontalAdvance(legend->text()), 565 - 5);
    }
    EXPECT_EQ(list->selectedRows(), QList<int>({4})) << "a digit searches no row";
    // A rating by click takes the answer back as well.
    list->rowItem(4)->setSelected(false);
    const QRect lastSegment = cellRect(2, 3);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(lastSegment.right() - 5, lastSegment.center().y()));
    EXPECT_EQ(w->s->getRating(AV, LB, "1"), 5);
    EXPECT_EQ(legend->text(), keys);
}

TEST_F(CriteriaListTest, ArrowsOpenAndCloseTheSelectedRows)
{
    select({1, 5});  // two closed sub-category rows of both categories
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Right);
    EXPECT_TRUE(list->isExpanded(rowOf("Sorgfalt") - 4));  // Lernbereitschaft with its three criteria
    EXPECT_TRUE(list->isExpanded(rowOf("Kooperation")));
    EXPECT_EQ(list->rowCount(), 6 + 3 + 2);
    // Left on the open category with its two open sub-categories closes them all.
    select({0, 1});
    QTest::keyClick(list, Qt::Key_Left);
    EXPECT_FALSE(list->isExpanded(0));
    EXPECT_EQ(rowTexts().first(4), QStringList({"Arbeitsverhalten", "Sozialverhalten", "  Lernbereitschaft",
                                                "  Kooperation"}));
    list->setExpanded(0, true);
    EXPECT_FALSE(list->isExpanded(1));  // its sub-categories come back closed

    // The arrows are taken: the tree's own handling would move the current
    // row (Right on an open row to its first child, Left on a criterion row
    // to its sub-category), and the selection with it.
    list->setCurrentItem(list->rowItem(0));
    select({0});
    QTest::keyClick(list, Qt::Key_Right);
    EXPECT_EQ(list->currentItem(), list->rowItem(0));
    EXPECT_EQ(list->selectedRows(), QList<int>({0}));
    list->setExpanded(1, true);  // rows 2, 3, 4: its criteria
    list->setCurrentItem(list->rowItem(3));
    select({3});
    QTest::keyClick(list, Qt::Key_Left);
    EXPECT_EQ(list->currentItem(), list->rowItem(3));
    EXPECT_EQ(list->selectedRows(), QList<int>({3}));
    EXPECT_TRUE(list->isExpanded(1));
}

TEST_F(CriteriaListTest, DoubleClickTogglesTheSelectedRowAndHeadingsDoNotSort)
{
    select({2});
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cellRect(2, 0).center());
    EXPECT_TRUE(list->isExpanded(2));
    select({2});
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cellRect(2, 0).center());
    EXPECT_FALSE(list->isExpanded(2));
    const QStringList before = rowTexts();
    QTest::mouseClick(list->header()->viewport(), Qt::LeftButton, {},
                      QPoint(list->header()->sectionViewportPosition(3) + 5, 5));
    QTest::mouseClick(list->header()->viewport(), Qt::LeftButton, {},
                      QPoint(list->header()->sectionViewportPosition(0) + 5, 5));
    EXPECT_EQ(rowTexts(), before);
}

TEST_F(CriteriaListTest, WeightIsWrittenWhenItsEditEnds)
{
    list->setExpanded(1, true);  // row 3: criterion 2, weight 1
    const auto weightInDb = [this] {
        const auto rows = app->sentenceDatabase()->select(
            "SELECT Gewicht FROM Kopfnotensaetze WHERE Satzgruppennr = 2 AND Satznr = 0", {});
        return rows ? rows->valueAt(0, 0) : QString("?");
    };
    const auto typeWeight = [this, &weightInDb](const QString& text, Qt::Key end) {
        const QString before = weightInDb();
        list->setFocus();
        list->editCell(3, 2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_TRUE(editor);
        editor->selectAll();
        QTest::keyClicks(editor, text.isEmpty() ? QString() : text);
        if (text.isEmpty())
            QTest::keyClick(editor, Qt::Key_Delete);
        EXPECT_EQ(weightInDb(), before) << "nothing is written while typing";
        QTest::keyClick(editor, end);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    struct Case {
        const char* typed;
        const char* shown;
        double weight;
        int beeps;
    };
    const Case cases[] = {
        {"1,5", "1,5", 1.5, 0}, {"2", "2", 2, 0}, {"1.5", "1,5", 1.5, 0},
        {"", "1,5", 1.5, 1},    {"-1", "1,5", 1.5, 1}, {"x", "1,5", 1.5, 1},
        // Above 99.9 or not finite: refused (two such weights made the results not-a-number).
        {"1e308", "1,5", 1.5, 1}, {"100", "1,5", 1.5, 1}, {"inf", "1,5", 1.5, 1}, {"nan", "1,5", 1.5, 1},
        {"99,9", "99,9", 99.9, 0}, {"1,25", "1,25", 1.25, 0}, {"1,5", "1,5", 1.5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        fake->sound->beeps = 0;
        typeWeight(QString::fromUtf8(c.typed), Qt::Key_Return);
        EXPECT_EQ(list->cellText(3, 2), c.shown);
        EXPECT_DOUBLE_EQ(w->s->getGewicht(AV, LB, "2"), c.weight);
        EXPECT_DOUBLE_EQ(weightInDb().toDouble(), c.weight);
        EXPECT_EQ(fake->sound->beeps, c.beeps);
    }
    // Escape keeps the old value in the list and in the database.
    typeWeight("7", Qt::Key_Escape);
    EXPECT_EQ(list->cellText(3, 2), "1,5");
    EXPECT_DOUBLE_EQ(weightInDb().toDouble(), 1.5);
}

TEST_F(CriteriaListTest, WeightsShowTheirDigitsAndAnEditThatTypesNothingWritesNothing)
{
    struct Case {
        int group;
        const char* stored;
        const char* shown;
    };
    const Case cases[] = {{1, "1.25", "1,25"}, {2, "0.04", "0,04"}, {3, "1.5", "1,5"}};
    for (const Case& c : cases)
        ASSERT_TRUE(app->sentenceDatabase()->execute(
            QStringLiteral("UPDATE Kopfnotensaetze SET Gewicht = %1 WHERE Satzgruppennr = %2")
                .arg(QString::fromLatin1(c.stored))
                .arg(c.group),
            {}));
    w->close();
    w = newPupil();
    list = w->KatListBox;
    list->setExpanded(1, true);  // rows 2, 3, 4: groups 1, 2, 3
    const auto weightInDb = [this](int group) {
        const auto rows = app->sentenceDatabase()->select(
            QStringLiteral("SELECT Gewicht FROM Kopfnotensaetze WHERE Satzgruppennr = %1 AND Satznr = 0").arg(group),
            {});
        return rows ? rows->valueAt(0, 0).toDouble() : -1.0;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        const int row = 1 + c.group;
        EXPECT_EQ(list->cellText(row, 2), c.shown);
        // The cell opened and left with Return and with Tab, nothing typed.
        for (Qt::Key end : {Qt::Key_Return, Qt::Key_Tab}) {
            w->dirty = false;
            list->setFocus();
            list->editCell(row, 2);
            auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            ASSERT_TRUE(editor);
            QTest::keyClick(editor, end);
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_EQ(list->cellText(row, 2), c.shown);
            EXPECT_DOUBLE_EQ(weightInDb(c.group), QByteArray(c.stored).toDouble());
            EXPECT_DOUBLE_EQ(w->s->getGewicht(AV, LB, QString::number(c.group)), QByteArray(c.stored).toDouble());
            EXPECT_FALSE(w->dirty);
        }
    }
    // Weights show with the digits they have, at most two, in the desktop's format.
    struct Shown {
        double weight;
        const char* german;
        const char* english;
    };
    const Shown shown[] = {{2, "2", "2"},         {1.5, "1,5", "1.5"},   {1.25, "1,25", "1.25"}, {0.04, "0,04", "0.04"},
                           {0.5, "0,5", "0.5"},   {99.9, "99,9", "99.9"}, {1.125, "1,13", "1.13"}, {-3, "-3", "-3"}};
    for (const Shown& c : shown) {
        SCOPED_TRACE(c.weight);
        EXPECT_EQ(HeadRatingWindow::weightText(c.weight), c.german);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        EXPECT_EQ(HeadRatingWindow::weightText(c.weight), c.english);
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
}

// The rightmost ink of a cell's text reaches above the middle of the row:
// a digit does, the dots of "…" do not.
bool lastInkReachesUp(const QImage& image, const QRect& cell)
{
    int right = -1;
    for (int x = cell.right(); x >= cell.left() && right < 0; --x)
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            if (qGray(image.pixel(x, y)) < 70)
                right = x;
    if (right < 0)
        return false;
    for (int x = right; x > right - 3; --x)
        for (int y = cell.top(); y < cell.center().y() - 1; ++y)
            if (qGray(image.pixel(x, y)) < 70)
                return true;
    return false;
}

TEST_F(CriteriaListTest, TheWeightOfTheBoldSelectedRowShowsWhole)
{
    ASSERT_TRUE(app->sentenceDatabase()->execute("UPDATE Kopfnotensaetze SET Gewicht = 1.25 WHERE Satzgruppennr = 2", {}));
    ASSERT_TRUE(app->sentenceDatabase()->execute("UPDATE Kopfnotensaetze SET Gewicht = 1.5 WHERE Satzgruppennr = 3", {}));
    w->close();
    w = newPupil();
    list = w->KatListBox;
    list->setExpanded(1, true);  // rows 3 and 4: the weights 1,25 and 1,5
    for (int row : {3, 4}) {
        SCOPED_TRACE(row);
        select({row});
        ASSERT_TRUE(list->rowItem(row)->font(2).bold());
        const QImage shown = list->viewport()->grab().toImage();
        EXPECT_TRUE(lastInkReachesUp(shown, cellRect(row, 2))) << list->cellText(row, 2).toStdString();
        const QRect other = cellRect(row == 3 ? 4 : 3, 2);
        EXPECT_TRUE(lastInkReachesUp(shown, other)) << "the plain row";
    }
}

TEST_F(CriteriaListTest, CriterionTextIsWrittenWhenItsEditEnds)
{
    const int sorgfalt = rowOf("Sorgfalt");
    list->setExpanded(sorgfalt, true);
    const int row = sorgfalt + 1;  // "Arbeitet sauber" may be changed
    const auto textInDb = [this] {
        const auto rows = app->sentenceDatabase()->select(
            "SELECT Satz FROM Kopfnotensaetze WHERE Satzgruppennr = 4 AND Satznr = 0", {});
        return rows ? rows->valueAt(0, 0) : QString("?");
    };
    const auto typeText = [this, row, &textInDb](const QString& text, Qt::Key end) {
        list->setFocus();
        list->editCell(row, 0);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_TRUE(editor);
        editor->selectAll();
        for (const QChar c : text) {
            if (c.unicode() < 128) {
                QTest::keyClick(editor, c.toLatin1());
            } else {  // umlauts as a German keyboard sends them
                QTest::sendKeyEvent(QTest::Press, editor, Qt::Key_unknown, QString(c), Qt::NoModifier);
                QTest::sendKeyEvent(QTest::Release, editor, Qt::Key_unknown, QString(c), Qt::NoModifier);
            }
        }
        EXPECT_EQ(textInDb(), "Arbeitet sauber") << "nothing is written while typing";
        EXPECT_EQ(w->s->getSatz2SGN("4"), "Arbeitet sauber");
        QTest::keyClick(editor, end);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };

    // Escape: the old text stays in the list, the record and the database.
    w->dirty = false;
    typeText("Schmiert", Qt::Key_Escape);
    EXPECT_EQ(list->cellText(row, 0), "Arbeitet sauber");
    EXPECT_EQ(w->s->getSatz2SGN("4"), "Arbeitet sauber");
    EXPECT_EQ(textInDb(), "Arbeitet sauber");
    EXPECT_FALSE(w->dirty);

    // The end of the edit writes the text into the record and the database.
    typeText("Arbeitet sorgfältig", Qt::Key_Return);
    EXPECT_EQ(list->cellText(row, 0), "Arbeitet sorgfältig");
    EXPECT_EQ(w->s->getSatz2SGN("4"), "Arbeitet sorgfältig");
    EXPECT_EQ(textInDb(), "Arbeitet sorgfältig");
    EXPECT_TRUE(w->dirty);
    EXPECT_TRUE(fake->dialogs->log.isEmpty()) << fake->dialogs->log.join(", ").toStdString();

    // Every pupil filled afterwards has the new text; the flag stays with it.
    HeadRatingWindow* other = newPupil();
    ASSERT_TRUE(other);
    EXPECT_EQ(other->s->getSatz2SGN("4"), "Arbeitet sorgfältig");
    EXPECT_TRUE(other->s->getSatzAenderbar(AV, "Sorgfalt", "4"));
}

TEST_F(CriteriaListTest, APastedLineBreakOrTabInACriterionTextBecomesABlank)
{
    const int sorgfalt = rowOf("Sorgfalt");
    list->setExpanded(sorgfalt, true);
    const int row = sorgfalt + 1;  // "Arbeitet sauber" may be changed
    list->setFocus();
    list->editCell(row, 0);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(editor);
    editor->selectAll();
    editor->insert(QStringLiteral("Arbeitet\r\nsauber\tund genau"));  // as a paste puts it in
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    const QString clean = QStringLiteral("Arbeitet  sauber und genau");
    EXPECT_EQ(list->cellText(row, 0), clean);
    EXPECT_EQ(w->s->getSatz2SGN("4"), clean);
    const auto rows =
        app->sentenceDatabase()->select("SELECT Satz FROM Kopfnotensaetze WHERE Satzgruppennr = 4 AND Satznr = 0", {});
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->valueAt(0, 0), clean);
}

// A weight the locked database refuses goes back to what it holds; a
// criterion text keeps what the teacher typed, and the next Return on the
// row writes it once the lock has ended.
TEST_F(CriteriaListTest, UnderALockAWeightGoesBackAndACriterionTextWaitsForTheNextReturn)
{
    list->setExpanded(1, true);  // rows 2, 3, 4: criteria 1, 2, 3
    const int sorgfalt = rowOf("Sorgfalt");
    list->setExpanded(sorgfalt, true);
    const int textRow = sorgfalt + 1;  // "Arbeitet sauber" may be changed
    w->s->setRating(AV, LB, "1", 5);
    w->s->setRating(AV, LB, "2", 1);
    const double result = w->s->getRating(AV, LB, "");
    const double mainResult = w->s->getRating(AV, "", "");
    const auto edit = [this](int row, int column, const QString& text) {
        list->setFocus();
        list->setCurrentItem(list->rowItem(row), column);  // the cell chosen, as by a click
        list->editCell(row, column);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_TRUE(editor);
        editor->selectAll();
        editor->insert(text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };

    // Another program holds the database's write lock.
    SentenceDatabase other;
    ASSERT_TRUE(other.openWithKeyOrPlain(home.file("k.avo")));
    ASSERT_TRUE(other.execute("BEGIN IMMEDIATE"));
    ASSERT_TRUE(other.execute("UPDATE Kopfnotensaetze SET Satz = 'Anders' WHERE Satzgruppennr = 4"));
    w->dirty = false;
    fake->dialogs->takesFocus = true;  // the messages take the focus as real ones do
    answerWith("none");
    answerWith("none");
    // Once the refusal is closed, the keyboard is on the edited row again.
    const auto keyboardOn = [this](int row) {
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), list);
        EXPECT_EQ(list->currentItem(), list->rowItem(row));
    };
    ASSERT_NO_FATAL_FAILURE(edit(3, 2, "3"));
    keyboardOn(3);
    ASSERT_NO_FATAL_FAILURE(edit(textRow, 0, "Schmiert"));
    keyboardOn(textRow);
    ASSERT_EQ(shownTexts.size(), 2) << fake->dialogs->log.join(", ").toStdString();
    EXPECT_TRUE(shownTexts[0].contains("Gewichtung")) << shownTexts[0].toStdString();
    EXPECT_TRUE(shownTexts[1].contains("Fehler beim Aktualisieren des Kriterientextes:")) << shownTexts[1].toStdString();
    // Cell, record and results as the database holds them; nothing changed for the pupil.
    EXPECT_EQ(list->cellText(3, 2), "1");
    EXPECT_DOUBLE_EQ(w->s->getGewicht(AV, LB, "2"), 1);
    EXPECT_DOUBLE_EQ(w->s->getRating(AV, LB, ""), result);
    EXPECT_DOUBLE_EQ(w->s->getRating(AV, "", ""), mainResult);
    EXPECT_EQ(list->cellText(textRow, 0), "Schmiert");
    EXPECT_EQ(w->s->getSatz2SGN("4"), "Arbeitet sauber");
    EXPECT_FALSE(w->dirty);

    // The lock ends: the weight typed again and the text as it stands are written.
    ASSERT_TRUE(other.execute("ROLLBACK"));
    ASSERT_NO_FATAL_FAILURE(edit(3, 2, "3"));
    list->setFocus();
    list->setCurrentItem(list->rowItem(textRow), 0);
    list->editCell(textRow, 0);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->text(), "Schmiert");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(shownTexts.size(), 2);
    EXPECT_EQ(list->cellText(3, 2), "3");
    EXPECT_DOUBLE_EQ(w->s->getGewicht(AV, LB, "2"), 3);
    EXPECT_NE(w->s->getRating(AV, LB, ""), result);
    EXPECT_EQ(w->s->getSatz2SGN("4"), "Schmiert");
    EXPECT_TRUE(w->dirty);
    const auto rows = other.select("SELECT Gewicht, Satz FROM Kopfnotensaetze WHERE Satznr = 0 AND "
                                   "Satzgruppennr IN (2, 4) ORDER BY Satzgruppennr",
                                   {});
    ASSERT_TRUE(rows);
    EXPECT_DOUBLE_EQ(rows->valueAt(0, 0).toDouble(), 3);
    EXPECT_EQ(rows->valueAt(1, 1), "Schmiert");
}

// A criterion text refused under a lock waits in its cell: the window says
// it is not stored, keeps it for the next start a moment later, and asks
// before the rows that show it or the window go (Strg+W, closing the
// sub-category or its category): "Abbrechen" keeps it waiting, "Verwerfen"
// shows the stored text again, "Sichern" stores it.
class RefusedCriterionText : public CriteriaListTest {
protected:
    void SetUp() override
    {
        CriteriaListTest::SetUp();
        textRow = rowOf("Sorgfalt") + 1;  // "Arbeitet sauber" may be changed
        list->setExpanded(textRow - 1, true);
        ASSERT_EQ(list->cellText(textRow, 0), "Arbeitet sauber");
    }
    // "Schmiert" typed into the criterion's cell while another program holds
    // the write lock: refused, told, waiting.
    void refuse()
    {
        ASSERT_NO_FATAL_FAILURE(holdTheLock());
        answerWith("none");
        ASSERT_NO_FATAL_FAILURE(typeIntoTheCell("Schmiert"));
        ASSERT_EQ(shownTexts.size(), 1);
        ASSERT_EQ(list->cellText(textRow, 0), "Schmiert");
        shownTexts.clear();
        w->dirty = false;
    }
    // Another program holds the write lock.
    void holdTheLock()
    {
        other = std::make_unique<SentenceDatabase>();
        ASSERT_TRUE(other->openWithKeyOrPlain(home.file("k.avo")));
        ASSERT_TRUE(other->execute("BEGIN IMMEDIATE"));
    }
    // `text` typed over the criterion's text (column 2: its weight) in its
    // cell's editor, and Return; `text` empty: Return on the text as it stands.
    void typeIntoTheCell(const QString& text, int column = 0)
    {
        list->setFocus();
        list->setCurrentItem(list->rowItem(textRow), column);
        list->editCell(textRow, column);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_TRUE(editor);
        if (!text.isEmpty()) {
            editor->selectAll();
            editor->insert(text);
        }
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    void unlock()
    {
        ASSERT_TRUE(other->execute("ROLLBACK"));
        other.reset();
    }
    QString stored()
    {
        const auto rows = app->sentenceDatabase()->select(
            "SELECT Satz FROM Kopfnotensaetze WHERE Satzgruppennr = 4 AND Satznr = 0", {});
        return rows ? rows->valueAt(0, 0) : QString();
    }
    QStringList keptFiles() const
    {
        return QDir(app->recoveryFolder()).entryList({"kriterientexte-*.qmkriterientexte"}, QDir::Files);
    }
    bool noticeShown() const { return w->refusedTextsNotice() && w->refusedTextsNotice()->isVisible(); }
    int textRow = -1;
    std::unique_ptr<SentenceDatabase> other;
};

TEST_F(RefusedCriterionText, LeavingItAsksFirst)
{
    const struct {
        const char* name;
        std::function<void()> leave;
        std::function<bool()> gone;
        bool closesWindow;
    } ways[] = {
        {"sub-category closed", [this] { list->setExpanded(rowOf("Sorgfalt"), false); },
         [this] { return rowOf("Schmiert") < 0 && rowOf("Arbeitet sauber") < 0; }, false},
        {"category closed by its arrow key",
         [this] {
             list->setCurrentItem(list->rowItem(rowOf(AV)));
             QTest::keyClick(list, Qt::Key_Left);
         },
         [this] { return rowOf("Sorgfalt") < 0; }, false},
        {"Strg+W", [this] { QTest::keyClick(w, Qt::Key_W, Qt::ControlModifier); },
         [this] { return !w->isVisible(); }, true},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        ASSERT_NO_FATAL_FAILURE(refuse());
        EXPECT_TRUE(noticeShown());
        EXPECT_TRUE(w->refusedTextsNotice()->text().contains("„Schmiert“ ist nicht gesichert"))
            << w->refusedTextsNotice()->text().toStdString();

        // "Abbrechen": nothing goes, the text waits on.
        answerWith("CancelButton");
        way.leave();
        QCoreApplication::processEvents();
        ASSERT_EQ(shownTexts.size(), 1) << "not asked";
        EXPECT_TRUE(shownTexts[0].contains("Kriterientext nicht gesichert!")) << shownTexts[0].toStdString();
        EXPECT_TRUE(shownTexts[0].contains("„Schmiert“ (gesichert ist „Arbeitet sauber“)"));
        EXPECT_FALSE(way.gone());
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(list->cellText(textRow, 0), "Schmiert");
        EXPECT_TRUE(noticeShown());

        // Still locked, "Sichern" is refused and told; nothing goes.
        answerWith("ActionButton");
        answerWith("none");
        way.leave();
        QCoreApplication::processEvents();
        ASSERT_EQ(shownTexts.size(), 3);
        EXPECT_FALSE(way.gone());
        EXPECT_EQ(stored(), "Arbeitet sauber");

        // The lock ended: "Sichern" stores it, and the rows go.
        ASSERT_NO_FATAL_FAILURE(unlock());
        answerWith("ActionButton");
        if (way.closesWindow)
            answerWith("AlternateButton");  // the pupil, changed by the text, is not saved
        const QPointer<HeadRatingWindow> window = w;
        way.leave();
        QCoreApplication::processEvents();
        EXPECT_EQ(stored(), "Schmiert");
        if (way.closesWindow) {
            EXPECT_TRUE(!window || !window->isVisible());
            break;
        }
        EXPECT_TRUE(way.gone());
        EXPECT_FALSE(noticeShown());

        // Put back for the next way.
        shownTexts.clear();
        EXPECT_EQ(w->s->getSatz2SGN("4"), "Schmiert");
        w->s->setSatz(AV, "Sorgfalt", "4", "Arbeitet sauber");
        ASSERT_EQ(stored(), "Arbeitet sauber");
        list->setExpanded(rowOf(AV), true);
        textRow = rowOf("Sorgfalt") + 1;
        list->setExpanded(textRow - 1, true);
        ASSERT_EQ(list->cellText(textRow, 0), "Arbeitet sauber");
    }
}

// Return on the row (its editor closed), as the line at the foot says:
// refused again while the lock lasts, stored once it has ended.
TEST_F(RefusedCriterionText, ReturnOnItsRowStoresIt)
{
    ASSERT_NO_FATAL_FAILURE(refuse());
    QCoreApplication::processEvents();
    select({textRow});
    list->setFocus();
    answerWith("none");
    QTest::keyClick(list, Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_EQ(shownTexts.size(), 1) << "the refusal is told again";
    EXPECT_TRUE(shownTexts[0].contains("Fehler beim Aktualisieren des Kriterientextes:")) << shownTexts[0].toStdString();
    EXPECT_EQ(list->cellText(textRow, 0), "Schmiert");
    EXPECT_TRUE(noticeShown());
    EXPECT_EQ(stored(), "Arbeitet sauber");

    ASSERT_NO_FATAL_FAILURE(unlock());
    shownTexts.clear();
    select({textRow});
    QTest::keyClick(list, Qt::Key_Enter);
    QCoreApplication::processEvents();
    EXPECT_TRUE(shownTexts.isEmpty()) << shownTexts.join(" / ").toStdString();
    EXPECT_EQ(stored(), "Schmiert");
    EXPECT_EQ(w->s->getSatz2SGN("4"), "Schmiert");
    EXPECT_FALSE(noticeShown());
    EXPECT_TRUE(w->dirty);
}

// The line at the foot takes its room from the list: the window keeps its
// size and its least size while the line shows and after it went, and the
// controls above the line stay whole.
TEST_F(RefusedCriterionText, TheLineAtTheFootLeavesTheWindowsSizeAsItWas)
{
    QCoreApplication::processEvents();
    const QSize size = w->size();
    const QSize least = w->minimumSize();
    const int listHeight = list->height();
    const auto bottomIn = [this](QWidget* control) { return control->mapTo(w, QPoint(0, control->height())).y(); };
    ASSERT_NO_FATAL_FAILURE(refuse());
    QCoreApplication::processEvents();
    ASSERT_TRUE(noticeShown());
    EXPECT_EQ(w->size(), size);
    EXPECT_EQ(w->minimumSize(), least);
    const int lineTop = w->refusedTextsNotice()->mapTo(w, QPoint(0, 0)).y();
    EXPECT_LE(bottomIn(w->refusedTextsNotice()), w->height());
    EXPECT_LE(bottomIn(w->TransferNumListButton), lineTop);
    EXPECT_LE(bottomIn(w->TargetProcNameField), lineTop);
    EXPECT_LT(list->height(), listHeight);

    // A text so long that its line needs more room than the list can give:
    // the window grows, and gives the room back when the line goes.
    answerWith("none");
    ASSERT_NO_FATAL_FAILURE(typeIntoTheCell(QStringLiteral("Schmiert ").repeated(300).trimmed()));
    ASSERT_TRUE(noticeShown());
    EXPECT_GT(w->height(), size.height());
    EXPECT_LE(bottomIn(w->TransferNumListButton), w->refusedTextsNotice()->mapTo(w, QPoint(0, 0)).y());

    // Discarded: the line goes, the list has its room again.
    answerWith("AlternateButton");
    list->setExpanded(rowOf("Sorgfalt"), false);
    QCoreApplication::processEvents();
    ASSERT_FALSE(noticeShown());
    EXPECT_EQ(w->size(), size);
    EXPECT_EQ(w->minimumSize(), least);
    EXPECT_EQ(list->height(), listHeight);
}

TEST_F(RefusedCriterionText, DiscardedTheRowShowsTheStoredTextAndTheKeptFileGoes)
{
    ASSERT_NO_FATAL_FAILURE(refuse());
    // Kept a moment after the refusal, held against other programs.
    ASSERT_TRUE(QTest::qWaitFor([this] { return keptFiles().size() == 1; }, 5000)) << "not kept while working";
    EXPECT_TRUE(keptcriteria::claim(app->recoveryFolder()).isEmpty()) << "offered elsewhere while kept here";
    answerWith("AlternateButton");
    list->setExpanded(rowOf("Sorgfalt"), false);
    QCoreApplication::processEvents();
    ASSERT_EQ(shownTexts.size(), 1);
    EXPECT_TRUE(keptFiles().isEmpty());
    EXPECT_FALSE(noticeShown());
    list->setExpanded(rowOf("Sorgfalt"), true);
    EXPECT_EQ(list->cellText(textRow, 0), "Arbeitet sauber");
    // Nothing waits: Strg+W asks nothing more.
    QTest::keyClick(w, Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(shownTexts.size(), 1);
    EXPECT_FALSE(w->isVisible());
    ASSERT_NO_FATAL_FAILURE(unlock());
    EXPECT_EQ(stored(), "Arbeitet sauber");
}

// Kept at the end of the session (nothing asked, nothing written), the text
// is offered at the next start, for the database it was typed for.
TEST_F(RefusedCriterionText, KeptAtTheSessionEndItIsOfferedAtTheNextStart)
{
    ASSERT_NO_FATAL_FAILURE(refuse());
    app->saveAtSessionEnd();
    EXPECT_TRUE(shownTexts.isEmpty());
    ASSERT_EQ(keptFiles().size(), 1);
    ASSERT_NO_FATAL_FAILURE(unlock());
    EXPECT_EQ(stored(), "Arbeitet sauber");
    const QString kept = readFile(QDir(app->recoveryFolder()).filePath(keptFiles().first()));
    ASSERT_TRUE(appwindows::registry().offerKeptCriterionTexts);
    const struct {
        const char* name;
        const char* button;
        QString storedAfter;
        bool keptAfter;
    } cases[] = {
        {"Später", "CancelButton", "Arbeitet sauber", true},
        {"Verwerfen", "AlternateButton", "Arbeitet sauber", false},
        {"Sichern", "ActionButton", "Schmiert", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(app->recoveryFolder()).removeRecursively();
        QDir().mkpath(app->recoveryFolder());
        writeFile("data/Wiederherstellung/kriterientexte-1-1-a.qmkriterientexte", kept.toUtf8());
        shownTexts.clear();
        answerWith(c.button);
        appwindows::registry().offerKeptCriterionTexts(app->recoveryFolder());
        ASSERT_EQ(shownTexts.size(), 1);
        EXPECT_TRUE(shownTexts[0].contains("Nicht gesicherte Kriterientexte")) << shownTexts[0].toStdString();
        EXPECT_TRUE(shownTexts[0].contains("Arbeitsverhalten / Sorgfalt: „Schmiert“ (gesichert ist „Arbeitet sauber“)"));
        EXPECT_EQ(stored(), c.storedAfter);
        EXPECT_EQ(keptFiles().size(), c.keptAfter ? 1 : 0);
    }
}

// The refused text is kept the moment it is refused: the file holds it
// while the refusal is still shown (the X server may end meanwhile).
TEST_F(RefusedCriterionText, KeptBeforeTheRefusalIsTold)
{
    QString keptWhileTold = "(not told)";
    fake->dialogs->execAnswers.push_back([this, &keptWhileTold](QDialog&) {
        const QStringList files = keptFiles();
        keptWhileTold = files.size() == 1 ? readFile(QDir(app->recoveryFolder()).filePath(files.first()))
                                          : QStringLiteral("%1 files").arg(files.size());
        return 0;
    });
    ASSERT_NO_FATAL_FAILURE(holdTheLock());
    ASSERT_NO_FATAL_FAILURE(typeIntoTheCell("Schmiert"));
    EXPECT_TRUE(keptWhileTold.contains("Schmiert")) << keptWhileTold.toStdString();
    EXPECT_TRUE(keptWhileTold.contains("Arbeitet sauber")) << "what was stored when she began";
    ASSERT_NO_FATAL_FAILURE(unlock());
}

// Changed in the database by another program after it was refused: the
// next Return does not write over the newer text. The teacher is told, with
// both texts; hers stays in its row, and a Return after that stores it.
TEST_F(RefusedCriterionText, ChangedElsewhereMeanwhileTheRetryTellsBeforeItWrites)
{
    ASSERT_NO_FATAL_FAILURE(refuse());
    ASSERT_NO_FATAL_FAILURE(unlock());
    {
        SentenceDatabase another;
        ASSERT_TRUE(another.openWithKeyOrPlain(home.file("k.avo")));
        ASSERT_TRUE(another.execute("UPDATE Kopfnotensaetze SET Satz = 'Arbeitet ordentlich' WHERE "
                                    "Satzgruppennr = 4 AND Satznr = 0"));
    }
    const auto returnOnTheRow = [this] {
        list->setFocus();
        list->setCurrentItem(list->rowItem(textRow), 0);
        list->editCell(textRow, 0);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor->text(), "Schmiert");
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
    };
    answerWith("ActionButton");
    ASSERT_NO_FATAL_FAILURE(returnOnTheRow());
    EXPECT_EQ(stored(), "Arbeitet ordentlich") << "written over the newer text";
    ASSERT_EQ(shownTexts.size(), 1);
    EXPECT_TRUE(shownTexts[0].contains("Kriterientext inzwischen geändert!")) << shownTexts[0].toStdString();
    EXPECT_TRUE(shownTexts[0].contains("gesichert ist jetzt „Arbeitet ordentlich“. Ihr Text „Schmiert“"))
        << shownTexts[0].toStdString();
    EXPECT_EQ(list->cellText(textRow, 0), "Schmiert");
    EXPECT_TRUE(noticeShown());

    // Told: her next Return stores her text.
    ASSERT_NO_FATAL_FAILURE(returnOnTheRow());
    EXPECT_EQ(stored(), "Schmiert");
    EXPECT_EQ(shownTexts.size(), 1);
    EXPECT_FALSE(noticeShown());
    EXPECT_TRUE(keptFiles().isEmpty());
}

// Changed in the database by a colleague after the window showed it: the
// teacher's first Return does not write over the colleague's text either.
// She is told; her text stays in its row, and her next Return stores it. A
// colleague who typed her very text changes nothing for her.
TEST_F(RefusedCriterionText, ChangedElsewhereSinceTheWindowShowedItTheFirstReturnTellsBeforeItWrites)
{
    const auto changeStored = [this](const QString& text) {
        SentenceDatabase colleague;
        ASSERT_TRUE(colleague.openWithKeyOrPlain(home.file("k.avo")));
        ASSERT_TRUE(colleague.execute("UPDATE Kopfnotensaetze SET Satz = ? WHERE Satzgruppennr = 4 AND Satznr = 0",
                                      {text}));
    };
    ASSERT_NO_FATAL_FAILURE(changeStored("Arbeitet ordentlich"));
    w->dirty = false;
    answerWith("ActionButton");
    ASSERT_NO_FATAL_FAILURE(typeIntoTheCell("Schmiert"));
    EXPECT_EQ(stored(), "Arbeitet ordentlich") << "written over the colleague's text";
    ASSERT_EQ(shownTexts.size(), 1);
    EXPECT_TRUE(shownTexts[0].contains("Kriterientext inzwischen geändert!")) << shownTexts[0].toStdString();
    EXPECT_TRUE(shownTexts[0].contains("gesichert ist jetzt „Arbeitet ordentlich“. Ihr Text „Schmiert“"))
        << shownTexts[0].toStdString();
    EXPECT_EQ(list->cellText(textRow, 0), "Schmiert");
    EXPECT_EQ(w->s->getSatz2SGN("4"), "Arbeitet ordentlich");
    EXPECT_TRUE(noticeShown());
    EXPECT_FALSE(w->dirty);

    // Told: her next Return stores her text.
    ASSERT_NO_FATAL_FAILURE(typeIntoTheCell(QString()));
    EXPECT_EQ(stored(), "Schmiert");
    EXPECT_EQ(w->s->getSatz2SGN("4"), "Schmiert");
    EXPECT_EQ(shownTexts.size(), 1);
    EXPECT_FALSE(noticeShown());
    EXPECT_TRUE(w->dirty);

    // The colleague typed what she types: stored, nothing to tell.
    ASSERT_NO_FATAL_FAILURE(changeStored("Arbeitet genau"));
    const qsizetype dialogs = fake->dialogs->log.size();
    ASSERT_NO_FATAL_FAILURE(typeIntoTheCell("Arbeitet genau"));
    EXPECT_EQ(fake->dialogs->log.size(), dialogs) << fake->dialogs->log.join(", ").toStdString();
    EXPECT_EQ(w->s->getSatz2SGN("4"), "Arbeitet genau");
    EXPECT_FALSE(noticeShown());
}

// A weight changed in the database by a colleague after the window showed
// it is not written over either: she is told, the cell shows the colleague's
// weight, and typing hers again stores it. A colleague who set her very
// weight changes nothing for her.
TEST_F(RefusedCriterionText, AWeightChangedElsewhereSinceTheWindowShowedItIsToldNotWrittenOver)
{
    SentenceDatabase colleague;
    ASSERT_TRUE(colleague.openWithKeyOrPlain(home.file("k.avo")));
    const auto changeStored = [&colleague](double weight) {
        ASSERT_TRUE(colleague.execute(
            "UPDATE Kopfnotensaetze SET Gewicht = ? WHERE Satzgruppennr = 4 AND Satznr = 0", {weight}));
    };
    const auto storedWeight = [&colleague] {
        const auto rows =
            colleague.select("SELECT Gewicht FROM Kopfnotensaetze WHERE Satzgruppennr = 4 AND Satznr = 0", {});
        return rows ? rows->valueAt(0, 0).toDouble() : -1;
    };
    ASSERT_EQ(list->cellText(textRow, 2), "1");
    ASSERT_NO_FATAL_FAILURE(changeStored(2.5));
    fake->dialogs->takesFocus = true;
    answerWith("ActionButton");
    ASSERT_NO_FATAL_FAILURE(typeIntoTheCell("1,5", 2));
    EXPECT_DOUBLE_EQ(storedWeight(), 2.5) << "written over the colleague's weight";
    ASSERT_EQ(shownTexts.size(), 1);
    EXPECT_TRUE(shownTexts[0].contains("Gewichtung inzwischen geändert!")) << shownTexts[0].toStdString();
    EXPECT_TRUE(shownTexts[0].contains("gesichert ist jetzt „2,5“. Ihre Gewichtung „1,5“ wurde nicht gesichert"))
        << shownTexts[0].toStdString();
    EXPECT_EQ(list->cellText(textRow, 2), "2,5");
    EXPECT_DOUBLE_EQ(w->s->getGewicht(AV, "Sorgfalt", "4"), 2.5);

    // Told: typing her weight again stores it.
    ASSERT_NO_FATAL_FAILURE(typeIntoTheCell("1,5", 2));
    EXPECT_DOUBLE_EQ(storedWeight(), 1.5);
    EXPECT_EQ(shownTexts.size(), 1);
    EXPECT_EQ(list->cellText(textRow, 2), "1,5");

    // The colleague set what she types: stored, nothing to tell.
    ASSERT_NO_FATAL_FAILURE(changeStored(3));
    const qsizetype dialogs = fake->dialogs->log.size();
    ASSERT_NO_FATAL_FAILURE(typeIntoTheCell("3", 2));
    EXPECT_EQ(fake->dialogs->log.size(), dialogs) << fake->dialogs->log.join(", ").toStdString();
    EXPECT_DOUBLE_EQ(w->s->getGewicht(AV, "Sorgfalt", "4"), 3);
    EXPECT_EQ(list->cellText(textRow, 2), "3");
}

// A kept text whose stored text another program changed since: the next
// start's offer says so, with both texts; one changed while the offer is
// open is not written over either, and the offer comes again, telling it.
TEST_F(RefusedCriterionText, ChangedElsewhereMeanwhileTheOfferTellsAndNeverWritesOverIt)
{
    ASSERT_NO_FATAL_FAILURE(refuse());
    app->saveAtSessionEnd();
    ASSERT_NO_FATAL_FAILURE(unlock());
    ASSERT_EQ(keptFiles().size(), 1);
    const QString kept = readFile(QDir(app->recoveryFolder()).filePath(keptFiles().first()));
    const auto changeStored = [this](const char* text) {
        SentenceDatabase another;
        ASSERT_TRUE(another.openWithKeyOrPlain(home.file("k.avo")));
        ASSERT_TRUE(another.execute(QStringLiteral("UPDATE Kopfnotensaetze SET Satz = '%1' WHERE Satzgruppennr = 4 "
                                                   "AND Satznr = 0")
                                        .arg(text)));
    };
    const struct {
        const char* name;
        std::function<void()> answers;
        QString storedAfter;
        bool keptAfter;
    } cases[] = {
        {"Später", [this] { answerWith("CancelButton"); }, "Arbeitet ordentlich", true},
        {"Sichern after being told", [this] { answerWith("ActionButton"); }, "Schmiert", false},
        {"changed again while asked, then Später",
         [this, &changeStored] {
             fake->dialogs->execAnswers.push_back([this, &changeStored](QDialog& d) {
                 changeStored("Ganz anders");
                 d.findChild<QAbstractButton*>("ActionButton")->click();
                 return 0;
             });
             answerWith("CancelButton");
         },
         "Ganz anders", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(changeStored("Arbeitet ordentlich"));
        QDir(app->recoveryFolder()).removeRecursively();
        QDir().mkpath(app->recoveryFolder());
        writeFile("data/Wiederherstellung/kriterientexte-1-1-a.qmkriterientexte", kept.toUtf8());
        shownTexts.clear();
        c.answers();
        QString firstOffer;
        fake->dialogs->execAnswers.front() = [first = fake->dialogs->execAnswers.front(), &firstOffer](QDialog& d) {
            for (QLabel* l : d.findChildren<QLabel*>())
                firstOffer += l->text();
            return first(d);
        };
        appwindows::registry().offerKeptCriterionTexts(app->recoveryFolder());
        EXPECT_TRUE(firstOffer.contains("„Schmiert“ (gesichert war „Arbeitet sauber“, als Sie ihn änderten; "
                                        "inzwischen wurde er an anderer Stelle geändert, gesichert ist jetzt "
                                        "„Arbeitet ordentlich“)"))
            << firstOffer.toStdString();
        // Changed again while asked: asked again, telling the newest text.
        if (c.storedAfter == "Ganz anders") {
            ASSERT_EQ(shownTexts.size(), 1) << "the offer did not come again";
            EXPECT_TRUE(shownTexts.last().contains("gesichert ist jetzt „Ganz anders“"))
                << shownTexts.last().toStdString();
        }
        EXPECT_EQ(stored(), c.storedAfter);
        EXPECT_EQ(keptFiles().size(), c.keptAfter ? 1 : 0);
    }
}

// A kept file that cannot be read is named at each start until the teacher
// sets it aside; nothing of it is lost.
TEST_F(CriteriaListTest, AKeptFileThatCannotBeReadIsOfferedToBeSetAside)
{
    ASSERT_TRUE(appwindows::registry().offerKeptCriterionTexts);
    const QString folder = app->recoveryFolder();
    const QString damaged = QDir(folder).filePath("kriterientexte-1-1-a.qmkriterientexte");
    const struct {
        const char* name;
        const char* button;
        bool aside;
    } cases[] = {
        {"Später", "ActionButton", false},
        {"Beiseitelegen", "AlternateButton", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        {
            QFile file(damaged);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("{kaputt");
        }
        shownTexts.clear();
        answerWith(c.button);
        answerWith("OKButton");
        appwindows::registry().offerKeptCriterionTexts(folder);
        ASSERT_EQ(shownTexts.size(), c.aside ? 2 : 1) << shownTexts.join(" / ").toStdString();
        EXPECT_TRUE(shownTexts[0].contains("Diese aufbewahrten Kriterientexte konnten nicht gelesen werden:\n\n" +
                                           QDir::toNativeSeparators(damaged)))
            << shownTexts[0].toStdString();
        EXPECT_TRUE(shownTexts[0].contains("Später")) << shownTexts[0].toStdString();
        EXPECT_TRUE(shownTexts[0].contains("Beiseitelegen")) << shownTexts[0].toStdString();
        EXPECT_EQ(readFile(c.aside ? damaged + ".beiseite" : damaged), "{kaputt") << "nothing is lost";
        EXPECT_EQ(QFile::exists(damaged), !c.aside);

        // The next start names only what was not set aside.
        shownTexts.clear();
        fake->dialogs->execAnswers.clear();
        answerWith("ActionButton");
        appwindows::registry().offerKeptCriterionTexts(folder);
        EXPECT_EQ(shownTexts.size(), c.aside ? 0 : 1) << shownTexts.join(" / ").toStdString();
        fake->dialogs->execAnswers.clear();
    }
}

TEST_F(CriteriaListTest, TransferFlagFollowsItsCheckBox)
{
    const int sorgfalt = rowOf("Sorgfalt");
    list->setExpanded(sorgfalt, true);
    const int row = sorgfalt + 1;
    EXPECT_TRUE(list->isCellEditable(row, 0));  // "Arbeitet sauber" may be changed
    // The transfer flag follows its check box and is no change of the pupil.
    w->dirty = false;
    list->rowItem(row)->setCheckState(4, Qt::Unchecked);
    EXPECT_FALSE(w->s->getUebernahme(AV, "Sorgfalt", "4"));
    EXPECT_FALSE(w->dirty);
}

// ---- Painting --------------------------------------------------------------

TEST_F(CriteriaListTest, IndentAndFocusedRowShowOnlyTheListsOwnColours)
{
    const int sorgfalt = rowOf("Sorgfalt");
    list->setExpanded(sorgfalt, true);
    list->setFocus();
    list->setCurrentItem(list->rowItem(sorgfalt));  // selected, with the keyboard focus
    ASSERT_TRUE(list->isRowSelected(sorgfalt));
    const QImage shown = list->viewport()->grab().toImage();

    // The selected row: the gradient in its indent and its cells, untinted.
    const QRect sub = list->visualItemRect(list->rowItem(sorgfalt));
    QImage gradient(10, sub.height() + 1, QImage::Format_RGB32);
    {
        QPainter p(&gradient);
        list->gradient(p, QRect(0, 0, 10, sub.height()));
    }
    for (int y : {sub.top() + 1, sub.center().y(), sub.bottom() - 1}) {
        SCOPED_TRACE(y);
        const QColor expected = gradient.pixelColor(5, y - sub.top());
        EXPECT_EQ(shown.pixelColor(2, y), expected) << "indent";
        EXPECT_EQ(shown.pixelColor(list->columnViewportPosition(1) + 2, y), expected) << "empty cell";
    }
    // An unselected criterion row: its colour in the indent too.
    const QRect criterion = list->visualItemRect(list->rowItem(sorgfalt + 1));
    EXPECT_EQ(shown.pixelColor(2, criterion.center().y()), QColor(250, 250, 230));
    EXPECT_EQ(shown.pixelColor(criterion.left() - 2, criterion.center().y()), QColor(250, 250, 230));
}

TEST_F(CriteriaListTest, TabIntoTheListShowsWhereTheFocusIs)
{
    // With no row chosen, and with a row chosen whose own colours the
    // list keeps free of any focus tint.
    for (const bool chosen : {false, true}) {
        SCOPED_TRACE(chosen ? "a row chosen" : "nothing chosen");
        list->clearSelection();
        if (chosen)
            list->setSelectedRow(rowOf("Sorgfalt"));
        QWidget* before = focusmark::reachedBefore(list);
        ASSERT_EQ(before, static_cast<QWidget*>(w->SexPopupMenu));
        before->setFocus(Qt::TabFocusReason);
        const QImage away = list->grab().toImage();
        QTest::keyClick(before, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), list);
        EXPECT_TRUE(focusmark::visiblyDifferent(away, list->grab().toImage(), list->viewport()->width()))
            << "no focus mark";
        QTest::keyClick(list, Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_EQ(focusmark::differingPixels(away, list->grab().toImage()), 0) << "the mark stays behind";
    }
}

TEST_F(CriteriaListTest, RowsHeadingsAndResultBarsHoldTheirTextInALargeListFont)
{
    list->setSelectedRow(rowOf("Sorgfalt"));  // a bold row
    for (const int size : {13, 18, 24}) {
        SCOPED_TRACE(size);
        app->prefs()->SetListFontSize(size);
        w->updateListFont();
        QFont bold = list->font();
        bold.setBold(true);
        const int line = std::max(QFontMetrics(list->font()).height(), QFontMetrics(bold).height());
        ASSERT_GT(list->rowCount(), 5);
        for (int row = 0; row < list->rowCount(); ++row)
            EXPECT_GE(list->visualItemRect(list->rowItem(row)).height(), line) << list->cellText(row).toStdString();
        EXPECT_EQ(list->header()->font().pixelSize(), size) << "the headings in the list font";
        EXPECT_GE(list->header()->height(), QFontMetrics(list->font()).height()) << "the headings";

        // The result bar, painted in the list's font as the list paints it,
        // draws nothing above or below its row (there it would be cut off).
        const QRect cell = list->visualRect(list->model()->index(0, 3));
        const auto result = list->cellAt(0, 3);
        ASSERT_TRUE(std::dynamic_pointer_cast<RatingResultCell>(result));
        QImage image(cell.width(), 3 * cell.height(), QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter p(&image);
            p.setFont(list->font());
            p.translate(0, cell.height());
            result->cellPaint(p, cell.width(), cell.height(), -1);
        }
        int outside = 0;
        for (int y = 0; y < image.height(); ++y)
            if (y < cell.height() || y >= 2 * cell.height())
                for (int x = 0; x < image.width(); ++x)
                    outside += image.pixelColor(x, y) != QColor(Qt::white);
        EXPECT_EQ(outside, 0) << "labels cut off";
    }
}

TEST_F(CriteriaListTest, ResultBarLabelsSitAtBaseline13WhereTheyFit)
{
    // The labels' baseline read from the painted result bar: below the
    // lowest row of "ubf", which has no descender.
    struct Case {
        int size;
        int baseline;  // 0: the least that keeps the labels whole in the row
    };
    const Case cases[] = {{11, 13}, {13, 13}, {18, 0}, {24, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        app->prefs()->SetListFontSize(c.size);
        w->updateListFont();
        const QRect cell = list->visualRect(list->model()->index(0, 3));
        const auto result = list->cellAt(0, 3);
        ASSERT_TRUE(std::dynamic_pointer_cast<RatingResultCell>(result));
        QImage image(cell.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter p(&image);
            p.setFont(list->font());
            result->cellPaint(p, cell.width(), cell.height(), -1);
        }
        const int s = std::dynamic_pointer_cast<RatingResultCell>(result)->pSegmentWidth;
        const auto dark = [&](int x, int y) {
            const QColor colour = image.pixelColor(x, y);
            return colour.red() < 110 && colour.green() < 110 && colour.blue() < 110;
        };
        int top = image.height();
        int bottom = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (dark(x, y)) {
                    top = std::min(top, y);
                    if (x < 3 + s)  // "ubf"
                        bottom = std::max(bottom, y);
                }
        ASSERT_GE(bottom, 0) << "no label painted";
        const int baseline = bottom + 1;
        if (c.baseline > 0) {
            EXPECT_EQ(baseline, c.baseline);
        } else {
            EXPECT_GT(baseline, 13);
            EXPECT_LE(top, 1) << "lower than the font needs";
        }
    }
}

TEST_F(CriteriaListTest, AnOpenWindowTakesAListFontSavedLater)
{
    HeadRatingWindow* second = newPupil();
    ASSERT_TRUE(second);
    for (const int size : {24, 13}) {
        SCOPED_TRACE(size);
        app->prefs()->SetListFontSize(size);
        appwindows::updatePupilWindowsListFont();  // as the preferences dialog does when it saves
        EXPECT_EQ(list->font().pixelSize(), size);
        EXPECT_EQ(second->KatListBox->font().pixelSize(), size);
        EXPECT_GE(list->visualItemRect(list->rowItem(0)).height(), QFontMetrics(list->font()).height());
    }
}

QImage paintCell(CustomListboxCell& cell, int width = 129, int height = 18)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    cell.cellPaint(p, width, height, 0);
    return image;
}

TEST(RatingCellPainting, SegmentsUpToTheRatingAreGreen)
{
    // Width 129: segments of (129 - 9) / 6 = 20 pixels from x = 3.
    for (int rating : {0, 2, 5}) {
        SCOPED_TRACE(rating);
        RatingCell cell(rating, "A", "B", "1", nullptr, nullptr);
        const QImage image = paintCell(cell);
        EXPECT_EQ(cell.pSegmentWidth, 20);
        EXPECT_EQ(image.pixelColor(3 + 10, 5), QColor(204, 204, 204));  // the clearing segment
        for (int k = 1; k <= 5; ++k)
            EXPECT_EQ(image.pixelColor(3 + k * 20 + 2, 5), k <= rating ? QColor(0, 255, 0) : QColor(223, 255, 223))
                << k;
        EXPECT_EQ(image.pixelColor(3 + 20, 9), QColor(136, 136, 136));  // outline of segment 1
    }
}

TEST(RatingCellPainting, ClicksBeforePaintingAndClamping)
{
    RatingCell cell(0, "A", "B", "1", nullptr, nullptr);
    cell.cellClick(5, 1);  // never painted: x - 3
    EXPECT_EQ(cell.getRating(), 2);
    cell.cellClick(40, 1);
    EXPECT_EQ(cell.getRating(), 5);
    cell.setRating(-1);
    EXPECT_EQ(cell.getRating(), 0);
    paintCell(cell);
    cell.cellClick(3 + 2 * 20 + 1, 0);
    EXPECT_EQ(cell.getRating(), 2);
    EXPECT_EQ(cell.compareValue(), 2);
}

TEST(RatingCellPainting, ResultBarFill)
{
    // Width 109: segments of 25, the bar 100 wide from x = 3.
    for (double value : {0.0, 1.5, 4.0}) {
        SCOPED_TRACE(value);
        RatingResultCell cell(value, 4, "A", "", nullptr);
        const QImage image = paintCell(cell, 109, 18);
        const int fill = int(int(value * 100 / 4) * 25 * 4 / 100);
        EXPECT_EQ(cell.pSegmentWidth, 25);
        if (fill > 0) {
            EXPECT_EQ(image.pixelColor(3 + fill - 3, 4), QColor(0, 255, 0));
        }
        EXPECT_NE(image.pixelColor(3 + fill + 2, 4), QColor(0, 255, 0));
    }
    RatingResultCell cell(1, 4, "A", "", nullptr);
    EXPECT_TRUE(cell.cellClick(10, 10));
    EXPECT_EQ(cell.value, 1);
}

// The gradient covers its area and nothing beyond it: what it painted past
// an edge would stay on the neighbouring row when only its own is repainted.
TEST(SelectionGradient, ColoursWithinTheAreaAndAZeroHeight)
{
    KopfnotenListBox list(nullptr, 5);
    QImage image(12, 12, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        list.gradient(p, QRect(1, 1, 10, 10));
    }
    // Inactive (the list's window is not active), light appearance.
    EXPECT_EQ(image.pixelColor(5, 1), QColor(145, 145, 145));  // the top line
    EXPECT_EQ(image.pixelColor(5, 6), QColor(144, 144, 144));
    EXPECT_EQ(image.pixelColor(5, 10), QColor(125, 125, 125));  // the last row
    EXPECT_EQ(image.pixelColor(10, 5), QColor(149, 149, 149));  // the last column
    for (const QPoint outside : {QPoint(5, 0), QPoint(5, 11), QPoint(0, 5), QPoint(11, 5)})
        EXPECT_EQ(image.pixelColor(outside), QColor(Qt::white)) << outside.x() << "," << outside.y();
    QImage flat(10, 2, QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter p(&flat);
    list.gradient(p, QRect(0, 0, 10, 0));  // no division by zero, nothing to cover
    EXPECT_EQ(flat.pixelColor(5, 0), QColor(Qt::white));
}

}  // namespace
