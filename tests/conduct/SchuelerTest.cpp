// The pupil record: key lookup, weighted results, grade digits and what the
// record tells its owner and its catalogue.

#include <gtest/gtest.h>

#include "ConductTestSupport.h"
#include "Schueler.h"

namespace {

// Category names as fillSmallCatalogue spells them. Lernbereitschaft is a sub-category under both
// main categories, which the tests below rely on.
const QString AV = QStringLiteral("Arbeitsverhalten");
const QString SV = QStringLiteral("Sozialverhalten");
const QString LB = QStringLiteral("Lernbereitschaft");
const QString SO = QStringLiteral("Sorgfalt");
const QString AU = QStringLiteral("Ausdauer");
const QString KO = QStringLiteral("Kooperation");

// One criterion of Arbeitsverhalten, addressed by sub-category and group number, with the rating
// and weight to set on it.
struct Rated {
    QString sub, group;
    double rating, weight;
};

TEST(SchuelerResults, WeightedSubCategoryAndMainCategoryResults)
{
    struct Case {
        const char* name;
        std::vector<Rated> ratings;
        double lernbereitschaft, sorgfalt, arbeitsverhalten;
    };
    const Case cases[] = {
        {"fresh table", {}, 0, 0, 0},
        {"worked example: 5 x w2, 3 x w1, unrated; 2 x w2, 3 x w1",
         {{LB, "1", 5, 2}, {LB, "2", 3, 1}, {SO, "4", 2, 2}, {SO, "5", 3, 1}},
         3.5, 2, 2.75},
        {"only rated criterion 5, any weight", {{LB, "1", 5, 7}}, 4, 0, 4},
        {"only rated criterion 1", {{LB, "2", 1, 1}}, 1, 0, 1},
        {"only rated criterion 3", {{LB, "3", 3, 1}}, 2.5, 0, 2.5},
        {"rated criteria all with weight 0", {{LB, "1", 5, 0}, {LB, "2", 4, 0}}, 0, 0, 0},
        {"weight 0 beside weight 1", {{LB, "1", 5, 0}, {LB, "2", 1, 1}}, 1, 0, 1},
        {"fractional weight", {{LB, "1", 5, 1.5}, {LB, "2", 1, 0.5}}, 3.25, 0, 3.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Schueler s;
        fillSmallCatalogue(s);
        for (const Rated& r : c.ratings) {
            // The weight is set before the rating so that the result computed on setting the
            // rating already uses it.
            s.setGewicht(AV, r.sub, r.group, r.weight);
            s.setRating(AV, r.sub, r.group, r.rating);
        }
        EXPECT_DOUBLE_EQ(s.getRating(AV, LB, ""), c.lernbereitschaft);
        EXPECT_DOUBLE_EQ(s.getRating(AV, SO, ""), c.sorgfalt);
        EXPECT_DOUBLE_EQ(s.getRating(AV, AU, ""), 0);
        EXPECT_DOUBLE_EQ(s.getRating(AV, "", ""), c.arbeitsverhalten);
        // The other main category is untouched, also its sub-category of the same name.
        EXPECT_DOUBLE_EQ(s.getRating(SV, LB, ""), 0);
        EXPECT_DOUBLE_EQ(s.getRating(SV, "", ""), 0);
    }
}

// Setting a rating to 0 unrates the criterion, and the main category falls back to 0 instead of
// keeping its last value.
TEST(SchuelerResults, MainCategoryGoesBackToZeroWhenNothingIsRatedAnyMore)
{
    Schueler s;
    fillSmallCatalogue(s);
    s.setRating(SV, KO, "8", 4);
    EXPECT_DOUBLE_EQ(s.getRating(SV, "", ""), 3.25);
    s.setRating(SV, KO, "8", 0);
    EXPECT_DOUBLE_EQ(s.getRating(SV, KO, ""), 0);
    EXPECT_DOUBLE_EQ(s.getRating(SV, "", ""), 0);
}

TEST(SchuelerResults, SameSubCategoryNameUnderTwoMainCategoriesKeepsTwoResults)
{
    Schueler s;
    fillSmallCatalogue(s);
    s.setRating(AV, LB, "1", 5);
    s.setRating(SV, LB, "7", 1);
    EXPECT_DOUBLE_EQ(s.getRating(AV, LB, ""), 4);
    EXPECT_DOUBLE_EQ(s.getRating(SV, LB, ""), 1);
    EXPECT_DOUBLE_EQ(s.getRating(AV, "", ""), 4);
    EXPECT_DOUBLE_EQ(s.getRating(SV, "", ""), 1);
    // A criterion is found only under its own main category.
    EXPECT_EQ(s.findIndex(SV, LB, "1"), -1);
    s.setRating(SV, LB, "1", 3);
    EXPECT_DOUBLE_EQ(s.getRating(AV, LB, "1"), 5);
}

// Empty strings match any value and the first matching row wins: all empty gives row 0, and a
// group alone gives that group's row. Name comparison ignores case, and an empty table gives -1.
TEST(SchuelerLookup, FindIndex)
{
    Schueler s;
    fillSmallCatalogue(s);
    struct Case {
        QString main, sub, group;
        int row;
    };
    const Case cases[] = {
        {"", "", "", 0},
        {AV, "", "", 0},
        {SV, "", "", 10},
        {AV, LB, "", 1},
        {SV, LB, "", 11},
        {SV, LB, "7", 12},
        {AV, SO, "5", 7},
        {"arbeitsverhalten", "SORGFALT", "5", 7},  // case ignored
        {"", "", "9", 15},
        {"", KO, "", 13},
        {AV, "", "6", 9},
        {"Unbekannt", "", "9", -1},  // the group exists, but not under that main category
        {AV, KO, "", -1},
        {AV, LB, "7", -1},
        {AV, "Unbekannt", "", -1},
        {"", "", "99", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s.findIndex(c.main, c.sub, c.group), c.row) << c.main.toStdString() << "/" << c.sub.toStdString()
                                                              << "/" << c.group.toStdString();
    EXPECT_EQ(Schueler().findIndex("", "", ""), -1);
}

// Setters on a missing key change nothing and tell the owner nothing. Getters then answer 0 for
// rating and weight, true for the two flags and empty strings for the text and bar lists.
TEST(SchuelerLookup, MissingKeysChangeNothingAndAnswerDefaults)
{
    Schueler s;
    fillSmallCatalogue(s);
    RecordingOwner owner;
    s.pOwnerWindow = &owner;
    s.setRating(AV, LB, "99", 5);
    s.setGewicht(AV, LB, "99", 3);
    s.setSatz(AV, LB, "99", "x");
    s.setUebernahme(AV, LB, "99", false);
    EXPECT_TRUE(owner.events.isEmpty());
    EXPECT_EQ(s.getRating(AV, LB, "99"), 0);
    EXPECT_EQ(s.getGewicht(AV, LB, "99"), 0);
    EXPECT_TRUE(s.getUebernahme(AV, LB, "99"));
    EXPECT_TRUE(s.getSatzAenderbar(AV, LB, "99"));
    EXPECT_EQ(s.getSatz2SGN("99"), "");
    EXPECT_EQ(s.getSGNs2Cat("Unbekannt", ""), "");
    EXPECT_EQ(s.getSubCats2MainCat("Unbekannt"), "");
}

// Lists are joined with '|' in catalogue order, and an empty sub-category lists every group of the
// main category.
TEST(SchuelerLookup, BarLists)
{
    Schueler s;
    fillSmallCatalogue(s);
    EXPECT_EQ(s.getSubCats2MainCat(AV), "Lernbereitschaft|Sorgfalt|Ausdauer");
    EXPECT_EQ(s.getSubCats2MainCat(SV), "Lernbereitschaft|Kooperation");
    EXPECT_EQ(s.getSGNs2Cat(AV, LB), "1|2|3");
    EXPECT_EQ(s.getSGNs2Cat(SV, LB), "7");
    EXPECT_EQ(s.getSGNs2Cat(AV, ""), "1|2|3|4|5|6");
    EXPECT_EQ(s.getSatz2SGN("8"), "Kriterium 8");
}

// One digit per criterion in group order. Digit d is stored as rating 6 − d, so "15" gives
// criterion 1 rating 5 and criterion 2 rating 1.
TEST(SchuelerDigits, GradeDigitStringRoundTrip)
{
    struct Case {
        const char* applied;
        const char* expected;  // nine criteria
    };
    const Case cases[] = {
        {"", "000000000"},
        {"123450000", "123450000"},
        {"1", "100000000"},
        {"5432112345999", "543211234"},  // surplus ignored
        {"6789 x-12", "000000012"},       // "6"-"9", blank, non-digits: unrated
        {"  15  \n", "150000000"},        // white space around the digits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.applied);
        Schueler s;
        fillSmallCatalogue(s);
        s.setKopfnoten(QString::fromUtf8(c.applied));
        EXPECT_EQ(s.getKopfnotenString(), QString::fromUtf8(c.expected));
    }
    Schueler s;
    fillSmallCatalogue(s);
    s.setKopfnoten("15");
    EXPECT_EQ(s.getRating(AV, LB, "1"), 5);
    EXPECT_EQ(s.getRating(AV, LB, "2"), 1);
    EXPECT_EQ(s.getKopfnotenGroups(), "1|2|3|4|5|6|7|8|9");
}

TEST(SchuelerDigits, ApplyingDigitsComputesEveryResult)
{
    Schueler s;
    fillSmallCatalogue(s);
    s.setKopfnoten("000000000");
    EXPECT_EQ(s.getRating(AV, "", ""), 0);  // nothing rated: 0, not 1
    // Digits 1 3 | 0 0 | 0 | 5 | 2 4 are groups 1–9. Groups 1 and 2 become ratings 5 and 3, group
    // 7 becomes rating 1, and groups 8 and 9 become ratings 4 and 2. Sozialverhalten is then (1 +
    // 2.5) / 2 = 1.75.
    s.setKopfnoten("130" "00" "0" "5" "24");
    EXPECT_DOUBLE_EQ(s.getRating(AV, LB, ""), 3.25);  // ratings 5 and 3
    EXPECT_DOUBLE_EQ(s.getRating(AV, "", ""), 3.25);
    EXPECT_DOUBLE_EQ(s.getRating(SV, LB, ""), 1);
    EXPECT_DOUBLE_EQ(s.getRating(SV, KO, ""), 2.5);  // ratings 4 and 2
    EXPECT_DOUBLE_EQ(s.getRating(SV, "", ""), 1.75);
}

TEST(SchuelerDigits, DigitsPlacedByGroupNumber)
{
    Schueler s;
    fillSmallCatalogue(s);
    // Written by a catalogue without group 3 and with a group 42 that this one lacks.
    EXPECT_EQ(s.setKopfnotenByGroups("  12\n", " 1 | 2 |42"), 0);
    EXPECT_EQ(s.getKopfnotenString(), "120000000");
    EXPECT_EQ(s.setKopfnotenByGroups("1253", "1|2|42|9"), 1);  // the "5" of group 42 has no place
    EXPECT_EQ(s.getKopfnotenString(), "120000003");
    // A call replaces every digit: group 9, set to 3 by the previous call, is back to 0.
    // Lernbereitschaft is then (4 + 3.25) / 2 = 3.625.
    EXPECT_EQ(s.setKopfnotenByGroups("1201", "1|2|42"), 1);  // a digit without group number
    EXPECT_EQ(s.getKopfnotenString(), "120000000");
    EXPECT_DOUBLE_EQ(s.getRating(AV, LB, ""), 3.625);
}

// One setRating marks the owner dirty twice, reports the sub-category result, marks it dirty again
// and then reports the main category. Changing the take-over flag sends nothing, while each of the
// four person setters sends one event. Applying digits reports every sub-category result before
// any main category result.
TEST(SchuelerOwnerNotices, OrderOfNotices)
{
    Schueler s;
    fillSmallCatalogue(s);
    RecordingOwner owner;
    s.pOwnerWindow = &owner;
    s.setRating(AV, SO, "4", 5);
    EXPECT_EQ(owner.events, QStringList({"dirty", "dirty", "Arbeitsverhalten/Sorgfalt=4", "dirty",
                                         "Arbeitsverhalten/=4"}));
    owner.events.clear();
    s.setUebernahme(AV, SO, "4", false);
    EXPECT_FALSE(s.getUebernahme(AV, SO, "4"));
    EXPECT_TRUE(owner.events.isEmpty());
    s.setName("Muster");
    s.setVorname("Anna");
    s.setGeschlecht(1);
    s.setKlasse(4);
    EXPECT_EQ(owner.events.size(), 4);
    owner.events.clear();
    s.setKopfnoten("1");
    EXPECT_EQ(owner.results(), QStringList({"Arbeitsverhalten/Lernbereitschaft=4", "Arbeitsverhalten/Sorgfalt=0",
                                            "Arbeitsverhalten/Ausdauer=0", "Sozialverhalten/Lernbereitschaft=0",
                                            "Sozialverhalten/Kooperation=0", "Arbeitsverhalten/=4",
                                            "Sozialverhalten/=0"}));
    EXPECT_TRUE(owner.dirty);
}

// A weight or text set on a criterion row is written through to the catalogue. The weight of 3
// gives (4 × 3 + 1 × 1) / 4 = 3.25.
TEST(SchuelerCatalogue, WeightsAndTextsGoToTheCatalogue)
{
    Schueler s;
    fillSmallCatalogue(s);
    RecordingOwner owner;
    RecordingCatalogue catalogue;
    s.pOwnerWindow = &owner;
    s.pCatalogue = &catalogue;
    s.setRating(AV, LB, "1", 5);
    s.setRating(AV, LB, "2", 1);
    owner.events.clear();
    s.setGewicht(AV, LB, "1", 3);
    EXPECT_DOUBLE_EQ(s.getRating(AV, LB, ""), 3.25);  // (15 + 1) / 4 = 4 on 1..5
    EXPECT_TRUE(owner.events.contains("Arbeitsverhalten/Lernbereitschaft=3.25"));
    s.setSatz(AV, LB, "2", "Neuer Text");
    EXPECT_EQ(s.getSatz2SGN("2"), "Neuer Text");
    EXPECT_TRUE(s.getSatzAenderbar(AV, LB, "2"));
    EXPECT_FALSE(s.getSatzAenderbar(AV, LB, "1"));
    EXPECT_EQ(catalogue.writes, QStringList({"Gewicht Arbeitsverhalten/Lernbereitschaft/1=3",
                                             "Satz Arbeitsverhalten/Lernbereitschaft/2=Neuer Text"}));
    // A category row's weight is the record's alone.
    s.setGewicht(AV, LB, "", 2);
    // Setting the weight on the sub-category row added no third catalogue write.
    EXPECT_EQ(catalogue.writes.size(), 2);
    EXPECT_TRUE(catalogue.errors.isEmpty());
}

// A table whose rows have an empty main category: setRating reports the error text to the
// catalogue yet still computes the sub-category result, rating 3 giving 2.5.
TEST(SchuelerCatalogue, EmptyMainCategoryIsReported)
{
    Schueler s;
    RecordingCatalogue catalogue;
    s.pCatalogue = &catalogue;
    s.AddKNTableRow(1, "", "Sub", "", "", 1, 0, false);
    s.AddKNTableRow(2, "", "Sub", "1", "T", 1, 0, false);
    s.setRating("", "Sub", "1", 3);
    EXPECT_EQ(catalogue.errors.value(0), "FEHLER: in Schueler.calcRating. MainCat =''");
    EXPECT_DOUBLE_EQ(s.getRating("", "Sub", ""), 2.5);
}

}  // namespace
