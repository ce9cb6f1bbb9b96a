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
#include <QtMath>

#include "AloneInProcess.h"
#include "BevelButton.h"
#include "CustomListbox.h"
#include "ExtendedEditField.h"
#include "TextField.h"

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

// The device pixels along each side of `image` that are not that side's
// colour (top, bottom, left, right), the `corner` pixels at each end of a
// side left out.
std::vector<int> offSides(const QImage& image, const std::vector<QColor>& colours, int corner = 1)
{
    std::vector<int> off(4, 0);
    for (int x = corner; x < image.width() - corner; ++x) {
        off[0] += image.pixel(x, 0) != colours[0].rgb();
        off[1] += image.pixel(x, image.height() - 1) != colours[1].rgb();
    }
    for (int y = corner; y < image.height() - corner; ++y) {
        off[2] += image.pixel(0, y) != colours[2].rgb();
        off[3] += image.pixel(image.width() - 1, y) != colours[3].rgb();
    }
    return off;
}

std::vector<int> offSides(const QImage& image, const QColor& colour)
{
    return offSides(image, std::vector<QColor>(4, colour));
}

// The colour of the middle of each side (top, bottom, left, right) of
// `widget` painted unscaled: what every scale is to show there.
std::vector<QColor> unscaledSides(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_RGB32);
    image.setDevicePixelRatio(1);
    image.fill(Qt::white);
    widget.render(&image);
    const int w = image.width();
    const int h = image.height();
    return {image.pixelColor(w / 2, 0), image.pixelColor(w / 2, h - 1), image.pixelColor(0, h / 2),
            image.pixelColor(w - 1, h / 2)};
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

// The frames the style draws around the lists of the category browser, the
// collect box and the number fields while they have no focus keep all four
// sides in the colours the style gives them unscaled.
TEST(ScaledDesktop, StyledFramesKeepAllFourSides)
{
    QWidget window;
    window.resize(400, 200);
    auto* list = new ui::ListBox(&window);
    list->addRow(QStringLiteral("Deutsch"));
    list->setGeometry(10, 10, 186, 81);
    auto* collectBox = new ui::TextArea(&window);
    collectBox->setText(QStringLiteral("Er arbeitet sorgfältig."));
    collectBox->setGeometry(10, 100, 331, 50);
    auto* numberField = new ExtendedEditField(&window);
    numberField->setText(QStringLiteral("14"));
    numberField->setGeometry(210, 10, 41, 23);
    auto* focusHolder = new ui::TextField(&window);
    focusHolder->setGeometry(210, 50, 41, 23);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::setActiveWindow(&window);
    focusHolder->setFocus();
    settle();
    ASSERT_TRUE(focusHolder->hasFocus());

    const qreal ratio = window.devicePixelRatioF();
    const struct {
        const char* frame;
        QWidget* widget;
        int corner;  // logical pixels of a rounded corner
    } cases[] = {{"category list", list, 1}, {"collect box", collectBox, 1}, {"number field", numberField, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        const std::vector<QColor> sides = unscaledSides(*c.widget);
        // A frame is there to be checked: its sides differ from the field.
        ASSERT_NE(sides[1], c.widget->palette().color(QPalette::Base));
        EXPECT_EQ(offSides(pixels(c.widget->grab()), sides, qCeil(c.corner * ratio)), std::vector<int>(4, 0))
            << "top, bottom, left, right";
    }
    EXPECT_TRUE(passesOnScaledDesktops());
}
