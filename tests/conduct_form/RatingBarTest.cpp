// The form's result bar as drawn: segment width, fill width by value, and
// values or counts that are no sensible bar.

#include <QImage>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

#include "EventCounter.h"
#include "FormControls.h"

namespace {

bool isFill(QRgb pixel) { return qAlpha(pixel) == 255 && qGreen(pixel) > 200 && qRed(pixel) < 80 && qBlue(pixel) < 80; }

struct Drawn {
    QImage image;
    int segmentWidth;
};

Drawn draw(QSize size, double value, qint64 max = 4)
{
    KNRatingBarCanvas bar;
    bar.resize(size);
    bar.pFontSize = 8;
    bar.setMax(max);
    bar.setValue(value);
    QImage image = bar.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    return {image, bar.segmentWidth()};
}

// The right end (exclusive) of the green fill on its middle line, counted
// from x 3 where the fill begins; 0 when nothing is green.
int fillWidth(const QImage& image, int fillHeight)
{
    const int y = 2 + fillHeight / 2;
    int last = -1;
    for (int x = 0; x < image.width(); ++x)
        if (isFill(image.pixel(x, y)))
            last = x;
    return last < 0 ? 0 : last + 1 - 3;
}

int greenPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += isFill(image.pixel(x, y));
    return count;
}

}  // namespace

TEST(RatingBar, FillWidthAndSegmentsOfTheFormsTwoBars)
{
    struct Case {
        QSize size;
        double value;
        int segment, fill;
    };
    const Case cases[] = {
        // Section bar 128 x 12: S 29, fill 3 high.
        {{128, 12}, 0, 29, 0},   {{128, 12}, 0.5, 29, 13},  {{128, 12}, 1, 29, 29},  {{128, 12}, 2, 29, 58},
        {{128, 12}, 2.5, 29, 71}, {{128, 12}, 3, 29, 87},   {{128, 12}, 4, 29, 116}, {{128, 12}, 5, 29, 116},
        // Main-category bar 212 x 16: S 50, fill 7 high.
        {{212, 16}, 1, 50, 50},  {{212, 16}, 2.5, 50, 124}, {{212, 16}, 3.75, 50, 186}, {{212, 16}, 4, 50, 200},
    };
    for (const Case& c : cases) {
        const Drawn bar = draw(c.size, c.value);
        EXPECT_EQ(bar.segmentWidth, c.segment) << c.value;
        // An outline may lie over the fill's last column.
        const int drawn = fillWidth(bar.image, c.size.height() - 9);
        EXPECT_LE(drawn, c.fill) << c.size.width() << " at " << c.value;
        EXPECT_GE(drawn, c.fill - 1) << c.size.width() << " at " << c.value;
    }
}

TEST(RatingBar, CountsAndValuesThatAreNoBarDrawNothingOrAreClamped)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        double value;
        qint64 max;
        int fill;  // -1: nothing at all is drawn
    };
    const Case cases[] = {
        {"no number", nan, 4, 0},
        {"infinite", inf, 4, 0},
        {"minus infinite", -inf, 4, 0},
        {"negative", -2, 4, 0},
        {"huge", 1e300, 4, 116},
        // A finite value too large to scale: full, as 1e306 is.
        {"percentage beyond double", std::numeric_limits<double>::max(), 4, 116},
        {"1e306", 1e306, 4, 116},
        {"1e307", 1e307, 4, 116},
        {"most negative", -std::numeric_limits<double>::max(), 4, 0},
        {"no segment", 2, 0, -1},
        {"negative count", 2, -3, -1},
        {"smallest count", 2, std::numeric_limits<qint64>::min(), -1},
        {"huge count", 2, std::numeric_limits<qint64>::max(), 0},
        {"count beyond int", 1e12, qint64(1) << 40, 0},
    };
    for (const Case& c : cases) {
        const Drawn bar = draw({128, 12}, c.value, c.max);
        if (c.fill < 0) {
            int painted = 0;
            for (int y = 0; y < bar.image.height(); ++y)
                for (int x = 0; x < bar.image.width(); ++x)
                    painted += qAlpha(bar.image.pixel(x, y)) != 0;
            EXPECT_EQ(painted, 0) << c.what;
        } else if (c.fill == 0) {
            EXPECT_EQ(greenPixels(bar.image), 0) << c.what;
        } else {
            EXPECT_GE(fillWidth(bar.image, 3), c.fill - 1) << c.what;
        }
    }
}

TEST(RatingBar, SetMaxShowsAtTheNextPaintAndSetValueRepaints)
{
    KNRatingBarCanvas bar;
    bar.resize(128, 12);
    EXPECT_EQ(bar.max(), 4);
    EXPECT_EQ(bar.pFontSize, 6);
    EXPECT_EQ(bar.value, 0);
    bar.setMax(5);
    bar.grab();
    EXPECT_EQ(bar.segmentWidth(), 23);
    bar.setMax(3);
    bar.grab();
    EXPECT_EQ(bar.segmentWidth(), 39);
    bar.setValue(7.5);
    EXPECT_EQ(bar.value, 7.5);

    // Shown: setValue paints again, setMax waits for the next paint.
    EventCounter paints(QEvent::Paint);
    bar.setValue(0);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    QTest::qWait(20);
    bar.installEventFilter(&paints);
    bar.setMax(4);
    QTest::qWait(20);
    EXPECT_EQ(paints.count, 0);
    bar.setValue(2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return paints.count > 0; }, 2000));
    const QImage shown = bar.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_GE(fillWidth(shown, 3), 57);  // half of four segments of 29
}
