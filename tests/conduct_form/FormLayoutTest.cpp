// The conduct-grade form's layout as data: what is made, in which order,
// where, and how the cells of one criterion row line up.

#include <QSet>
#include <gtest/gtest.h>
#include <map>
#include <set>

#include "FormLayout.h"
#include "KopfnotenFormular.h"

using namespace knform;

namespace {

// Returns the standard layout by reference; the tests below only read it.
const FormLayout& layout() { return standardFormLayout(); }

// Finds a sheet by name and index with a linear scan. Single controls are keyed with kNoIndex, so
// a lookup of an array's name without an index misses.
const ControlSheet& sheet(const QString& name, qint64 index = kNoIndex)
{
    for (const ControlSheet& s : layout())
        if (s.name == name && s.index == index)
            return s;
    // On a miss the test is marked failed but keeps running, and gets a default-made sheet held in
    // a static so the returned reference stays valid.
    ADD_FAILURE() << "no sheet " << controlKey(name, index).toStdString();
    static const ControlSheet none;
    return none;
}

QRect frameRect(const QString& frame) { return sheet(frame).rect; }

}  // namespace

TEST(FormLayout, MakesFourHundredThirtyEightControlsByKind)
{
    // The counts per kind: labels 38 = 6 heads in each of 6 sections plus the two header texts;
    // form texts 60 = 10 per section; label elements 326 = 54 weight cells, 270 rating cells and
    // the two main titles; bars 8 = one per section plus two in the header.
    std::map<ControlKind, int> byKind;
    for (const ControlSheet& s : layout())
        ++byKind[s.kind];
    // 38 + 6 + 60 + 326 + 8 = 438, so every sheet is one of the five kinds counted.
    EXPECT_EQ(layout().size(), 438u);
    EXPECT_EQ(byKind[ControlKind::Label], 38);
    EXPECT_EQ(byKind[ControlKind::Frame], 6);
    EXPECT_EQ(byKind[ControlKind::FormTextElement], 60);
    EXPECT_EQ(byKind[ControlKind::LabelElement], 326);
    EXPECT_EQ(byKind[ControlKind::BarElement], 8);
}

TEST(FormLayout, NamesAndIndicesAreUniqueAndArraysHaveNoGaps)
{
    std::set<std::pair<QString, qint64>> keys;
    std::map<QString, std::vector<qint64>> arrays;
    std::set<QString> singles;
    for (const ControlSheet& s : layout()) {
        // insert's second is false on a repeated (name, index) pair, so each pair may occur only
        // once.
        EXPECT_TRUE(keys.insert({s.name, s.index}).second) << controlKey(s.name, s.index).toStdString();
        if (s.isArrayElement())
            arrays[s.name].push_back(s.index);
        else
            singles.insert(s.name);
    }
    // A name is either a single control or an array, never both.
    for (const QString& name : singles)
        EXPECT_EQ(arrays.count(name), 0u) << name.toStdString() << " is both a single control and an array";

    // Sizes by name prefix: 10 texts per section (title plus nine criteria), and nine weight and
    // rating cells. Other arrays default to 2 and the section bars to 6. Neither bar name starts
    // with "KNRating_", so the prefix loop leaves them alone.
    const std::map<QString, int> expectedSizes = {{"KNStaticText_", 10}, {"KNGewichtCol_", 9}, {"KNRating_", 9}};
    for (auto& [name, indices] : arrays) {
        std::sort(indices.begin(), indices.end());
        // After sorting, index i must equal i, so indices run 0..n-1 with no gap and no offset.
        for (size_t i = 0; i < indices.size(); ++i)
            EXPECT_EQ(indices[i], qint64(i)) << name.toStdString();
        int expected = name == "KNRatingBarCanvas1" ? 6 : 2;
        for (auto& [prefix, size] : expectedSizes)
            if (name.startsWith(prefix))
                expected = size;
        EXPECT_EQ(int(indices.size()), expected) << name.toStdString();
    }

    // One accessor per name: 44 single controls and 45 arrays, exactly the
    // names the layout makes.
    EXPECT_EQ(singles.size(), 44u);
    // 45 = 7 arrays per section (texts, weights, five ratings) times 6, plus the section bars, the
    // main titles and the main bars.
    EXPECT_EQ(arrays.size(), 45u);
    // The accessor name lists must match the layout's names exactly, in both directions.
    EXPECT_EQ(std::set<QString>(singleControlNames().begin(), singleControlNames().end()), singles);
    std::set<QString> arrayNames;
    for (auto& [name, indices] : arrays)
        arrayNames.insert(name);
    EXPECT_EQ(std::set<QString>(controlArrayNames().begin(), controlArrayNames().end()), arrayNames);
}

TEST(FormLayout, TabPositionsCountTheControlsMadeBeforeUnderTheSameParent)
{
    // next[parent] counts the controls already met under each parent. Each sheet's tabIndex must
    // therefore equal its place in layout order among its siblings. Top-level controls share the
    // empty parent name.
    std::map<QString, int> next;
    for (const ControlSheet& s : layout())
        EXPECT_EQ(s.tabIndex, next[s.parent]++) << controlKey(s.name, s.index).toStdString();
    // 12 top-level controls: StaticText1, NameStaticText, six frames, two main titles and two main
    // bars.
    EXPECT_EQ(next[QString()], 12);
    // 71 per frame: 10 texts, 9 weights, 45 rating cells, 6 heads and the bar.
    for (int section = 1; section <= 6; ++section)
        EXPECT_EQ(next[frameName(section)], 71);

    EXPECT_EQ(sheet("StaticText1").tabIndex, 0);
    EXPECT_EQ(sheet("NameStaticText").tabIndex, 1);
    for (int section = 1; section <= 6; ++section) {
        EXPECT_EQ(sheet(frameName(section)).tabIndex, section + 1);
        EXPECT_EQ(sheet(labelArrayName(section), 0).tabIndex, 0);
        // The section bar is made last in its frame, at 70 = 71 - 1.
        EXPECT_EQ(sheet("KNRatingBarCanvas1", section - 1).tabIndex, 70);
        EXPECT_EQ(sheet("KNRatingBarCanvas1", section - 1).parent, frameName(section));
    }
    EXPECT_EQ(sheet("MainCat_StaticText", 0).tabIndex, 8);
    EXPECT_EQ(sheet("MainCat_StaticText", 1).tabIndex, 9);
    EXPECT_EQ(sheet("KNRatingBarMain", 0).tabIndex, 10);
    EXPECT_EQ(sheet("KNRatingBarMain", 1).tabIndex, 11);
    // The order inside a section: rating 1 cells, rating 2 cells, then the
    // cells of ratings 3 to 5 row by row.
    EXPECT_EQ(sheet("KNRating_MM_1", 0).tabIndex, 25);
    // Rating 1 cells take 25..33 and rating 2 cells take 34..42, so index 8 of rating 2 lands on
    // 42.
    EXPECT_EQ(sheet("KNRating_M_1", 8).tabIndex, 42);
    // From 43 the cells go row by row: ratings 3, 4, 5 of row 1 at 43, 44, 45, then rating 3 of
    // row 2 at 46. In general the position is 43 + 3·(row-1) + (rating-3).
    EXPECT_EQ(sheet("KNRating_O_1", 0).tabIndex, 43);
    EXPECT_EQ(sheet("KNRating_PP_1", 0).tabIndex, 45);
    EXPECT_EQ(sheet("KNRating_O_1", 1).tabIndex, 46);
}

TEST(FormLayout, EveryChildLiesInsideItsFrameAndFramesMatchTheGrid)
{
    // Sections 1..3 stand in the left column at x 20 and sections 4..6 in the right column at 418,
    // so section 5 is at (418, 212).
    const int tops[3] = {53, 212, 370};
    for (int section = 1; section <= 6; ++section) {
        const QRect frame = frameRect(frameName(section));
        EXPECT_EQ(frame, QRect(section <= 3 ? 20 : 418, tops[(section - 1) % 3], kFrameWidth, kFrameHeight));
    }
    int children = 0;
    for (const ControlSheet& s : layout()) {
        if (s.parent.isEmpty())
            continue;
        ++children;
        // Children are compared in window coordinates, the same as the frame's rect.
        EXPECT_TRUE(frameRect(s.parent).contains(s.rect)) << controlKey(s.name, s.index).toStdString();
    }
    // 426 = 438 minus the 12 top-level controls, so every other control hangs on a frame.
    EXPECT_EQ(children, 6 * 71);
}

TEST(FormLayout, SiblingsOverlapOnlyWhereBarsMeetTheirTitles)
{
    // The overlaps the form has by design: each bar over the right end of
    // its title, by 6 pixels in the sections, 14 and 13 in the header.
    std::map<std::pair<QString, QString>, int> allowed;
    // controlKey folds name and index into one string, which keys the allowed overlaps.
    auto key = [](const ControlSheet& s) { return controlKey(s.name, s.index); };
    for (int section = 1; section <= 6; ++section)
        allowed[{controlKey(labelArrayName(section), 0), controlKey("KNRatingBarCanvas1", section - 1)}] = 6;
    allowed[{controlKey("MainCat_StaticText", 0), controlKey("KNRatingBarMain", 0)}] = 14;
    // Main title 1 covers 423..558 (width 136) and its bar starts at 546, hence 13.
    allowed[{controlKey("MainCat_StaticText", 1), controlKey("KNRatingBarMain", 1)}] = 13;

    int overlaps = 0;
    const FormLayout& all = layout();
    // Each pair is visited once, with a earlier in layout order. For that reason the allowed keys
    // put the title, made before its bar, first.
    for (size_t a = 0; a < all.size(); ++a)
        for (size_t b = a + 1; b < all.size(); ++b) {
            // Only siblings can clash; controls under different parents are never compared.
            if (all[a].parent != all[b].parent || !all[a].rect.intersects(all[b].rect))
                continue;
            ++overlaps;
            auto it = allowed.find({key(all[a]), key(all[b])});
            // The ASSERT stops the test at the first unplanned overlap, before it->second would be
            // read from end().
            ASSERT_NE(it, allowed.end()) << key(all[a]).toStdString() << " overlaps " << key(all[b]).toStdString();
            EXPECT_EQ(all[a].rect.intersected(all[b].rect).width(), it->second);
        }
    // 8 = six section overlaps plus two in the header, so no allowed overlap is missing either.
    EXPECT_EQ(overlaps, 8);
}

TEST(FormLayout, EachCriterionRowLinesUpLabelWeightAndFiveRatingCells)
{
    // Left edges relative to the frame: the weight column at 253, then ratings 1..5 every 14 or 15
    // pixels.
    const int columnLefts[6] = {253, 268, 282, 297, 312, 327};
    for (int section = 1; section <= 6; ++section) {
        const QPoint origin = frameRect(frameName(section)).topLeft();
        for (int row = 1; row <= kCriteria; ++row) {
            // Row 1 cells start 17 below the frame top and each further row adds 15. For example,
            // row 9 of section 6 is at 370 + 17 + 120 = 507.
            const int cellTop = origin.y() + 17 + 15 * (row - 1);
            // Text index 0 is the section title, so row r's criterion is text r, while weights and
            // ratings use r - 1.
            const ControlSheet& label = sheet(labelArrayName(section), row);
            // The criterion sits one pixel below its cells and is 240 wide, the room a long
            // criterion is cut to.
            EXPECT_EQ(label.rect, QRect(origin.x() + 9, cellTop + 1, 240, 11));
            EXPECT_FALSE(label.bold);
            const ControlSheet& weight = sheet(weightArrayName(section), row - 1);
            EXPECT_EQ(weight.rect, QRect(origin.x() + columnLefts[0], cellTop, 12, 14));
            EXPECT_EQ(weight.text, "-");
            for (int rating = 1; rating <= 5; ++rating) {
                const ControlSheet& cell = sheet(ratingArrayName(rating, section), row - 1);
                EXPECT_EQ(cell.rect, QRect(origin.x() + columnLefts[rating], cellTop, 12, 14));
                EXPECT_EQ(cell.text, "");
                EXPECT_EQ(cell.alignment, Align::Center);
            }
        }
        // The heads over the six columns, one pixel above the title.
        const QStringList heads = {"G", "--", "-", "\u2022", "+", "++"};
        for (int column = 0; column < 6; ++column) {
            // Heads are numbered across sections: section 1 has StaticText2..7, section 6 has
            // StaticText32..37 (6·6 - 4 = 32).
            const ControlSheet& head = sheet(QStringLiteral("StaticText%1").arg(6 * section - 4 + column));
            EXPECT_EQ(head.text, heads[column]);
            EXPECT_EQ(head.rect, QRect(origin.x() + columnLefts[column], origin.y() + 2, 12, 14));
            EXPECT_EQ(head.fontSize, column == 0 ? 10 : 9);
        }
        EXPECT_EQ(sheet(labelArrayName(section), 0).rect, QRect(origin + QPoint(5, 3), QSize(120, 11)));
        EXPECT_TRUE(sheet(labelArrayName(section), 0).bold);
    }
}

TEST(FormLayout, PlacesTheCellsTheFillNamesAtTheirWindowPositions)
{
    struct Case {
        QString name;
        qint64 index;
        QPoint at;
    };
    // Positions are window coordinates. For example, rating 5 of row 1 in section 5 is at (418 +
    // 327, 212 + 17) = (745, 229).
    const Case cases[] = {
        {"StaticText2", kNoIndex, {273, 55}},          // weight head of section 1
        {"KNRating_PP_5", 0, {745, 229}},              // rating 5, row 1, section 5
        {"KNRating_MM_6", 7, {686, 492}},              // rating 1, row 8, section 6
        {"KNRating_MM_6", 8, {686, 507}},
        {"KNRating_PP_6", 8, {745, 507}},              // rating 5, row 9, section 6
        {"KNStaticText_6", 9, {427, 508}},             // its criterion label
        {"KNRatingBarCanvas1", 0, {139, 56}},
        {"StaticText1", kNoIndex, {254, 8}},
        {"NameStaticText", kNoIndex, {418, 8}},
        {"MainCat_StaticText", 1, {423, 32}},
        {"KNRatingBarMain", 1, {546, 36}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sheet(c.name, c.index).rect.topLeft(), c.at) << controlKey(c.name, c.index).toStdString();
    EXPECT_EQ(sheet("MainCat_StaticText", 1).rect.width(), 136);
    // QRect::right() is inclusive, so adding 1 gives the first column past the bar.
    EXPECT_EQ(sheet("KNRatingBarMain", 0).rect.right() + 1, 362);
    EXPECT_EQ(sheet("StaticText1").text, "Beurteilungsbogen für:");
}

TEST(FormLayout, SectionsExistForTwoMainCategoriesOfThreeSubCategories)
{
    // Main category 1 gives sections 1..3 and main category 2 gives 4..6, that is 3·(main-1) +
    // sub.
    EXPECT_EQ(sectionOf(1, 1), 1);
    EXPECT_EQ(sectionOf(1, 3), 3);
    EXPECT_EQ(sectionOf(2, 1), 4);
    EXPECT_EQ(sectionOf(2, 3), 6);
    // An out-of-range main or sub category gives 0 rather than a neighbouring section.
    for (auto [main, sub] : {std::pair<qint64, qint64>{3, 1}, {0, 1}, {1, 0}, {1, 4}, {-1, 2}, {2, 9}})
        EXPECT_EQ(sectionOf(main, sub), 0) << main << "/" << sub;
    // Rating 3 maps to the O column; ratings outside 1..5 give an empty name.
    EXPECT_EQ(ratingArrayName(3, 2), "KNRating_O_2");
    EXPECT_EQ(ratingArrayName(0, 2), "");
    EXPECT_EQ(ratingArrayName(6, 2), "");
}
