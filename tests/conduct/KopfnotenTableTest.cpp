// The criteria table filled from a sentence database.

#include <gtest/gtest.h>

#include "KopfnotenTable.h"
#include "Schueler.h"
#include "SentenceDbFixture.h"
#include "TempDir.h"

namespace {

// The table gets a header row for each main category and for each sub-category under it, then one
// row per criterion, ordered by group number rather than by insertion. This gives 2 main, 4 sub
// and 5 criterion rows. A second "Ordnung" under another main category gets a header of its own.
TEST(KopfnotenTable, FilledFromTheCatalogue)
{
    TempDir tmp;
    SentenceDbFixture fx(tmp.file("k.avo"));
    // Inserted out of order: the table follows the group numbers. The second
    // main category begins with the sub-category name the first one ends with.
    fx.criterion("Sozialverhalten", "Ordnung", 4, "Hält Ordnung", "1")
        .criterion("Arbeitsverhalten", "Lernbereitschaft", 1, "Ist neugierig")
        .criterion("Arbeitsverhalten", "Ordnung", 3, "Arbeitet sauber")
        .criterion("Arbeitsverhalten", "Lernbereitschaft", 2, "Fragt nach")
        .criterion("Sozialverhalten", "Kooperation", 5, "Hilft anderen");
    // Group 2's weight of 1.5 is kept. The text 'viel' for group 3 and the NULL for group 5 both
    // come out as weight 0 in the expected rows, while untouched criteria and all header rows show
    // 1.
    ASSERT_TRUE(fx.db().execute("UPDATE Kopfnotensaetze SET Gewicht = 1.5 WHERE Satzgruppennr = 2", {}));
    ASSERT_TRUE(fx.db().execute("UPDATE Kopfnotensaetze SET Gewicht = 'viel' WHERE Satzgruppennr = 3", {}));
    ASSERT_TRUE(fx.db().execute("UPDATE Kopfnotensaetze SET Gewicht = NULL WHERE Satzgruppennr = 5", {}));

    Schueler s;
    ASSERT_TRUE(initKopfnotensaetzeTable(s, fx.db()));
    struct Row {
        const char *main, *sub, *group, *satz;
        double weight;
        bool editable;
    };
    const Row expected[] = {
        {"Arbeitsverhalten", "", "", "", 1, false},
        {"Arbeitsverhalten", "Lernbereitschaft", "", "", 1, false},
        {"Arbeitsverhalten", "Lernbereitschaft", "1", "Ist neugierig", 1, false},
        {"Arbeitsverhalten", "Lernbereitschaft", "2", "Fragt nach", 1.5, false},
        {"Arbeitsverhalten", "Ordnung", "", "", 1, false},
        {"Arbeitsverhalten", "Ordnung", "3", "Arbeitet sauber", 0, false},
        {"Sozialverhalten", "", "", "", 1, false},
        {"Sozialverhalten", "Ordnung", "", "", 1, false},
        {"Sozialverhalten", "Ordnung", "4", "Hält Ordnung", 1, true},
        {"Sozialverhalten", "Kooperation", "", "", 1, false},
        {"Sozialverhalten", "Kooperation", "5", "Hilft anderen", 0, false},
    };
    // 11 rows: Arbeitsverhalten, Lernbereitschaft, 1, 2, Ordnung, 3, Sozialverhalten, Ordnung, 4,
    // Kooperation, 5.
    ASSERT_EQ(s.rowCount(), int(std::size(expected)));
    for (int i = 0; i < s.rowCount(); ++i) {
        SCOPED_TRACE(i);
        // Row ids are numbered from 1 in table order, not by group number.
        EXPECT_EQ(s.KNIDCol[i], i + 1);
        EXPECT_EQ(s.KNMainCatsCol[i], QString::fromUtf8(expected[i].main));
        EXPECT_EQ(s.KNSubCatsCol[i], QString::fromUtf8(expected[i].sub));
        EXPECT_EQ(s.KNSatzgruppenCol[i], QString::fromUtf8(expected[i].group));
        EXPECT_EQ(s.KNSatzCol[i], QString::fromUtf8(expected[i].satz));
        EXPECT_DOUBLE_EQ(s.KNGewichtCol[i], expected[i].weight);
        EXPECT_EQ(s.KNSatzAenderbarCol[i], expected[i].editable);
        EXPECT_EQ(s.KNRatingCol[i], 0);
        EXPECT_TRUE(s.KNUebernahmeCol[i]);
    }
    // One digit per criterion row, not per table row: five criteria give five zeros.
    EXPECT_EQ(s.getKopfnotenString(), "00000");

    // The two "Ordnung" keep separate results.
    s.setRating("Sozialverhalten", "Ordnung", "4", 5);
    // Rating group 4 with 5 gives its sub-category the result 4. The same-named sub-category under
    // Arbeitsverhalten stays 0, so a sub-category is found by its main category as well as its
    // name.
    EXPECT_EQ(s.getRating("Sozialverhalten", "Ordnung", ""), 4);
    EXPECT_EQ(s.getRating("Arbeitsverhalten", "Ordnung", ""), 0);
}

TEST(KopfnotenTable, NoCatalogueLeavesTheTableEmpty)
{
    TempDir tmp;
    SentenceDbFixture fx(tmp.file("k.avo"));
    // Without the Kopfnoten table, initialisation reports failure and adds no rows; setRating on
    // the empty record must then do nothing.
    ASSERT_TRUE(fx.db().execute("DROP TABLE Kopfnotensaetze", {}));
    Schueler s;
    EXPECT_FALSE(initKopfnotensaetzeTable(s, fx.db()));
    EXPECT_EQ(s.rowCount(), 0);
    EXPECT_EQ(s.getKopfnotenString(), "");
    s.setRating("", "", "", 3);  // no row, no crash
}

}  // namespace
