// The result bar's geometry in the list cell and on the sheet, and its drawing.

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "RatingBar.h"

namespace {

using ratingbar::Style;

// Returns only the width of the fill that ratingbar::geometry computes, with four segments unless
// the caller asks for another count.
int fillWidth(Style style, QRect box, double value, int count = 4)
{
    return ratingbar::geometry(style, box, value, count).fill.width();
}

// Whole values fill exactly that many segments: 128 wide gives 29 per segment, so value 3 gives
// 87. Values above the count stop at the full 116 and negative values give 0. Box height does not
// change the width: 212 by 14 and 212 by 16 both give 200 at value 4.
TEST(RatingBar, SheetFillSteps)
{
    struct Case {
        QRect box;
        double value;
        int fill;
    };
    const Case cases[] = {
        {{0, 0, 128, 12}, 0, 0},     {{0, 0, 128, 12}, 0.5, 13},  {{0, 0, 128, 12}, 1, 29},
        {{0, 0, 128, 12}, 2, 58},    {{0, 0, 128, 12}, 2.5, 71},  {{0, 0, 128, 12}, 3, 87},
        {{0, 0, 128, 12}, 4, 116},   {{0, 0, 128, 12}, 5, 116},   {{0, 0, 212, 16}, 1, 50},
        {{0, 0, 212, 16}, 2.5, 124}, {{0, 0, 212, 16}, 3.75, 186}, {{0, 0, 212, 16}, 4, 200},
        {{0, 0, 128, 12}, -1, 0},    {{0, 0, 212, 14}, 4, 200},
    };
    // The streamed box width and value identify which case failed.
    for (const Case& c : cases)
        EXPECT_EQ(fillWidth(Style::Sheet, c.box, c.value), c.fill) << c.box.width() << " " << c.value;
}

TEST(RatingBar, SheetMeasures)
{
    const ratingbar::Geometry section = ratingbar::geometry(Style::Sheet, QRect(0, 0, 128, 12), 4, 4);
    // The expected segment widths follow (box width − 9) / count rounded down: (128 − 9) / 4 =
    // 29.75 gives 29, (212 − 9) / 4 gives 50, (128 − 9) / 5 gives 23.
    EXPECT_EQ(section.segmentWidth, 29);
    EXPECT_EQ(section.fill, QRect(3, 2, 116, 3));
    ASSERT_EQ(section.outlines.size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(section.outlines[i], QRect(3 + 29 * i, 1, 29, 5));
    // The outlines run from x 3 to 3 + 4 × 29 = 119, one pixel above and two pixels taller than
    // the fill.
    EXPECT_EQ(section.outlines.last().right() + 1, 119);
    ASSERT_EQ(section.labels.size(), 4);
    // Each label's right edge is box left + 9 + segmentWidth × (i + 1): 0 + 9 + 29 = 38, then 29
    // further per label.
    const int rights[] = {38, 67, 96, 125};
    const char* texts[] = {"ubf", "bfr", "gut", "sgt"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(section.labels[i].right, rights[i]);
        EXPECT_EQ(section.labels[i].baseline, 10);
        EXPECT_EQ(section.labels[i].text, texts[i]);
    }
    EXPECT_EQ(section.outlineColor, QColor(204, 204, 204));
    EXPECT_EQ(section.fillArc, 3);

    // Printed at an origin on the page: the category bar of the first column.
    const ratingbar::Geometry category = ratingbar::geometry(Style::Sheet, QRect(150, 35, 212, 14), 4, 4);
    EXPECT_EQ(category.segmentWidth, 50);
    // The same offsets from the box origin as on the 128 by 12 bar, but the taller box gives a
    // fill 5 high instead of 3.
    EXPECT_EQ(category.fill, QRect(153, 37, 200, 5));
    EXPECT_EQ(category.outlines[1], QRect(203, 36, 50, 7));
    EXPECT_EQ(category.labels[0].right, 150 + 9 + 50);
    EXPECT_EQ(category.labels[0].baseline, 45);

    // Other counts: five outlines and four labels; three of each; none at all.
    const ratingbar::Geometry five = ratingbar::geometry(Style::Sheet, QRect(0, 0, 128, 12), 1, 5);
    // Five outlines still get only four labels, while a count of three gets three, and a count of
    // zero yields no fill, outlines or labels at all.
    EXPECT_EQ(five.segmentWidth, 23);
    EXPECT_EQ(five.outlines.size(), 5);
    EXPECT_EQ(five.labels.size(), 4);
    EXPECT_EQ(ratingbar::geometry(Style::Sheet, QRect(0, 0, 128, 12), 1, 3).labels.size(), 3);
    const ratingbar::Geometry none = ratingbar::geometry(Style::Sheet, QRect(0, 0, 128, 12), 1, 0);
    EXPECT_TRUE(none.fill.isEmpty());
    EXPECT_TRUE(none.outlines.isEmpty());
    EXPECT_TRUE(none.labels.isEmpty());
}

TEST(RatingBar, ListCellMeasures)
{
    const QRect cell(0, 0, 109, 18);  // segment width (109 - 9) / 4 = 25
    // The list cell uses a 3-pixel inset on all sides, a darker outline and a rounder fill arc
    // than the sheet. Its label right edges follow the same 9 + segmentWidth × (i + 1) rule: 9 +
    // 25 × 3 = 75.
    const ratingbar::Geometry bar = ratingbar::geometry(Style::ListCell, cell, 1.5, 4);
    EXPECT_EQ(bar.segmentWidth, 25);
    EXPECT_EQ(bar.fill, QRect(3, 3, 37, 12));  // 37 % of four segments
    EXPECT_EQ(bar.outlines[2], QRect(53, 3, 25, 12));
    EXPECT_EQ(bar.labels[2].right, 75);
    EXPECT_EQ(bar.labels[2].baseline, 13);
    EXPECT_EQ(bar.outlineColor, QColor(136, 136, 136));
    EXPECT_EQ(bar.fillArc, 4);
    EXPECT_EQ(fillWidth(Style::ListCell, cell, 0), 0);
    EXPECT_EQ(fillWidth(Style::ListCell, cell, 2), 50);
    EXPECT_EQ(fillWidth(Style::ListCell, cell, 4), 100);
    // A value of 9 stops at the full four segments, 4 × 25 = 100.
    EXPECT_EQ(fillWidth(Style::ListCell, cell, 9), 100);
    // Too small to draw: nothing negative.
    const ratingbar::Geometry flat = ratingbar::geometry(Style::ListCell, QRect(0, 0, 5, 4), 3, 4);
    // A 5 by 4 cell leaves no room after the insets, so empty geometry is expected rather than
    // negative sizes.
    EXPECT_TRUE(flat.fill.isEmpty());
    EXPECT_TRUE(flat.outlines.isEmpty());
}

TEST(RatingBar, PaintsGreenUpToTheFill)
{
    QImage image(109, 18, QImage::Format_RGB32);
    for (double value : {0.0, 1.5, 4.0}) {
        SCOPED_TRACE(value);
        image.fill(Qt::white);
        QPainter p(&image);
        QFont font = p.font();
        // A fixed 8-pixel font keeps the label text the same size whatever the platform's default
        // font is.
        font.setPixelSize(8);
        p.setFont(font);
        ratingbar::paint(p, ratingbar::geometry(Style::ListCell, image.rect(), value, 4));
        // The painter is ended before any pixels are read back.
        p.end();
        // The geometry is computed again only to learn the fill width for the pixel probes.
        const int fill = ratingbar::geometry(Style::ListCell, image.rect(), value, 4).fill.width();
        // Inside the fill, between the label and the outline: green; beyond it: not.
        if (fill > 0) {
            // Probes three pixels left of the fill's right end, one row below the fill's top at y
            // 3.
            EXPECT_EQ(image.pixelColor(3 + fill - 3, 4), QColor(0, 255, 0));
        }
        // Two pixels past the fill's end must not be green. At value 0 this probes x 5.
        EXPECT_NE(image.pixelColor(3 + fill + 2, 4), QColor(0, 255, 0));
        // x 28 is the left edge of the second outline (3 + 25), at mid-height of the cell.
        EXPECT_EQ(image.pixelColor(3 + 25, 9), QColor(136, 136, 136));  // outline between segments 0 and 1
    }
}

}  // namespace
