// The list box: when its change handler fires, folders, editing, check
// boxes, cell objects, background painting, columns and the key hook.
#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

#include "ListBox.h"

namespace {

using ui::ListBox;

// Centre of a row's rectangle in viewport coordinates, the point clicks and moves are sent to.
QPoint rowCenter(ListBox& list, int row)
{
    return list.visualItemRect(list.rowItem(row)).center();
}

void click(ListBox& list, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Item views take mouse events on their viewport, so clicks go there and not to the list
    // itself.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers, rowCenter(list, row));
}

// Each test starts with five rows shown and exposed, so row rectangles are valid for clicks.
class ListBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        list.resize(300, 200);
        list.addRows({"null", "eins", "zwei", "drei", "vier"});
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    }
    ListBox list;
};

// One case of the change-firing table. keepSelection sets whether a click on empty space keeps the
// selection. fires and selectedAfter are the expected count of changed and the row chosen
// afterwards.
struct ChangeCase {
    const char* what;
    bool keepSelection;
    int selectedBefore;  // set quietly before the action
    std::function<void(ListBox&)> action;
    int fires;
    int selectedAfter;
};

TEST_F(ListBoxTest, ChangeFiresExactlyWhenTheSelectionIsMade)
{
    // A user choice fires only when the row differs, but code fires for any setSelectedRow call
    // that names a row, even the same one. Clearing fires only if something was chosen. Removing,
    // adding or inserting rows never fires; they only shift the index, for example inserting at 0
    // moves row 2 to 3. Only the left button chooses.
    const ChangeCase cases[] = {
        {"user clicks a row", false, -1, [](ListBox& l) { click(l, 2); }, 1, 2},
        {"user clicks another row", false, 1, [](ListBox& l) { click(l, 3); }, 1, 3},
        {"user clicks the selected row", false, 2, [](ListBox& l) { click(l, 2); }, 0, 2},
        {"user moves down with the arrow key",
         false, 1, [](ListBox& l) { QTest::keyClick(&l, Qt::Key_Down); }, 1, 2},
        {"code selects a row", false, -1, [](ListBox& l) { l.setSelectedRow(3); }, 1, 3},
        {"code selects the selected row again", false, 3, [](ListBox& l) { l.setSelectedRow(3); }, 1, 3},
        {"code clears a selection", false, 2, [](ListBox& l) { l.setSelectedRow(-1); }, 1, -1},
        {"code clears an empty selection", false, -1, [](ListBox& l) { l.setSelectedRow(-1); }, 0, -1},
        {"the selected row is removed", false, 2, [](ListBox& l) { l.removeRow(2); }, 0, -1},
        {"a row above the selected one is removed", false, 2, [](ListBox& l) { l.removeRow(0); }, 0, 1},
        {"the list is emptied", false, 2, [](ListBox& l) { l.removeAllRows(); }, 0, -1},
        {"rows are added and changed", false, 2,
         [](ListBox& l) {
             l.addRow("fünf");
             l.addRows({"sechs", "sieben"});
             l.insertRow(0, {"minus eins"});
             l.setCellText(0, 0, "anders");
             l.setCellChecked(1, 0, true);
         },
         0, 3},
        {"user Ctrl+clicks the selected row", false, 2, [](ListBox& l) { click(l, 2, Qt::ControlModifier); }, 0, 2},
        {"user Ctrl+clicks another row", false, 2, [](ListBox& l) { click(l, 1, Qt::ControlModifier); }, 1, 1},
        {"user clicks below the rows", false, 2,
         [](ListBox& l) { QTest::mouseClick(l.viewport(), Qt::LeftButton, {}, QPoint(20, 190)); }, 1, -1},
        {"user clicks below the rows of a list that keeps its selection", true, 2,
         [](ListBox& l) { QTest::mouseClick(l.viewport(), Qt::LeftButton, {}, QPoint(20, 190)); }, 0, 2},
        {"code clears a list that keeps its selection", true, 2, [](ListBox& l) { l.setSelectedRow(-1); }, 1, -1},
        // Only the left button chooses.
        {"user right-clicks another row", false, 2,
         [](ListBox& l) { QTest::mouseClick(l.viewport(), Qt::RightButton, {}, rowCenter(l, 3)); }, 0, 2},
        {"user right-clicks a row of an empty selection", false, -1,
         [](ListBox& l) { QTest::mouseClick(l.viewport(), Qt::RightButton, {}, rowCenter(l, 3)); }, 0, -1},
        {"user right-clicks below the rows", false, 2,
         [](ListBox& l) { QTest::mouseClick(l.viewport(), Qt::RightButton, {}, QPoint(20, 190)); }, 0, 2},
        {"user middle-clicks another row", false, 2,
         [](ListBox& l) { QTest::mouseClick(l.viewport(), Qt::MiddleButton, {}, rowCenter(l, 1)); }, 0, 2},
        {"user moves over rows with the right button held", false, 2,
         [](ListBox& l) {
             QTest::mousePress(l.viewport(), Qt::RightButton, {}, rowCenter(l, 0));
             QTest::mouseMove(l.viewport(), rowCenter(l, 1));
             QTest::mouseMove(l.viewport(), rowCenter(l, 4));
             QTest::mouseRelease(l.viewport(), Qt::RightButton, {}, rowCenter(l, 4));
         },
         0, 2},
    };
    // Each case rebuilds the five rows so earlier removals or insertions don't carry over.
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.what);
        list.removeAllRows();
        list.addRows({"null", "eins", "zwei", "drei", "vier"});
        list.setKeepSelection(c.keepSelection);
        {
            QSignalBlocker quiet(&list);
            list.setSelectedRow(c.selectedBefore);
            // The current item is set as well so arrow keys move from the selected row; with -1,
            // rowItem yields the current item for no row.
            list.setCurrentItem(list.rowItem(c.selectedBefore));
        }
        list.setFocus();
        QSignalSpy changes(&list, &ListBox::changed);
        c.action(list);
        // Lets events posted by the action arrive before the signals are counted.
        QCoreApplication::processEvents();
        EXPECT_EQ(changes.count(), c.fires);
        EXPECT_EQ(list.selectedRow(), c.selectedAfter);
    }
}

// Right and middle double-clicks neither emit rowDoubleClicked nor select; a left one emits with
// the row index, here 1.
TEST_F(ListBoxTest, OnlyALeftDoubleClickIsADoubleClick)
{
    QSignalSpy doubleClicks(&list, &ListBox::rowDoubleClicked);
    for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton})
        QTest::mouseDClick(list.viewport(), button, {}, rowCenter(list, 1));
    EXPECT_EQ(doubleClicks.count(), 0);
    EXPECT_EQ(list.selectedRow(), -1);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, rowCenter(list, 1));
    ASSERT_EQ(doubleClicks.count(), 1);
    EXPECT_EQ(doubleClicks.at(0).at(0).toInt(), 1);
}

// Expanding a folder emits expandRow, and rows the handler adds become children at depth 1 right
// after the folder, before the next folder. Collapsing removes them and clears a selection inside
// them without firing changed.
TEST_F(ListBoxTest, FolderRowsBuildTheirChildrenWhenExpandedAndDropThemWhenCollapsed)
{
    list.removeAllRows();
    list.addFolder({"Arbeitsverhalten"});
    list.addFolder({"Sozialverhalten"});
    int built = 0;
    QObject::connect(&list, &ListBox::expandRow, [&](int row) {
        ++built;
        list.addRow("Kriterium A von " + list.cellText(row));
        list.addRow("Kriterium B von " + list.cellText(row));
    });
    QSignalSpy changes(&list, &ListBox::changed);
    list.setExpanded(0, true);
    EXPECT_EQ(list.rowCount(), 4);
    EXPECT_EQ(list.cellText(1), "Kriterium A von Arbeitsverhalten");
    EXPECT_EQ(list.rowDepth(1), 1);
    EXPECT_EQ(list.cellText(3), "Sozialverhalten");
    EXPECT_TRUE(list.isFolder(3));

    list.setSelectedRow(2);
    list.setExpanded(0, false);
    EXPECT_EQ(list.rowCount(), 2);
    EXPECT_EQ(list.selectedRow(), -1);
    EXPECT_EQ(changes.count(), 1) << "only the code's selection fired";

    // The handler runs again on each expansion (built becomes 2), and the row count of 4 shows the
    // earlier children are not kept alongside the new ones.
    list.setExpanded(0, true);
    EXPECT_EQ(built, 2);
    EXPECT_EQ(list.rowCount(), 4) << "children are built anew, not added twice";
}

// Editing runs in a QLineEdit on the viewport. Return commits and reports, in order, focus gained,
// text changed, action and focus lost. A cell excluded from an editable column opens no editor and
// reports nothing.
TEST_F(ListBoxTest, EditableCellsReportTheEditAndOthersDoNotOpen)
{
    list.setColumnEditable(0, true);
    list.setCellEditable(4, 0, false);
    QStringList events;
    QObject::connect(&list, &ListBox::cellGotFocus, [&](int r, int c) { events << QString("got %1,%2").arg(r).arg(c); });
    QObject::connect(&list, &ListBox::cellTextChanged, [&](int r, int) { events << QString("text %1").arg(r); });
    QObject::connect(&list, &ListBox::cellAction, [&](int r, int) { events << QString("action %1").arg(r); });
    QObject::connect(&list, &ListBox::cellLostFocus, [&](int r, int) { events << QString("lost %1").arg(r); });

    list.editCell(1, 0);
    auto* editor = list.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // End puts the caret after "eins", so typing "s" yields "einss".
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClicks(editor, "s");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(list.cellText(1), "einss");
    EXPECT_EQ(events, (QStringList{"got 1,0", "text 1", "action 1", "lost 1"}));

    events.clear();
    list.editCell(4, 0);
    EXPECT_TRUE(events.isEmpty());
    EXPECT_FALSE(list.isCellEditable(4, 0));
    EXPECT_TRUE(list.isCellEditable(3, 0));
}

// Checking by code is not a cell action, but a change of the item's check state, the path a check
// box click takes, is. A cell object gets the press before the list.
TEST_F(ListBoxTest, CheckBoxClicksAreCellActionsAndCellObjectsTakeClicksFirst)
{
    list.setCellCheckable(1, 0, true);
    QSignalSpy actions(&list, &ListBox::cellAction);
    QSignalSpy changes(&list, &ListBox::changed);
    list.setCellChecked(1, 0, true);
    EXPECT_EQ(actions.count(), 0) << "a check set by code is no action";
    list.rowItem(1)->setCheckState(0, Qt::Unchecked);  // as the check box click does
    EXPECT_EQ(actions.count(), 1);
    EXPECT_FALSE(list.isCellChecked(1, 0));

    struct Star : ui::ListCell {
        int presses = 0;
        bool painted = false;
        void paint(QPainter* p, const QStyleOptionViewItem& o) const override
        {
            p->fillRect(o.rect.adjusted(2, 2, -2, -2), Qt::blue);
            const_cast<Star*>(this)->painted = true;
        }
        // Returns true for every press, so the cell always takes the click and the row is not
        // selected.
        bool mousePress(QMouseEvent*, const QRect&) override { return ++presses > 0; }
    };
    auto star = std::make_shared<Star>();
    list.setCellObject(3, 0, star);
    list.viewport()->repaint();
    EXPECT_TRUE(star->painted);
    click(list, 3);
    EXPECT_EQ(star->presses, 1);
    EXPECT_EQ(list.selectedRow(), -1) << "the cell took the click";
    EXPECT_EQ(changes.count(), 0);
    click(list, 2);
    EXPECT_EQ(list.selectedRow(), 2);
}

// The painter is called for every row position in view, also empty ones below the five rows (6 and
// 7 here). Returning false lets the list paint its selection highlight on top.
TEST_F(ListBoxTest, BackgroundIsPaintedByPositionAndTheHighlightStaysUnlessHandled)
{
    QList<int> rowsPainted;
    list.setCellBackgroundPainter([&](QPainter& p, int row, int, const QRect& cell, bool) {
        rowsPainted << row;
        p.fillRect(cell, row % 2 == 0 ? QColor(250, 250, 230) : QColor(230, 250, 230));
        return false;
    });
    list.setSelectedRow(1);
    const QImage image = list.viewport()->grab().toImage();
    const int h = list.defaultRowHeight();
    EXPECT_TRUE(rowsPainted.contains(4));
    EXPECT_TRUE(rowsPainted.contains(6)) << "empty positions below the rows are painted too";
    // Row 6 is the centre of the seventh row position, 6*h + h/2. Even positions get the yellowish
    // colour, odd ones the green one.
    EXPECT_EQ(image.pixelColor(list.viewport()->width() - 3, 6 * h + h / 2), QColor(250, 250, 230));
    EXPECT_EQ(image.pixelColor(list.viewport()->width() - 3, 7 * h + h / 2), QColor(230, 250, 230));
    const QColor highlight = list.palette().color(QPalette::Active, QPalette::Highlight);
    const QColor selected = image.pixelColor(list.viewport()->width() - 3, rowCenter(list, 1).y());
    // The sum of red and blue differences stays below 12, which allows for small drawing
    // differences.
    EXPECT_LT(qAbs(selected.red() - highlight.red()) + qAbs(selected.blue() - highlight.blue()), 12)
        << "the list draws its highlight over an unhandled background";
}

// Column widths are percentages of the viewport width, and the last column takes whatever is left.
// At a width of 500, the first four give 100+260+75+30=465, so the last gets 35 rather than 30.
TEST_F(ListBoxTest, ColumnsRowHeightSortingAndKeyHook)
{
    ListBox grid(nullptr, 5);
    grid.setColumnWidths("20%,52%,15%,6%,6%");
    grid.setHeadings({"Kategorie", "Kriterium", "Stufe", "von", "bis"});
    grid.resize(500 + 2 * grid.frameWidth(), 200);
    grid.addRow(QStringList{"b", "x"});
    grid.addRow(QStringList{"a", "y"});
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    const int w = grid.viewport()->width();
    EXPECT_EQ(grid.columnWidth(0), w * 20 / 100);
    EXPECT_EQ(grid.columnWidth(1), w * 52 / 100);
    int sum = 0;
    for (int c = 0; c < 5; ++c)
        sum += grid.columnWidth(c);
    EXPECT_EQ(sum, w) << "the last column takes the rest: no horizontal scrolling";
    grid.resize(800, 200);
    EXPECT_EQ(grid.columnWidth(0), grid.viewport()->width() * 20 / 100);
    EXPECT_FALSE(grid.isHeaderHidden());
    EXPECT_EQ(grid.cellText(0), "b") << "no sorting unless asked";

    QFont big = list.font();
    big.setPixelSize(30);
    list.setFont(big);
    // The default row height follows the font: its line height plus 4 pixels.
    EXPECT_EQ(list.defaultRowHeight(), QFontMetrics(big).height() + 4);
    EXPECT_EQ(list.visualItemRect(list.rowItem(1)).height(), list.defaultRowHeight());

    list.setSelectedRow(1);
    // The hook consumes Down, so row 1 stays chosen, but passes Up on to the list, which moves to
    // row 0.
    list.setKeyHook([](QKeyEvent* e) { return e->key() == Qt::Key_Down; });
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(list.selectedRow(), 1) << "the hook took the key";
    QTest::keyClick(&list, Qt::Key_Up);
    EXPECT_EQ(list.selectedRow(), 0);
}

}  // namespace
