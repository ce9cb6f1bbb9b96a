#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

#include "UiKit.h"

namespace {

// The frame of a window whose content is at `content` with margins `frame`.
QRect outer(const QRect& content, const QMargins& frame)
{
    return content.marginsAdded(frame);
}

TEST(WindowPlacement, WholeFrameLiesWithinTheAreaShrinkingNoFurtherThanTheMinimum)
{
    struct Case {
        const char* what;
        QRect area;
        QMargins frame;
        QRect wanted;
        QSize minimum;
        QRect expected;
    };
    // A 2560 x 1440 screen with a menu bar of 25 pixels at the top, as
    // screens are set out for many teachers.
    const QRect wide(0, 25, 2560, 1415);
    const QMargins frame(1, 28, 1, 1);
    const Case cases[] = {
        {"fits where it is wanted", wide, frame, QRect(100, 200, 605, 401), QSize(600, 392),
         QRect(100, 200, 605, 401)},
        {"cascaded past the bottom edge: moved up until the lower border is on the screen", wide, frame,
         QRect(300, 1053, 605, 401), QSize(600, 392), QRect(300, 1038, 605, 401)},
        {"past the right edge", wide, frame, QRect(2200, 300, 605, 401), QSize(600, 392),
         QRect(1954, 300, 605, 401)},
        {"above the top: the title bar comes down below the menu bar", wide, frame, QRect(-40, 10, 605, 401),
         QSize(600, 392), QRect(1, 25 + 28, 605, 401)},
        {"taller than the area: as tall as it allows", QRect(0, 0, 1024, 420), frame, QRect(50, 50, 605, 401),
         QSize(600, 300), QRect(50, 28, 605, 391)},
        {"not even its minimum fits: title bar and left edge stay on the area", QRect(0, 0, 500, 300), frame,
         QRect(50, 50, 605, 401), QSize(600, 392), QRect(1, 28, 600, 392)},
        {"an area that does not start at the origin (a second screen)", QRect(-1280, 0, 1280, 800), frame,
         QRect(-200, 600, 605, 401), QSize(600, 392), QRect(-606, 398, 605, 401)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QRect placed = ui::fitWithin(c.area, c.frame, c.wanted, c.minimum);
        EXPECT_EQ(placed, c.expected);
        const QRect inner = c.area.marginsRemoved(c.frame);
        if (c.minimum.width() <= inner.width() && c.minimum.height() <= inner.height()) {
            EXPECT_TRUE(c.area.contains(outer(placed, c.frame)));
        }
    }
}

// Real windows on the offscreen screen: a new window cascades from a window
// in the lower right corner, yet opens wholly on the screen, and a window
// taller than the screen is made as tall as the screen allows.
TEST(WindowPlacement, NewWindowsOpenWhollyOnTheScreen)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->availableGeometry();

    auto front = std::make_unique<QWidget>();
    front->resize(605, 400);
    front->move(area.right() - 640, area.bottom() - 420);
    front->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(front.get()));

    for (const QSize size : {QSize(605, 400), QSize(605, area.height() + 200)}) {
        SCOPED_TRACE(size.height());
        auto window = std::make_unique<QWidget>();
        window->setMinimumSize(200, 150);
        window->resize(size);
        ui::placeNewWindow(window.get(), front.get());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        EXPECT_TRUE(area.contains(window->frameGeometry())) << window->frameGeometry().x() << ","
                                                            << window->frameGeometry().y() << " "
                                                            << window->frameGeometry().width() << "x"
                                                            << window->frameGeometry().height();
        // Below and right of the window it cascades from, as far as the
        // screen allows.
        EXPECT_GT(window->geometry().top(), area.top());
        EXPECT_GE(window->geometry().left(), front->geometry().left());

        // Placed once: a window moved by the teacher stays where it was put.
        window->hide();
        window->move(area.topLeft() + QPoint(5, 5));
        const QRect before = window->geometry();
        ui::placeNewWindow(window.get(), front.get());
        EXPECT_EQ(window->geometry(), before);
    }
}

}  // namespace
