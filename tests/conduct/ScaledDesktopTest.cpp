// On a desktop scaled by a fraction (1.25, 1.5) the lists and frames show
// what they show unscaled: a selection leaves nothing behind on the rows it
// left, and frames and focus rings keep all four sides. Each case runs here
// (unscaled) and again in a process of its own on each scaled desktop, the
// scale being fixed when a program starts.

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include "AloneInProcess.h"
#include "BevelButton.h"
#include "CustomListbox.h"

namespace {

// Runs the current test again on each scaled desktop; true when it passed
// there too (always true in those processes themselves).
bool passesOnScaledDesktops()
{
    if (alone::inOwnProcess())
        return true;
    bool passed = true;
    for (const char* scale : {"1.25", "1.5"}) {
        SCOPED_TRACE(scale);
        const auto result = alone::passesInOwnProcess({{"QT_SCALE_FACTOR", QString::fromLatin1(scale)}});
        EXPECT_TRUE(result);
        passed = passed && bool(result);
    }
    return passed;
}

QImage pixels(const QPixmap& pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_RGB32);
}

// The device pixels along each side of `image` that are not `colour`
// (the corners left out), by side.
std::vector<int> offSides(const QImage& image, const QColor& colour)
{
    std::vector<int> off(4, 0);
    const QRgb want = colour.rgb();
    for (int x = 1; x < image.width() - 1; ++x) {
        off[0] += image.pixel(x, 0) != want;
        off[1] += image.pixel(x, image.height() - 1) != want;
    }
    for (int y = 1; y < image.height() - 1; ++y) {
        off[2] += image.pixel(0, y) != want;
        off[3] += image.pixel(image.width() - 1, y) != want;
    }
    return off;
}

void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

}  // namespace

// What the screen holds after the selection moved from the first row to the
// third is what a fresh painting of the list shows.
TEST(ScaledDesktop, ASelectionLeavesNoLineOnTheRowsItLeft)
{
    CustomCellListbox list(nullptr, 2);
    for (int row = 0; row < 6; ++row)
        list.addRow(QStringList{QStringLiteral("Zeile %1").arg(row), QString::number(row)});
    list.resize(220, 160);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    list.setSelectedRow(0);
    settle();
    list.clearSelection();
    list.setSelectedRow(2);
    settle();
    ASSERT_EQ(list.selectedRows(), QList<int>{2});
    const QImage onScreen = pixels(list.screen()->grabWindow(list.winId(), 0, 0, list.width(), list.height()));
    const QImage fresh = pixels(list.grab());
    ASSERT_FALSE(onScreen.isNull());
    const QRect rows = list.visualItemRect(list.rowItem(0)).united(list.visualItemRect(list.rowItem(3)));
    // The first four rows, in device pixels of the list (the viewport sits
    // inside its frame); the platform may hand back only the window's size
    // in device pixels from the top left.
    const qreal ratio = list.devicePixelRatioF();
    const QRect area =
        QRectF(QPointF(rows.topLeft() + list.viewport()->pos()) * ratio, QSizeF(rows.size()) * ratio)
            .toRect()
            .intersected(onScreen.rect());
    ASSERT_GT(area.height(), 3 * rows.height() * ratio / 4);
    int differing = 0;
    for (int y = area.top(); y < area.bottom(); ++y)
        for (int x = area.left(); x < area.right(); ++x)
            differing += onScreen.pixel(x, y) != fresh.pixel(x, y);
    EXPECT_EQ(differing, 0);
    EXPECT_TRUE(passesOnScaledDesktops());
}

// A focused list's ring (its border and the line inside it) and a coloured
// bevel button's frame have all four sides, each a device pixel or more.
TEST(ScaledDesktop, FramesAndFocusRingsKeepAllFourSides)
{
    ui::ListBox list;
    list.addRow(QStringLiteral("Deutsch"));
    list.resize(150, 90);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    QApplication::setActiveWindow(&list);
    list.setFocus();
    settle();
    ASSERT_TRUE(list.hasFocus());
    const QColor highlight = list.palette().color(QPalette::Highlight);

    ui::BevelButton button;
    button.setBackground(QColor(250, 250, 200));
    button.resize(61, 23);

    const struct {
        const char* frame;
        QImage image;
        QColor colour;
    } cases[] = {
        {"list border", pixels(list.grab()), highlight},
        {"list inner ring", pixels(list.viewport()->grab()), highlight},
        {"bevel button", pixels(button.grab()), button.palette().color(QPalette::Mid)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        EXPECT_EQ(offSides(c.image, c.colour), std::vector<int>(4, 0)) << "top, bottom, left, right";
    }
    EXPECT_TRUE(passesOnScaledDesktops());
}
