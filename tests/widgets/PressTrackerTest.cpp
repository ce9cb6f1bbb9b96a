// The transfer button's press: click, long press, release outside, and the
// window going away meanwhile, scripted through the fake clock and mouse.
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "FakeServices.h"
#include "PressTracker.h"
#include "TextDrag.h"
#include "HandedOver.h"

namespace {

// The fake input state, clock and drag service let each test script the press step by step. The
// button covers the local rectangle 0..79 by 0..29. textAsked counts calls to the text provider,
// so tests can prove the text is read only when a drag starts.
struct PressFixture : ::testing::Test {
    fakes::InputState input;
    fakes::Clock clock;
    fakes::Drags drags;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QPushButton* button = new QPushButton(QStringLiteral("Übernehmen"), window.get());
    ui::PressTracker* tracker = nullptr;
    int clicks = 0;
    int textAsked = 0;

    void SetUp() override
    {
        button->setGeometry(10, 10, 80, 30);
        tracker = new ui::PressTracker(button, input, clock, drags, [this] {
            ++textAsked;
            return QStringLiteral("Jonas' Heft ist sauber – „gut“.");
        });
        QObject::connect(tracker, &ui::PressTracker::clicked, [this] { ++clicks; });
        window->show();
    }
    void press()
    {
        // The fake mouse state is set before the event, so the tracker sees the button held while
        // handling the press. releaseAt clears it in the same order.
        input.mouse = true;
        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(40, 15));
    }
    void releaseAt(QPoint where)
    {
        input.mouse = false;
        QTest::mouseRelease(button, Qt::LeftButton, {}, where);
    }
};

TEST_F(PressFixture, releaseBeforeTheHoldTimeIsExactlyOneClick)
{
    // There are three hold times, all below kHoldTime: instant, just past the blink-off point, and
    // one step short of the drag.
    for (int heldFor : {0, ui::PressTracker::kBlinkOff + 5, ui::PressTracker::kHoldTime - 1}) {
        SCOPED_TRACE(heldFor);
        clicks = 0;
        press();
        EXPECT_TRUE(button->isDown());
        clock.advance(heldFor);
        releaseAt(QPoint(40, 15));
        EXPECT_FALSE(button->isDown());
        // Running the clock well past every wait proves no leftover timer adds a click or starts a
        // drag later.
        clock.advance(1000);  // the press's waits run out without effect
        EXPECT_EQ(clicks, 1);
        EXPECT_TRUE(drags.drags.empty());
        EXPECT_EQ(textAsked, 0);
    }
}

TEST_F(PressFixture, theButtonBlinksOnceWhileHeld)
{
    press();
    // Both blink points are measured from the press: the button shows as up at kBlinkOff and as
    // down again at kBlinkOn.
    clock.advance(ui::PressTracker::kBlinkOff);
    EXPECT_FALSE(button->isDown());
    clock.advance(ui::PressTracker::kBlinkOn - ui::PressTracker::kBlinkOff);
    EXPECT_TRUE(button->isDown());
}

TEST_F(PressFixture, heldThroughTheTimeOutDragsTheTextAndNeverClicks)
{
    press();
    clock.advance(ui::PressTracker::kHoldTime);
    ASSERT_EQ(drags.drags.size(), 1u);
    const auto& drag = drags.drags.front();
    EXPECT_EQ(drag.source, button);
    // The dragged text is the provider's text after handedOver, and its UTF-8 bytes decode back to
    // the same string.
    EXPECT_EQ(drag.text, handedOver(QStringLiteral("Jonas' Heft ist sauber – „gut“.")));
    EXPECT_EQ(QString::fromUtf8(drag.utf8), drag.text);
    EXPECT_TRUE(drag.formats.contains("text/plain"));
    EXPECT_FALSE(button->isDown());
    // The release that ends the drag lands anywhere, inside included.
    for (QPoint where : {QPoint(40, 15), QPoint(-20, -5), QPoint(200, 15)})
        releaseAt(where);
    clock.advance(1000);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(drags.drags.size(), 1u);
    EXPECT_EQ(textAsked, 1);
}

TEST_F(PressFixture, releaseOutsideTheButtonNeverClicks)
{
    // Each point lies just beyond one edge of the 80 x 30 local rectangle: left, top, right and
    // bottom in turn.
    for (QPoint where : {QPoint(-3, 15), QPoint(40, -3), QPoint(81, 15), QPoint(40, 31)}) {
        press();
        releaseAt(where);
        clock.advance(1000);
    }
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(drags.drags.empty());
}

TEST_F(PressFixture, mouseLetGoUnseenEndsThePressWithoutClickOrDrag)
{
    press();
    // The mouse is up without a release event reaching the button, so the tracker must end the
    // press when the hold time runs out instead of dragging.
    input.mouse = false;  // released where the button could not see it
    clock.advance(ui::PressTracker::kHoldTime);
    EXPECT_TRUE(drags.drags.empty());
    EXPECT_FALSE(button->isDown());
    releaseAt(QPoint(40, 15));
    EXPECT_EQ(clicks, 0);
}

TEST_F(PressFixture, aDoubleClickIsTwoClicks)
{
    // As the window system delivers it: press, release, press and double-click, release.
    press();
    releaseAt(QPoint(40, 15));
    press();
    // The double-click event must neither add a third click nor leave the button down.
    QTest::mouseDClick(button, Qt::LeftButton, {}, QPoint(40, 15));
    releaseAt(QPoint(40, 15));
    clock.advance(1000);
    EXPECT_EQ(clicks, 2);
    EXPECT_TRUE(drags.drags.empty());
}

TEST_F(PressFixture, theWindowGoingAwayMeanwhileStopsEverything)
{
    press();
    // Destroying the window deletes the button, and the pending waits must then neither drag nor
    // click.
    window.reset();
    clock.advance(1000);
    EXPECT_TRUE(drags.drags.empty());
    EXPECT_EQ(clicks, 0);
}

TEST_F(PressFixture, theWindowClosedDuringTheDragIsLeftAlone)
{
    // The window is closed from inside the drag. The test requires only that the one drag is
    // recorded and nothing touches the destroyed window afterwards.
    drags.onDrag = [this] { window.reset(); };
    press();
    clock.advance(ui::PressTracker::kHoldTime);
    EXPECT_EQ(drags.drags.size(), 1u);
    EXPECT_FALSE(window);
}

TEST_F(PressFixture, hidingTheButtonEndsThePress)
{
    press();
    window->hide();
    clock.advance(1000);
    EXPECT_TRUE(drags.drags.empty());
    window->show();
    // A release after showing the window again belongs to no press and must not click.
    releaseAt(QPoint(40, 15));
    EXPECT_EQ(clicks, 0);
}

TEST(TextDrag, carriesUnicodeAsPlainTextAndUtf8)
{
    // In the form of every hand-over: one blank after it.
    std::unique_ptr<QMimeData> data(ui::newDragText(QStringLiteral("Zoë übt Ĳ – 😀")));
    // The emoji lies outside the Basic Multilingual Plane, so it checks both surrogate pairs in
    // the QString and four-byte sequences in UTF-8.
    EXPECT_EQ(data->text(), QStringLiteral("Zoë übt Ĳ – 😀 "));
    EXPECT_EQ(data->data("text/plain;charset=utf-8"), QStringLiteral("Zoë übt Ĳ – 😀 ").toUtf8());
}

}  // namespace
