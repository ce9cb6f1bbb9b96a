// The main window's controls, anchors, frame, target display, lock button
// and list font.
#include <QMap>
#include <QLabel>
#include <QPainter>
#include <QMenuBar>
#include <QTabBar>
#include <QTest>

#include "Menu.h"
#include "SentenceWindow.h"
#include "AppFixture.h"
#include "HandedOver.h"

namespace {

// Anchor bits combined in kDeclared. L and R together stretch a control's width, and R alone moves
// it. T and B work the same way vertically.
constexpr int L = 1, T = 2, R = 4, B = 8;

// One control's expected class name, tab, rectangle in the 710 x 466 content area and anchor bits,
// checked against the live window.
struct Declared {
    const char* name;
    const char* kind;  // class name
    int tab;           // -1: the window's top row or bottom row
    QRect rect;
    int anchors;
};

// The 40 controls as the layout declares them, in the order they are made.
const Declared kDeclared[] = {
    {"TabPanel1", "ui::TabPanel", -1, {4, 50, 702, 379}, L | T | R | B},
    {"SuperCatListBox", "ui::ListBox", 0, {13, 86, 150, 81}, L | T},
    {"StaticText5", "QLabel", 0, {13, 112, 54, 18}, 0},
    {"MainCatListBox", "ui::ListBox", 0, {162, 86, 186, 81}, T},
    {"SubCatListBox", "ui::ListBox", 0, {347, 86, 317, 81}, L | T | R},
    {"CatSectionPopupMenu", "ui::PopupMenu", 0, {418, 112, 53, 22}, 0},
    {"SubCatSectionListBox", "ui::ListBox", 0, {663, 86, 35, 81}, T | R},
    {"SentenceListBox", "ui::ListBox", 0, {13, 166, 685, 200}, L | T | R | B},
    {"StaticText2", "QLabel", 1, {15, 91, 87, 24}, 0},
    {"SentenceEditField", "ui::TextArea", 1, {12, 127, 686, 298}, L | T | R | B},
    {"CategoriesPopupMenu", "ui::PopupMenu", 0, {77, 111, 260, 22}, 0},
    {"NumListEditField", "ui::TextArea", 2, {13, 118, 680, 305}, L | T | R | B},
    {"StaticText6", "QLabel", 2, {15, 92, 678, 26}, L | R},
    {"OrientingListBox", "ui::ListBox", 3, {14, 92, 687, 291}, L | T | R | B},
    {"StaticText8", "QLabel", 3, {15, 389, 684, 38}, L | R | B},
    {"SentenceFromListField", "ui::TextArea", 0, {13, 371, 660, 50}, L | R | B},
    {"StaticText9", "QLabel", 4, {18, 89, 73, 16}, 0},
    {"StdCategoriesPopupMenu", "ui::PopupMenu", 4, {99, 86, 226, 22}, 0},
    {"StandardSentencesListBox", "ui::ListBox", 4, {18, 134, 678, 65}, L | T | R},
    {"StandardAppendicesListBox", "ui::ListBox", 4, {18, 225, 678, 52}, L | T | R},
    {"LittleArrows1", "ui::UpDownArrows", 1, {188, 92, 13, 23}, 0},
    {"StaticText10", "QLabel", 4, {18, 116, 168, 16}, 0},
    {"StaticText11", "QLabel", 4, {18, 207, 300, 16}, 0},
    {"CompleteStdSentenceEditField", "ui::TextArea", 4, {19, 288, 677, 135}, L | T | R | B},
    {"Label1", "QLabel", 1, {140, 92, 8, 20}, L | T},
    {"CatNoEditField", "ExtendedEditField", 1, {103, 91, 34, 24}, 0},
    {"SubNoEditField", "ExtendedEditField", 1, {151, 91, 34, 24}, 0},
    {"CollectButton", "ui::BevelButton", 0, {674, 372, 24, 24}, R | B},
    {"TrashcanButton", "ui::BevelButton", 0, {674, 397, 24, 24}, R | B},
    {"PrenameEditField", "ExtendedEditField", -1, {84, 18, 124, 24}, L},
    {"StaticText1", "QLabel", -1, {18, 20, 64, 18}, 0},
    {"SexPopupMenu", "ui::PopupMenu", -1, {313, 17, 57, 22}, 0},
    {"StaticText3", "QLabel", -1, {215, 20, 88, 18}, 0},
    {"StaticText4", "QLabel", -1, {381, 20, 55, 18}, 0},
    {"StaticText7", "QLabel", -1, {182, 438, 88, 16}, L | B},
    {"TargetProcNameField", "QLabel", -1, {278, 438, 367, 16}, L | R | B},
    {"ClassesPopupMenu", "ui::PopupMenu", -1, {441, 17, 47, 22}, 0},
    {"LockBevelButton", "ui::BevelButton", -1, {672, 433, 26, 26}, R | B},
    {"TransferNumListButton", "ui::BevelButton", -1, {14, 433, 173, 26}, L | B},
    {"ActionsButton", "ui::BevelButton", -1, {657, 16, 40, 28}, T | R},
};

// These three are expected to be hidden on every tab and at every size.
const QStringList kNeverShown = {"StaticText5", "CatSectionPopupMenu", "CategoriesPopupMenu"};
// Sized by the layout of "Satzliste" from the list font, not by anchors alone.
const QStringList kBrowserLists = {"SuperCatListBox", "MainCatListBox", "SubCatListBox", "SubCatSectionListBox"};
// Moved in a low window so that the hand-over field of "Standardisierte Form" keeps two lines.
const QStringList kStdFormGivingWay = {"StandardSentencesListBox", "StaticText11", "StandardAppendicesListBox",
                                       "CompleteStdSentenceEditField"};

// Where the anchors put a declared rectangle when the content area has
// grown by dw, dh.
QRect anchored(const QRect& r, int anchors, int dw, int dh)
{
    // Takes the declared rectangle and applies dw and dh. For example, CollectButton (674, 372)
    // with R|B at 550 x 340 gives dw = -160 and dh = -126, so it moves to (514, 246).
    QRect out = r;
    // L|R: SubCatListBox has width 317 and becomes 317 - 160 = 157 at the minimum size. qMax keeps
    // a shrinking width from going below 0. L alone, or no horizontal bit, leaves the rectangle in
    // place.
    if ((anchors & L) && (anchors & R))
        out.setWidth(qMax(0, r.width() + dw));
    else if (anchors & R)
        out.moveLeft(r.left() + dw);
    // The same rule applied vertically: T|B stretches, clamped at 0, and B alone moves the
    // rectangle down by dh.
    if ((anchors & T) && (anchors & B))
        out.setHeight(qMax(0, r.height() + dh));
    else if (anchors & B)
        out.moveTop(r.top() + dh);
    return out;
}

// A solid 16 x 16 image. lockPicture later tells the two lock pictures apart only by this colour.
QImage filled(Qt::GlobalColor color)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

class SentenceWindowTest : public AppFixture {
protected:
    SentenceWindowTest() : AppFixture({.menu = true}) {}
    void SetUp() override
    {
        AppFixture::SetUp();
        // The two lock pictures are red and green, so the icon a button shows can be identified by
        // sampling one pixel.
        fake->pictures->images["closeLock"] = filled(Qt::red);
        fake->pictures->images["openlock"] = filled(Qt::green);
        // Clipboard and script calls write to the same list, so the Ctrl+U test can check their
        // order.
        fake->clipboard->log = &log;
        fake->scripts->log = &log;
        app->setPrefs(std::make_unique<PreferencesClass>());
        SentenceWindow::registerClass();
    }
    SentenceWindow& shown()
    {
        // The window is a single instance. It is brought to front so visibility and focus checks
        // apply to a shown window.
        SentenceWindow& w = SentenceWindow::instance();
        bringToFront(&w);
        return w;
    }
    // Through the window, which makes a tab's controls on first use.
    static QWidget* control(SentenceWindow& w, const QString& name)
    {
        // Returns null unless the widget sits inside the content area and carries exactly the
        // requested name. A wrong or missing control then fails the ASSERT_NE in the first test.
        QWidget* c = w.controlNamed(name);
        return c && w.content()->isAncestorOf(c) && c->objectName() == name ? c : nullptr;
    }
    static void resizeContent(SentenceWindow& w, int width, int height)
    {
        // The menu bar's height is added so that the content area, not the whole window, gets the
        // requested size.
        w.resize(width, height + w.menuBar()->height());
        // Lets resize and layout events run before any rectangle is measured.
        QCoreApplication::processEvents();
    }
    // Which lock picture a button shows, told by its colour.
    static QString lockPicture(QAbstractButton* button)
    {
        // Samples pixel (2, 2) of an 8 x 8 rendering of the icon. Any colour other than red or
        // green reports "other".
        const QColor c = button->icon().pixmap(8, 8).toImage().pixelColor(2, 2);
        return c == Qt::red ? "closeLock" : c == Qt::green ? "openlock" : "other";
    }
    QStringList log;
};

TEST_F(SentenceWindowTest, AllFortyControlsExistWithTheirKindPlaceAndSize)
{
    SentenceWindow& w = shown();
    EXPECT_EQ(w.windowTitle(), "Quillmark - Satzbausteine");
    EXPECT_EQ(w.content()->size(), QSize(710, 466));
    QStringList order;
    for (const Declared& d : kDeclared)
        order << d.name;
    // ControlNames must list the controls in exactly the declared creation order.
    EXPECT_EQ(SentenceWindow::ControlNames(), order);

    // The browser lists are expected to be five rows plus 2 pixels high. With r = 16, that is 82.
    const int r = w.SubCatSectionListBox()->defaultRowHeight();
    for (const Declared& d : kDeclared) {
        SCOPED_TRACE(d.name);
        QWidget* c = control(w, d.name);
        ASSERT_NE(c, nullptr);
        EXPECT_STREQ(c->metaObject()->className(), d.kind);
        const QRect is = w.controlRect(c);
        if (kBrowserLists.contains(d.name)) {
            // Their height follows the list font from the Open event on.
            EXPECT_EQ(is, QRect(d.rect.topLeft(), QSize(d.rect.width(), r * 5 + 2)));
        } else if (QString(d.name) == "SentenceListBox") {
            EXPECT_EQ(is.left(), d.rect.left());
            EXPECT_EQ(is.width(), d.rect.width());
            // The sentence list starts on the last pixel row of the browser lists, 86 + 5r + 2 -
            // 1.
            EXPECT_EQ(is.top(), 86 + r * 5 + 2 - 1);
            // A gap of 5 pixels is left between the sentence list and the collect box.
            EXPECT_EQ(is.bottom() + 1, w.controlRect(w.SentenceFromListField()).top() - 5);
        } else if (QString(d.name) == "SentenceFromListField") {
            EXPECT_EQ(is.left(), d.rect.left());
            EXPECT_EQ(is.width(), d.rect.width());
            // The declared bottom is 371 + 50 - 1 = 420.
            EXPECT_EQ(is.bottom(), d.rect.bottom()) << "the collect box keeps its bottom edge";
        } else {
            EXPECT_EQ(is, d.rect);
        }
    }
    // Declared values the other handlers start from.
    EXPECT_EQ(w.TabPanel1()->currentIndex(), 0);
    EXPECT_EQ(w.TabPanel1()->tabBar()->tabText(4), "Standardisierte Form");
    EXPECT_EQ(w.SexPopupMenu()->text(), "m");
    // The class popup offers ten levels, which TargetLabelLockPictureAndStoredClassLevel relies on
    // when it clamps the stored class.
    EXPECT_EQ(w.ClassesPopupMenu()->rowCount(), 10);
    EXPECT_EQ(w.NumListEditField()->text(), " ");
    EXPECT_EQ(w.OrientingListBox()->headerItem()->text(4), "bis");
    EXPECT_EQ(w.TransferNumListButton()->text(), "Übernehmen");
    EXPECT_EQ(w.CollectButton()->toolTip(), "Text sammeln (\"Sammelbox\")");
    // On Linux desktops Alt+click moves the window: the tooltip names the
    // modifier that collects there.
    EXPECT_EQ(w.SentenceListBox()->toolTip(),
              "Gewünschten Satz anklicken.\nZusätzlich Strg-Taste gedrückt halten um diesen Satz dem "
              "Übernahme-Text anzufügen (\"Sammelbox\").");
    EXPECT_TRUE(w.CollectButton()->isCheckable());
    EXPECT_FALSE(w.CollectButton()->isChecked());
    EXPECT_TRUE(w.ActionsButton()->hasMenu());
    EXPECT_EQ(w.StaticText7()->font().pixelSize(), 9);
    EXPECT_TRUE(w.TargetProcNameField()->font().bold());
    EXPECT_EQ(w.pDefaultSentenceFromListHeight, 50);
    EXPECT_TRUE(w.pOrientingListBoxNeedsUpdate);
}

TEST_F(SentenceWindowTest, AnchorsAtTheMinimumSizeAndWhenLarger)
{
    SentenceWindow& w = shown();
    const int r = w.SubCatSectionListBox()->defaultRowHeight();
    // Minimum, larger, then back to declared, so the last round proves the layout returns exactly
    // to the declared rectangles.
    for (QSize size : {QSize(550, 340), QSize(1000, 700), QSize(710, 466)}) {
        SCOPED_TRACE(QString("%1 x %2").arg(size.width()).arg(size.height()).toStdString());
        resizeContent(w, size.width(), size.height());
        ASSERT_EQ(w.content()->size(), size);
        // Growth relative to the declared 710 x 466. Both values are negative at the minimum size.
        const int dw = size.width() - 710, dh = size.height() - 466;
        for (const Declared& d : kDeclared) {
            SCOPED_TRACE(d.name);
            const QRect is = w.controlRect(control(w, d.name));
            QRect expected = anchored(d.rect, d.anchors, dw, dh);
            if (kBrowserLists.contains(d.name)) {
                expected.setHeight(r * 5 + 2);
                // Wider than declared, the first three share the width
                // (290 pixels: 66, 82 and 142).
                if (size.width() == 1000 && d.name != kBrowserLists.last()) {
                    const QMap<QString, std::pair<int, int>> shared = {
                        {"SuperCatListBox", {13, 216}}, {"MainCatListBox", {228, 268}}, {"SubCatListBox", {495, 459}}};
                    expected.moveLeft(shared[d.name].first);
                    expected.setWidth(shared[d.name].second);
                }
            } else if (QString(d.name) == "SentenceListBox") {
                // Same top as in the first test, 86 + 5r + 2 - 1.
                expected.setTop(86 + r * 5 + 1);
                // The bottom is inclusive, so ending 6 above the box's top leaves the 5-pixel gap.
                expected.setBottom(w.controlRect(w.SentenceFromListField()).top() - 6);
            } else if (QString(d.name) == "SentenceFromListField") {
                // The collect box's top is taken as measured, because its height depends on the
                // font and the collect state. Its left edge, width and bottom are still checked.
                expected.setTop(is.top());
            } else if (kStdFormGivingWay.contains(d.name) && size == QSize(550, 340)) {
                // Placed so that the hand-over field keeps two lines.
                expected.setTop(is.top());
                expected.setHeight(is.height());
            }
            EXPECT_EQ(is, expected);
        }
    }
    // The figures at the minimum size, as a teacher sees them.
    resizeContent(w, 550, 340);
    // (702 - 160) x (379 - 126).
    EXPECT_EQ(w.controlRect(w.TabPanel1()).size(), QSize(542, 253));
    EXPECT_EQ(w.controlRect(w.SubCatListBox()).width(), 157);
    // 663 - 160: the R anchor only moves this list.
    EXPECT_EQ(w.controlRect(w.SubCatSectionListBox()).left(), 503);
    EXPECT_EQ(w.controlRect(w.CollectButton()).topLeft(), QPoint(514, 246));
    EXPECT_EQ(w.controlRect(w.CompleteStdSentenceEditField()).width(), 517);
    EXPECT_GE(w.controlRect(w.CompleteStdSentenceEditField()).height(),
              2 * QFontMetrics(w.CompleteStdSentenceEditField()->font()).lineSpacing());
    // (672 - 160, 433 - 126).
    EXPECT_EQ(w.controlRect(w.LockBevelButton()).topLeft(), QPoint(512, 307));
    // L|R|B: the width becomes 367 - 160 and the top 438 - 126.
    EXPECT_EQ(w.controlRect(w.TargetProcNameField()), QRect(278, 312, 207, 16));
    // T|R: it moves left by 160 and keeps its top at 16.
    EXPECT_EQ(w.controlRect(w.ActionsButton()).topLeft(), QPoint(497, 16));

    // No smaller than the minimum.
    resizeContent(w, 300, 200);
    // A request below the minimum is held at 550 x 340.
    EXPECT_EQ(w.content()->size(), QSize(550, 340));
}

TEST_F(SentenceWindowTest, EachTabShowsOnlyItsControlsAndTheHiddenThreeNeverShow)
{
    SentenceWindow& w = shown();
    for (QSize size : {QSize(710, 466), QSize(550, 340)}) {
        resizeContent(w, size.width(), size.height());
        // The sequence ends on tab 0 again, so leaving tab 4 must also hide its controls.
        for (int tab : {0, 1, 2, 3, 4, 0}) {
            w.TabPanel1()->setCurrentIndex(tab);
            for (const Declared& d : kDeclared) {
                SCOPED_TRACE(QString("tab %1, %2").arg(tab).arg(d.name).toStdString());
                // A control is visible only if it is not one of the hidden three and it sits
                // either in the top or bottom row or on the current tab.
                const bool expected = !kNeverShown.contains(d.name) && (d.tab == -1 || d.tab == tab);
                EXPECT_EQ(control(w, d.name)->isVisible(), expected);
            }
        }
    }
}

TEST_F(SentenceWindowTest, FocusMovesInTheDeclaredOrderAndNeverIntoTheFlatButtons)
{
    SentenceWindow& w = shown();
    // The expected list ends back at PrenameEditField, so the focus order must wrap around.
    w.PrenameEditField()->setFocus();
    const QList<QWidget*> expected = {w.SexPopupMenu(),
                                      w.ClassesPopupMenu(),
                                      w.TabPanel1()->tabBar(),
                                      w.SuperCatListBox(),
                                      w.MainCatListBox(),
                                      w.SubCatListBox(),
                                      w.SubCatSectionListBox(),
                                      w.SentenceListBox(),
                                      w.SentenceFromListField(),
                                      w.CollectButton(),
                                      w.TrashcanButton(),
                                      w.PrenameEditField()};
    for (QWidget* next : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString() << " expected, got "
                                                     << QApplication::focusWidget()->objectName().toStdString();
    }
    // These four buttons must never take focus, so Tab skips them.
    for (QWidget* never : {static_cast<QWidget*>(w.LockBevelButton()), static_cast<QWidget*>(w.ActionsButton()),
                           static_cast<QWidget*>(w.TransferNumListButton()), static_cast<QWidget*>(w.LittleArrows1())})
        EXPECT_EQ(never->focusPolicy(), Qt::NoFocus) << never->objectName().toStdString();
}

TEST_F(SentenceWindowTest, ClosingHidesAndOpeningShowsTheSameWindowWithItsState)
{
    SentenceWindow& w = shown();
    w.PrenameEditField()->setText("Jürgen");
    w.SexPopupMenu()->setSelectedRow(1);
    w.SentenceFromListField()->setText("Er arbeitet gut mit.");
    w.TabPanel1()->setCurrentIndex(3);
    w.pOrientingListBoxNeedsUpdate = false;  // the Open event would set it again

    // Closing through the menu only hides the window: quits stays empty.
    Menu::instance().item("kFileMenuClose")->trigger();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(quits.empty());
    // Reopening must return the same instance, not build a new one.
    EXPECT_TRUE(app->_kFileMenuFormulierungshilfenoeffnen_Action(1));
    EXPECT_EQ(&SentenceWindow::instance(), &w);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.PrenameEditField()->text(), "Jürgen");
    // Row 1 of the sex popup shows "w".
    EXPECT_EQ(w.SexPopupMenu()->text(), "w");
    EXPECT_EQ(w.SentenceFromListField()->text(), "Er arbeitet gut mit.");
    EXPECT_EQ(w.TabPanel1()->currentIndex(), 3);
    EXPECT_FALSE(w.pOrientingListBoxNeedsUpdate) << "nothing was opened or loaded again";

    // Quitting closes it, shown or hidden, without a question.
    w.hide();
    // With true, the window does not object to closing even though fields hold text.
    EXPECT_FALSE(w.Event_CancelClose(true));
    EXPECT_FALSE(app->_FileQuit_Action());
    // One quit with code 0, and no dialog was shown.
    EXPECT_EQ(quits, std::vector<int>({0}));
    EXPECT_TRUE(fake->dialogs->log.isEmpty());
}

TEST_F(SentenceWindowTest, CtrlUTransfersTheActiveTabsText)
{
    // With a target stored, the transfer goes to "Writer".
    app->prefs()->SetTargetProcessCreator("ttxt");
    app->prefs()->SetTargetProcessname("Writer");
    SentenceWindow& w = shown();
    w.SentenceFromListField()->setText("Sie liest gern.");
    // Updating the menu is what enables the transfer item, since the collect box now holds text.
    Menu::instance().update();
    EXPECT_TRUE(w.TransferMenuItem()->isEnabled());
    QTest::keyClick(&w, Qt::Key_U, Qt::ControlModifier);
    // The clipboard receives the handed-over text first, and only then is the paste script sent to
    // Writer.
    EXPECT_EQ(log, (QStringList{"clipboard " + handedOver("Sie liest gern."), "script setSelectionWithPaste Writer"}));
}

TEST_F(SentenceWindowTest, TheListFontReachesExactlyTheSevenListControlsAndRelaysTheTab)
{
    // The font size is set before the window is first shown, so it arrives through opening the
    // window.
    app->prefs()->SetListFontSize(20);
    SentenceWindow& w = shown();
    const QStringList seven = {"SentenceListBox", "SentenceFromListField", "SuperCatListBox", "MainCatListBox",
                               "SubCatListBox", "SubCatSectionListBox", "OrientingListBox"};
    QStringList withListFont;
    // Collected in kDeclared order, which differs from the order of seven.
    for (const Declared& d : kDeclared)
        if (control(w, d.name)->font().pixelSize() == 20)
            withListFont << d.name;
    EXPECT_EQ(withListFont, (QStringList{"SuperCatListBox", "MainCatListBox", "SubCatListBox",
                                         "SubCatSectionListBox", "SentenceListBox", "OrientingListBox",
                                         "SentenceFromListField"}));
    // 13 pixels shows that the standard-form controls do not take the list font.
    EXPECT_EQ(w.StandardSentencesListBox()->font().pixelSize(), 13);
    EXPECT_EQ(w.CompleteStdSentenceEditField()->font().pixelSize(), 13);

    struct Case {
        qint64 size;
        bool collect;
        int pixels;
    };
    // A size of 0 or less is the standard 13 pixels; a large font makes the
    // collect box two rows high.
    for (Case c : {Case{13, false, 13}, Case{13, true, 13}, Case{0, false, 13}, Case{-4, false, 13},
                   Case{40, false, 40}, Case{40, true, 40}}) {
        SCOPED_TRACE(QString("size %1, collect %2").arg(c.size).arg(c.collect).toStdString());
        w.CollectButton()->setChecked(c.collect);
        w.SetListFont("System", c.size);
        for (const QString& name : seven)
            EXPECT_EQ(control(w, name)->font().pixelSize(), c.pixels) << name.toStdString();
        const int r = w.SubCatSectionListBox()->defaultRowHeight();
        // The browser lists' stored height is five rows plus 2 pixels, as in the first test.
        EXPECT_EQ(w.pDefaultHeightBrowserLists, r * 5 + 2);
        const QRect box = w.controlRect(w.SentenceFromListField());
        // A large font makes the window higher; the box keeps its bottom edge.
        EXPECT_EQ(box.bottom(), w.content()->height() - 46);
        if (c.pixels == 13) {
            EXPECT_EQ(w.content()->height(), 466);
        }
        const int normal = c.collect ? 100 : 50;
        // For example, a row height of 30 gives 68, which is above 50, so the box is 68 in both
        // collect states. Otherwise it is 100 with collect checked and 50 without.
        EXPECT_EQ(box.height(), r * 2 + 8 > 50 ? r * 2 + 8 : normal);
        const QRect list = w.controlRect(w.SentenceListBox());
        EXPECT_EQ(list.top(), 86 + r * 5 + 1);
        // The list fills the space down to 5 pixels above the box and never goes below 0.
        EXPECT_EQ(list.height(), std::max(0, box.top() - list.top() - 5));
    }
    // Collect is unchecked again, since it was changed by the cases above.
    w.CollectButton()->setChecked(false);
}

TEST_F(SentenceWindowTest, LargeFontsInASmallWindowNeverGiveNegativeHeights)
{
    SentenceWindow& w = shown();
    resizeContent(w, 550, 340);
    // Fonts far larger than the minimum window allows, in both collect states.
    for (qint64 size : {60, 120}) {
        for (bool collect : {false, true}) {
            w.CollectButton()->setChecked(collect);
            w.SetListFont("System", size);
            const QRect list = w.controlRect(w.SentenceListBox());
            const QRect box = w.controlRect(w.SentenceFromListField());
            EXPECT_GE(list.height(), 0);
            EXPECT_GE(box.height(), 0);
            // The window grew as high as the font needs; the box keeps its bottom edge.
            EXPECT_GT(w.content()->height(), 340);
            EXPECT_EQ(box.bottom(), w.content()->height() - 46);
        }
    }
}

TEST_F(SentenceWindowTest, TargetLabelLockPictureAndStoredClassLevel)
{
    struct Case {
        bool locked;
        int lastClass;
        const char* picture;
        const char* classShown;
    };
    // A stored class below 1 is shown as "1" and 15 is shown as "10", keeping it within the
    // popup's ten rows.
    for (Case c : {Case{true, 7, "closeLock", "7"}, Case{false, 0, "openlock", "1"}, Case{true, 15, "closeLock", "10"},
                   Case{false, -3, "openlock", "1"}}) {
        SCOPED_TRACE(c.lastClass);
        app->prefs()->SetLinkLocked(c.locked);
        app->prefs()->SetLastClass(c.lastClass);
        SentenceWindow& w = shown();
        EXPECT_EQ(lockPicture(w.LockBevelButton()), c.picture);
        EXPECT_EQ(w.ClassesPopupMenu()->text(), c.classShown);
        EXPECT_TRUE(w.TargetProcNameField()->text().isEmpty()) << "no target stored: the layout's \" -\" is gone";
        // The window is deleted, so the next round's shown() gets a window that reads the new
        // preferences.
        w.deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    app->prefs()->SetLinkLocked(false);
    app->prefs()->SetTargetProcessname("Writer");
    SentenceWindow& w = shown();
    EXPECT_EQ(w.TargetProcNameField()->text(), "Writer");
    // Two clicks bring lock and picture back to where they were.
    QTest::mouseClick(w.LockBevelButton(), Qt::LeftButton);
    EXPECT_TRUE(app->prefs()->GetLinkLocked());
    EXPECT_EQ(lockPicture(w.LockBevelButton()), "closeLock");
    QTest::mouseClick(w.LockBevelButton(), Qt::LeftButton);
    EXPECT_FALSE(app->prefs()->GetLinkLocked());
    EXPECT_EQ(lockPicture(w.LockBevelButton()), "openlock");

    // The busy text replaces the name, and ShowTargetProcessName restores the stored name.
    w.ShowBusyGettingTargetName();
    EXPECT_EQ(w.TargetProcNameField()->text(), "Zielanwendung wird gesucht....");
    w.ShowTargetProcessName();
    EXPECT_EQ(w.TargetProcNameField()->text(), "Writer");
}

TEST_F(SentenceWindowTest, NumberFieldsRefuseTypingBeyondTheirLength)
{
    SentenceWindow& w = shown();
    // Tab 1 holds the two number fields, which must be visible to receive typed keys.
    w.TabPanel1()->setCurrentIndex(1);
    QTest::keyClicks(w.CatNoEditField(), "1234");
    QTest::keyClicks(w.SubNoEditField(), "123");
    // The category field keeps three characters and the sub field two. Further keystrokes are
    // refused.
    EXPECT_EQ(w.CatNoEditField()->text(), "123");
    EXPECT_EQ(w.SubNoEditField()->text(), "12");
}

}  // namespace
