// The tab page frame drawn in short runs: the same pixels as the style's own
// drawing, and no painting threads started for it.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>

#include "TabPanel.h"

namespace {

QImage drawn(const ui::TabPanel& panel, const QStyleOptionTabWidgetFrame& frame, const QSize& size, bool ours)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(201, 183, 160));
    QPainter painter(&image);
    // A window's repaint is clipped to a region with its controls cut out:
    // under it a picture is drawn a run per rectangle in each row.
    QRegion clip(image.rect());
    for (int x = 30; x < image.width(); x += 90)
        clip -= QRect(x, 40, 50, 400);
    painter.setClipRegion(clip);
    if (ours)
        ui::TabPanel::drawFrame(painter, frame, &panel);
    else
        panel.style()->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &painter, &panel);
    return image;
}

QStyleOptionTabWidgetFrame frameOf(const ui::TabPanel& panel, const QRect& rect)
{
    QStyleOptionTabWidgetFrame frame;
    frame.initFrom(&panel);
    frame.rect = rect;
    frame.shape = QTabBar::RoundedNorth;
    frame.tabBarSize = QSize(120, 22);
    frame.tabBarRect = QRect(0, 0, 120, 22);
    frame.lineWidth = panel.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &panel);
    return frame;
}

int threadsOfThisProcess()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

}  // namespace

TEST(TabPanelFrame, LooksAsTheStyleDrawsItAtEveryHeight)
{
    ui::TabPanel panel;
    // Small frames drawn directly, frames of a band and a part, and frames
    // drawn in several strips of rows (one of them ends in a short one).
    const QRect rects[] = {{0, 20, 200, 12}, {0, 20, 12, 300},  {0, 20, 21, 21},   {3, 18, 37, 140},
                           {0, 20, 300, 140}, {0, 20, 300, 141}, {0, 20, 500, 333}, {5, 21, 612, 640}};
    for (const QRect& rect : rects) {
        const QSize size(rect.right() + 4, rect.bottom() + 4);
        const QStyleOptionTabWidgetFrame frame = frameOf(panel, rect);
        EXPECT_EQ(drawn(panel, frame, size, true), drawn(panel, frame, size, false))
            << rect.width() << " x " << rect.height() << " at " << rect.x() << ", " << rect.y();
    }
}

TEST(TabPanelFrame, ATallFrameStartsNoPaintingThreads)
{
    ui::TabPanel panel;
    const QStyleOptionTabWidgetFrame frame = frameOf(panel, QRect(0, 20, 600, 560));
    const int before = threadsOfThisProcess();
    drawn(panel, frame, QSize(610, 600), true);
    EXPECT_EQ(threadsOfThisProcess(), before);
    // The style's own drawing of the same frame would start them (what the
    // short runs avoid; if this fails, the style draws its frame otherwise).
    drawn(panel, frame, QSize(610, 600), false);
    EXPECT_GT(threadsOfThisProcess(), before);
}
