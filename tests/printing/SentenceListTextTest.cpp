// The sentence-list text, assembled from plain rows and the grades the
// database answered: no window, no database.

#include <gtest/gtest.h>

#include "SentenceListText.h"

namespace {

using sentencelist::ListedRow;
using Grades = std::vector<SentenceDatabase::GradeSentences>;

TEST(SentenceListText, OpeningHoldsTheTitleAndTheDateAndABlankLine)
{
    EXPECT_EQ(sentencelist::listOpening("Sonntag, 13. Dezember 2026"),
              "SATZLISTENDRUCK Quillmark\nDatum: Sonntag, 13. Dezember 2026\n\n");
    EXPECT_EQ(sentencelist::listOpening(""), "SATZLISTENDRUCK Quillmark\nDatum: \n\n");
}

TEST(SentenceListText, OneBlockPerGradeWithSentencesRowAfterRowInTheGivenOrder)
{
    // The last two numbers are the class range; {3, 4} prints as "Klasse: 3-4".
    const ListedRow lesen{"Fächer", "Deutsch", "Lesen", 3, 4};
    const ListedRow rechnen{"Fächer", "Mathematik", "Rechnen", 5, 6};
    // Each case pairs the rows with the grades found for them: found[i] belongs to rows[i], and
    // blocks is the text expected after the existing text. As traced below, each block is "Klasse:
    // from-to  super : category : sub", then "Stufe: grade", then the grade's sentences and two
    // empty lines.
    const struct {
        const char* name;
        std::vector<ListedRow> rows;
        std::vector<Grades> found;
        QString blocks;
    } cases[] = {
        {"no rows", {}, {}, ""},
        {"a row without sentences", {lesen}, {{}}, ""},
        {"grades in the given order",
         {lesen},
         {{{0, "14-1  Lesen ist wichtig.\n"}, {2, "13-1  Liest meist gern.\n"}}},
         "Klasse: 3-4  Fächer : Deutsch : Lesen\nStufe: 0\n14-1  Lesen ist wichtig.\n\n\n"
         "Klasse: 3-4  Fächer : Deutsch : Lesen\nStufe: 2\n13-1  Liest meist gern.\n\n\n"},
        {"a grade without sentences is left out",
         {lesen},
         {{{1, ""}, {2, "13-1  Liest meist gern.\n"}}},
         "Klasse: 3-4  Fächer : Deutsch : Lesen\nStufe: 2\n13-1  Liest meist gern.\n\n\n"},
        {"rows in the given order, each with its own range and path",
         {rechnen, lesen},
         {{{1, "20-1  Rechnet sicher.\n"}}, {{1, "12-1  Liest gern.\n"}}},
         "Klasse: 5-6  Fächer : Mathematik : Rechnen\nStufe: 1\n20-1  Rechnet sicher.\n\n\n"
         "Klasse: 3-4  Fächer : Deutsch : Lesen\nStufe: 1\n12-1  Liest gern.\n\n\n"},
        {"an empty row between two full ones",
         {lesen, rechnen, lesen},
         {{{1, "a\n"}}, {}, {{2, "b\n"}}},
         "Klasse: 3-4  Fächer : Deutsch : Lesen\nStufe: 1\na\n\n\n"
         "Klasse: 3-4  Fächer : Deutsch : Lesen\nStufe: 2\nb\n\n\n"},
    };
    for (const auto& c : cases) {
        // The text starts non-empty so that the check shows appendBlocks adds after what is there
        // rather than replacing it.
        QString text = "Anfang\n";
        sentencelist::appendBlocks(text, c.rows, c.found);
        EXPECT_EQ(text, "Anfang\n" + c.blocks) << c.name;
    }
}

TEST(SentenceListText, AsksForEachRowsSubCategoryAtItsFirstClassLevel)
{
    // Only the lower end of each row's class range becomes the asked level: 5 from 5-6 and 1 from
    // 1-10.
    const auto wanted = sentencelist::wantedSentences(
        {{"Fächer", "Mathematik", "Rechnen", 5, 6}, {"Verhalten", "Arbeit", "Sorgfalt", 1, 10}});
    ASSERT_EQ(wanted.size(), 2u);
    EXPECT_EQ(wanted[0].superCategory, "Fächer");
    EXPECT_EQ(wanted[0].category, "Mathematik");
    EXPECT_EQ(wanted[0].subCategory, "Rechnen");
    EXPECT_EQ(wanted[0].classLevel, 5);
    EXPECT_EQ(wanted[1].subCategory, "Sorgfalt");
    EXPECT_EQ(wanted[1].classLevel, 1);
    EXPECT_TRUE(sentencelist::wantedSentences({}).empty());
}

}  // namespace
