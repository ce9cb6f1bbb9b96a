// The tab panel, bevel button, pop-up menu, text field, text area and
// up-down arrows.
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

#include "BevelButton.h"
#include "PopupMenu.h"
#include "TabPanel.h"
#include "TextField.h"
#include "UiKit.h"
#include "UpDownArrows.h"

namespace {

// The panel keeps each control's rectangle in its own content coordinates and shows a control only
// while its tab is current. The anchor numbers below follow from the resizes: the content shrinks
// from 710x466 to 550x340, by 160 and 126, so the panel, locked on all sides, goes from 702x379 to
// 542x253.
TEST(TabPanel, ShowsATabsControlsOnlyWhileItIsSelectedAndPlacesThemInContentCoordinates)
{
    QWidget content;
    content.resize(710, 466);
    auto* anchors = new ui::Anchors(&content);
    auto* panel = new ui::TabPanel(&content);
    // This geometry, 702x379, is the size the controls' rectangles below are laid out against.
    panel->setGeometry(4, 50, 702, 379);
    anchors->lock(panel, ui::Anchors::All);
    for (const char* caption : {"Satzliste", "Nummerneingabe", "Nummernliste"})
        panel->addTab(caption);
    auto* first = new QWidget;
    auto* stretch = new QWidget;
    auto* hidden = new QWidget;
    auto* second = new QWidget;
    panel->addControl(first, 0, QRect(13, 86, 150, 81), ui::Anchors::Left | ui::Anchors::Top);
    panel->addControl(stretch, 0, QRect(13, 166, 685, 200), ui::Anchors::All);
    // The trailing false keeps this control hidden even while tab 0 is current, as the loop
    // checks.
    panel->addControl(hidden, 0, QRect(13, 112, 54, 18), 0, false);
    panel->addControl(second, 1, QRect(12, 127, 686, 298), ui::Anchors::Right | ui::Anchors::Bottom);
    content.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&content));

    EXPECT_EQ(first->parentWidget(), panel);
    EXPECT_EQ(panel->contentRect(first), QRect(13, 86, 150, 81));
    EXPECT_EQ(first->mapTo(&content, QPoint(0, 0)), QPoint(13, 86));
    QSignalSpy changes(panel, &ui::TabPanel::currentChanged);
    // The panel starts on tab 0, so the first setCurrentIndex(0) changes nothing; only 1, 2 and
    // the final 0 count, which gives the three signals expected below.
    for (int tab : {0, 1, 2, 0}) {
        SCOPED_TRACE(tab);
        panel->setCurrentIndex(tab);
        EXPECT_EQ(first->isVisible(), tab == 0);
        EXPECT_EQ(second->isVisible(), tab == 1);
        EXPECT_FALSE(hidden->isVisible());
    }
    EXPECT_EQ(changes.count(), 3);
    EXPECT_EQ(panel->tabOf(second), 1);

    content.resize(550, 340);
    EXPECT_EQ(panel->size(), QSize(542, 253));
    EXPECT_EQ(panel->contentRect(first), QRect(13, 86, 150, 81));
    // Anchored on all sides, this control shrinks with the panel: width 685-160=525, height
    // 200-126=74.
    EXPECT_EQ(panel->contentRect(stretch), QRect(13, 166, 525, 74));
    // Anchored right and bottom, it keeps its size and moves by the shrink: x 12-160=-148, y
    // 127-126=1.
    EXPECT_EQ(panel->contentRect(second), QRect(-148, 1, 686, 298));

    // A control moved by code keeps its new distances.
    panel->place(stretch, QRect(13, 170, 525, 60));
    // The content widens by 100, and only in width. The control placed by code at width 525 grows
    // to 625, so place() records new distances to the edges instead of the earlier ones.
    content.resize(650, 340);
    EXPECT_EQ(panel->contentRect(stretch), QRect(13, 170, 625, 60));

    // A control added after the panel was resized goes where its anchors put
    // it, as if it had been there from the start.
    auto* late = new QWidget;
    // The rectangle is given as for the panel's first size, 702x379. At the current 642x253 the
    // all-sides anchors give 686-60=626 by 298-126=172, and growing back to 710x466 restores
    // 686x298.
    panel->addControl(late, 0, QRect(12, 127, 686, 298), ui::Anchors::All);
    EXPECT_EQ(panel->contentRect(late), QRect(12, 127, 626, 172));
    EXPECT_TRUE(late->isVisible());
    content.resize(710, 466);
    EXPECT_EQ(panel->contentRect(late), QRect(12, 127, 686, 298));
}

// A toggle flips its checked state on each click. A menu button opens its menu on press and
// reports the chosen row's text instead of a click.
TEST(BevelButton, TogglesAndHandsTheChosenMenuRowsTextToTheHandler)
{
    ui::BevelButton toggle;
    toggle.setToggle(true);
    toggle.resize(24, 24);
    toggle.show();
    QTest::mouseClick(&toggle, Qt::LeftButton);
    EXPECT_TRUE(toggle.isChecked());
    QTest::mouseClick(&toggle, Qt::LeftButton);
    EXPECT_FALSE(toggle.isChecked());

    ui::BevelButton actions;
    actions.setHasMenu(true);
    actions.setBackground(QColor(210, 210, 210));
    actions.resize(40, 28);
    actions.show();
    // The separator takes a row index of its own, so this row is index 2, as menuRowText(2) and
    // actions().at(2) show.
    actions.addMenuRow("Satzliste bearbeiten");
    actions.addMenuSeparator();
    actions.addMenuRow("Drucken & Sichern");
    actions.setMenuRowChecked(0, true);
    EXPECT_TRUE(actions.isMenuRowChecked(0));
    EXPECT_EQ(actions.menuRowText(2), "Drucken & Sichern");
    QSignalSpy chosen(&actions, &ui::BevelButton::menuRowChosen);
    QSignalSpy clicked(&actions, &ui::BevelButton::clicked);
    // A press alone opens the menu. The test goes on while it is open, which it could not do if
    // the menu blocked.
    QTest::mousePress(&actions, Qt::LeftButton);
    EXPECT_TRUE(actions.popupMenu()->isVisible()) << "a press opens the menu without blocking";
    actions.popupMenu()->actions().at(2)->trigger();
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toString(), "Drucken & Sichern");
    actions.popupMenu()->hide();
    // Hiding the menu leaves the button up, and choosing a row never emitted clicked.
    EXPECT_FALSE(actions.isDown());
    EXPECT_EQ(clicked.count(), 0);
    actions.removeAllMenuRows();
    EXPECT_EQ(actions.menuRowCount(), 0);
}

// One PopupMenu case: its label for the trace, the action, how often changed is expected to fire,
// and the row expected to be chosen afterwards.
struct PopupCase {
    const char* what;
    std::function<void(ui::PopupMenu&)> action;
    int fires;
    int selectedAfter;
};

TEST(PopupMenu, ChangeFiresForEveryChoiceButNotForAddingOrRemovingRows)
{
    // Each case starts from rows m, w, d, e with row 1 chosen quietly. Choosing by code fires even
    // when it picks the chosen row again, while adding or removing rows never fires. Removing row
    // 1 leaves index 1 chosen, which now names what was row 2.
    const PopupCase cases[] = {
        {"the first row is added to an empty menu",
         [](ui::PopupMenu& p) {
             p.removeAllRows();
             p.addRow("1");
         },
         0, -1},
        {"more rows are added", [](ui::PopupMenu& p) { p.addRows({"x", "y"}); }, 0, 1},
        {"code chooses a row", [](ui::PopupMenu& p) { p.setSelectedRow(3); }, 1, 3},
        {"code chooses the chosen row", [](ui::PopupMenu& p) { p.setSelectedRow(1); }, 1, 1},
        {"the user chooses another row", [](ui::PopupMenu& p) { QTest::keyClick(&p, Qt::Key_Down); }, 1, 2},
        {"the rows are removed", [](ui::PopupMenu& p) { p.removeAllRows(); }, 0, -1},
        {"the chosen row is removed", [](ui::PopupMenu& p) { p.removeRow(1); }, 0, 1},
    };
    for (const PopupCase& c : cases) {
        SCOPED_TRACE(c.what);
        ui::PopupMenu popup;
        popup.addRows({"m", "w", "d", "e"});
        {
            // The blocker keeps this set-up choice out of the spy created afterwards.
            QSignalBlocker quiet(&popup);
            popup.setSelectedRow(1);
        }
        popup.show();
        popup.setFocus();
        QSignalSpy changes(&popup, &ui::PopupMenu::changed);
        c.action(popup);
        EXPECT_EQ(changes.count(), c.fires);
        EXPECT_EQ(popup.selectedRow(), c.selectedAfter);
    }
}

// The typed limit of 3 cuts keys and pastes: after the field is cleared and "1" typed, pasting
// "789" adds only "78". Text set by code keeps its full length and fires textChanged once. Further
// typing is refused while the text is over the limit, but deleting is allowed.
TEST(TextField, TheTypedLimitNeverCutsTextSetByCode)
{
    ui::TextField field;
    field.setMaxTypedLength(3);
    field.show();
    field.setFocus();
    QTest::keyClicks(&field, "12345");
    EXPECT_EQ(field.text(), "123");
    QApplication::clipboard()->setText("789");
    field.selectAll();
    QTest::keyClick(&field, Qt::Key_Backspace);
    QTest::keyClicks(&field, "1");
    QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field.text(), "178") << "a paste takes only what fits";

    QSignalSpy changes(&field, &QLineEdit::textChanged);
    field.setText("123456");
    EXPECT_EQ(field.text(), "123456");
    EXPECT_EQ(changes.count(), 1) << "text set by code runs the change handling";
    QTest::keyClicks(&field, "7");
    EXPECT_EQ(field.text(), "123456");
    QTest::keyClick(&field, Qt::Key_Backspace);
    EXPECT_EQ(field.text(), "12345") << "shortening a long text is allowed";

    QStringList hooked;
    // The hook sees each key first. Returning true for Backspace consumes it, so the text stays
    // "12345" and the hook ran once.
    field.setKeyHook([&](QKeyEvent* e) {
        hooked << e->text();
        return e->key() == Qt::Key_Backspace;
    });
    QTest::keyClick(&field, Qt::Key_Backspace);
    EXPECT_EQ(field.text(), "12345");
    EXPECT_EQ(hooked.size(), 1);
}

// Tab leaves the area and moves focus to the next field, with no tab character added to the text,
// and focusLost fires once.
TEST(TextArea, TabMovesTheFocusOnAndFocusLossIsReported)
{
    QWidget window;
    auto* area = new ui::TextArea(&window);
    auto* next = new ui::TextField(&window);
    next->move(0, 120);
    window.show();
    // The window must be active for setFocus and the Tab focus move to take effect.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    area->setFocus();
    QSignalSpy lost(area, &ui::TextArea::focusLost);
    QTest::keyClicks(area, "Satz");
    QTest::keyClick(area, Qt::Key_Tab);
    EXPECT_EQ(area->text(), "Satz");
    EXPECT_TRUE(next->hasFocus());
    EXPECT_EQ(lost.count(), 1);
}

TEST(UpDownArrows, ReportPressesOfEitherArrowAndTakeNoFocus)
{
    ui::UpDownArrows arrows;
    arrows.resize(13, 23);
    arrows.show();
    QSignalSpy up(&arrows, &ui::UpDownArrows::up);
    QSignalSpy down(&arrows, &ui::UpDownArrows::down);
    // With the 13x23 widget, y=4 lies in the upper arrow and y=19 in the lower, so one up and two
    // downs are expected.
    QTest::mouseClick(&arrows, Qt::LeftButton, {}, QPoint(6, 4));
    QTest::mouseClick(&arrows, Qt::LeftButton, {}, QPoint(6, 19));
    QTest::mouseClick(&arrows, Qt::LeftButton, {}, QPoint(6, 19));
    EXPECT_EQ(up.count(), 1);
    EXPECT_EQ(down.count(), 2);
    EXPECT_EQ(arrows.focusPolicy(), Qt::NoFocus);
}

}  // namespace
