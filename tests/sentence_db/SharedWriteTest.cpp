// Two programs, or two teachers, on one sentence database (a shared file on
// a network folder): a grade's sentences are written only while the stored
// ones are still those the writer read.

#include <gtest/gtest.h>

#include "SentenceDatabase.h"
#include "SentenceDbFixture.h"
#include "TempDir.h"
#include "TextFunctions.h"

namespace {

using Place = SentenceDatabase::SentencesPlace;
using Outcome = SentenceDatabase::WriteOutcome;

class SharedWrite : public ::testing::Test {
protected:
    void SetUp() override
    {
        SentenceDbFixture fx(tmp.file("s.avo"));
        fx.saetze("Arbeitsverhalten", "Fleiß", "Alle", 1, 1, 4, 1, {"Eins.", "Zwei."}, {"Du eins."})
            .saetze("Arbeitsverhalten", "Ordnung", "Heft", 2, 1, 4, 2, {})
            .saetze("Sozialverhalten", "Hilfe", "Alle", 1, 1, 6, 3, {"Hilft."})
            .saetze("Sozialverhalten", "Hilfe", "Alle", 1, 5, 10, 4, {"Hilft viel."})
            .criterion("Arbeitsverhalten", "Sorgfalt", 4, "Arbeitet sauber");
        fx.close();
        ASSERT_TRUE(a.openWithKeyOrPlain(tmp.file("s.avo")));
        ASSERT_TRUE(b.openWithKeyOrPlain(tmp.file("s.avo")));
    }
    QString read(SentenceDatabase& db, const Place& p)
    {
        return p.categoryLine.isEmpty()
                   ? db.getSentences2Category(p.superCategory, p.category, p.subCategory, p.grade, p.classLevel,
                                              p.useDu, false)
                   : db.getSentences2Category(p.categoryLine, p.classLevel, p.useDu, false);
    }
    TempDir tmp;
    SentenceDatabase a, b;  // two programs on the same file
    const Place fleiss{"Arbeitsverhalten", "Fleiß", "Alle", "1", {}, 3, false};
};

TEST_F(SharedWrite, AnEditOfAnotherProgramInBetweenIsNeverOverwritten)
{
    const QString readByA = read(a, fleiss);
    const QString readByB = read(b, fleiss);
    ASSERT_EQ(readByA, "Eins.\nZwei.");

    // B writes its edit of row 2 first.
    Outcome out = b.putSentencesIfUnchanged(fleiss, readByB, "Eins.\rZwei, neu.");
    ASSERT_EQ(out.status, Outcome::Written);

    // A's edit of row 1 is refused: A learns what is stored now.
    out = a.putSentencesIfUnchanged(fleiss, readByA, "Eins, neu.\rZwei.");
    EXPECT_EQ(out.status, Outcome::Changed);
    EXPECT_EQ(out.storedText, "Eins.\nZwei, neu.");
    EXPECT_EQ(read(b, fleiss), "Eins.\nZwei, neu.");
    EXPECT_FALSE(a.inTransaction());  // nothing left open: B can go on writing
    EXPECT_EQ(b.putSentencesIfUnchanged(fleiss, "Eins.\nZwei, neu.", "Eins.\rZwei, neu.\rDrei.").status,
              Outcome::Written);

    // Having read it again, A writes.
    out = a.putSentencesIfUnchanged(fleiss, read(a, fleiss), "Eins, neu.\rZwei, neu.\rDrei.");
    EXPECT_EQ(out.status, Outcome::Written);
    EXPECT_EQ(read(b, fleiss), "Eins, neu.\nZwei, neu.\nDrei.");
}

TEST_F(SharedWrite, EachPlaceAndColumnIsComparedOnItsOwn)
{
    // The Du column: compared and written on its own.
    Place du = fleiss;
    du.useDu = true;
    EXPECT_EQ(a.putSentencesIfUnchanged(du, "Du eins.", "Du eins, neu.").status, Outcome::Written);
    EXPECT_EQ(read(b, fleiss), "Eins.\nZwei.");
    EXPECT_EQ(read(b, du), "Du eins, neu.");

    // An empty grade (stored as an empty text) read as empty.
    const Place heft{"Arbeitsverhalten", "Ordnung", "Heft", "2", {}, 3, false};
    EXPECT_EQ(a.putSentencesIfUnchanged(heft, "", "Neu im Heft.").status, Outcome::Written);
    EXPECT_EQ(read(b, heft), "Neu im Heft.");

    // By a category line, whatever the super category.
    const Place line{{}, {}, {}, {}, "Hilfe : Alle 1", 3, false};
    EXPECT_EQ(a.putSentencesIfUnchanged(line, "Anders.", "X").status, Outcome::Changed);
    EXPECT_EQ(a.putSentencesIfUnchanged(line, "Hilft.", "Hilft oft.").status, Outcome::Written);
    EXPECT_EQ(read(b, line), "Hilft oft.");

    // Two records serve class level 5: nothing is written.
    const Place both{{}, {}, {}, {}, "Hilfe : Alle 1", 5, false};
    EXPECT_EQ(a.putSentencesIfUnchanged(both, "Hilft oft.", "Y").status, Outcome::NotUnique);
    EXPECT_EQ(b.getSentences2CatNumber(4, "7", false), "Hilft viel.");

    // A grade that is no number fails as a statement would.
    Place bad = fleiss;
    bad.grade = "x";
    EXPECT_EQ(a.putSentencesIfUnchanged(bad, "", "Y").status, Outcome::Failed);

    // Inside a transaction of the caller the write is part of it.
    ASSERT_TRUE(a.beginTransaction());
    EXPECT_EQ(a.putSentencesIfUnchanged(fleiss, "Eins.\nZwei.", "Im Block.").status, Outcome::Written);
    EXPECT_TRUE(a.inTransaction());
    ASSERT_TRUE(a.rollback());
    EXPECT_EQ(read(b, fleiss), "Eins.\nZwei.");
}

// A criterion's weight is compared as the number the writer read from the
// column, with every digit a double holds, not as the text it shows.
TEST_F(SharedWrite, AWeightGoesOnlyOverTheNumberItsWriterRead)
{
    const auto weightRead = [](SentenceDatabase& db) {
        const auto rows = db.select("SELECT Gewicht FROM Kopfnotensaetze WHERE Satzgruppennr = 4 AND Satznr = 0", {});
        return rows ? text::val(rows->valueAt(0, 0)) : -1.0;
    };
    const double third = 1.0 / 3;
    ASSERT_EQ(a.putGewichtIfUnchanged("Arbeitsverhalten", "Sorgfalt", "4", weightRead(a), third).status,
              Outcome::Written);
    const double readByB = weightRead(b);
    EXPECT_EQ(readByB, third);
    EXPECT_EQ(b.putGewichtIfUnchanged("Arbeitsverhalten", "Sorgfalt", "4", readByB, 0.5).status, Outcome::Written);

    // A still holds the third: refused, and told the weight stored now.
    const Outcome out = a.putGewichtIfUnchanged("Arbeitsverhalten", "Sorgfalt", "4", third, 2);
    EXPECT_EQ(out.status, Outcome::Changed);
    EXPECT_EQ(out.storedWeight, 0.5);
    EXPECT_EQ(weightRead(b), 0.5);
    EXPECT_FALSE(a.inTransaction());

    EXPECT_EQ(a.putGewichtIfUnchanged("Arbeitsverhalten", "Fleiß", "4", 0.5, 2).status, Outcome::NotUnique);
}

TEST_F(SharedWrite, AFailedWriteNamesItsReasonInGerman)
{
    // Another program holds the write lock: after the busy time-out the write
    // fails and says why.
    ASSERT_TRUE(b.beginTransaction(true));
    const Outcome out = a.putSentencesIfUnchanged(fleiss, "Eins.\nZwei.", "Gesperrt.");
    EXPECT_EQ(out.status, Outcome::Failed);
    EXPECT_EQ(out.errorCode & 0xff, 5);
    EXPECT_TRUE(SqlDatabase::errorReason(out.errorCode).contains("gesperrt"));
    ASSERT_TRUE(b.rollback());
    EXPECT_EQ(read(b, fleiss), "Eins.\nZwei.");

    const struct {
        int code;
        const char* words;
    } reasons[] = {{8, "schreibgeschützt"}, {1032, "ersetzt"},    {10, "Netzlaufwerk"}, {266, "Netzlaufwerk"},
                   {13, "voll"},             {11, "beschädigt"}, {19, "abgewiesen"},   {21, "geschlossen"},
                   {999, "unbekannten"}};
    for (const auto& r : reasons)
        EXPECT_TRUE(SqlDatabase::errorReason(r.code).contains(QString::fromUtf8(r.words))) << r.code;
}

}  // namespace
