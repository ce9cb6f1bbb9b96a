// The layout of the tab "Satzliste" from the list font's row height.
#include <gtest/gtest.h>

#include "CatBrowserLayout.h"

namespace {

// One row of the table: a label for the failure trace, the geometry the layout starts from, and
// the five values it must yield.
struct LayoutCase {
    const char* what;
    CatBrowserGeometry now;
    CatBrowserLayout expected;
};

// In every case the collect box ends at 421 (371 + 50, 321 + 100, 293 + 128), the browser height
// is 5 rows plus 2 (r 16 gives 82) and the list starts at 86 + that height − 1 (167). Apart from
// the held list, it ends 5 above the collect box (167 + 199 = 371 − 5).
TEST(CatBrowserLayout, examples)
{
    // Browser lists at top 86; the collect box's bottom edge at 421.
    const LayoutCase cases[] = {
        {"r 16, button up", {16, 86, 371, 50, false}, {82, 371, 50, 167, 199}},
        {"r 16, button down", {16, 86, 371, 50, true}, {82, 321, 100, 167, 149}},
        {"r 16, button up again", {16, 86, 321, 100, false}, {82, 371, 50, 167, 199}},
        {"r 22: two rows need more than 50", {22, 86, 371, 50, false}, {112, 369, 52, 197, 167}},
        {"r 22, button down changes nothing", {22, 86, 369, 52, true}, {112, 369, 52, 197, 167}},
        {"r 21: 50 is exactly two rows and 8", {21, 86, 371, 50, true}, {107, 371, 50, 192, 174}},
        {"r 20: the button doubles the box", {20, 86, 371, 50, true}, {102, 321, 100, 187, 129}},
        {"font shrinks back from r 22", {16, 86, 369, 52, false}, {82, 371, 50, 167, 199}},
        {"huge font in a small window: list held at 0", {60, 86, 371, 50, false}, {302, 293, 128, 387, 0}},
    };
    // Each field is checked on its own, so a failure names both the field and the traced case.
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.what);
        const CatBrowserLayout got = layoutCatBrowser(c.now);
        EXPECT_EQ(got.browserHeight, c.expected.browserHeight);
        EXPECT_EQ(got.collectTop, c.expected.collectTop);
        EXPECT_EQ(got.collectHeight, c.expected.collectHeight);
        EXPECT_EQ(got.listTop, c.expected.listTop);
        EXPECT_EQ(got.listHeight, c.expected.listHeight);
    }
}

}  // namespace
