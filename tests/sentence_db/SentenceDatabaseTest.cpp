// The queries and updates of the sentence database on small fixtures.

#include <QFile>
#include <gtest/gtest.h>

#include "FakeServices.h"
#include "SentenceDatabase.h"
#include "SentenceDbFixture.h"
#include "TempDir.h"
#include "TextFunctions.h"

namespace {

// A fixture of three super categories for the class levels 1 to 10:
//   Nr 1-3  Arbeitsverhalten (classes 1-4), Nr 5 a record for 3-10,
//   Nr 10-11 Sozialverhalten, Nr 20 Fächer (7-10).
class Queries : public ::testing::Test {
protected:
    // Members are built in the order they are declared, so tmp exists before fx asks it for a
    // path, and it outlives fx when both are destroyed.
    TempDir tmp;
    // The fixture makes its database in a file of the temporary folder; every test of this class
    // starts from a file of its own.
    SentenceDbFixture fx{tmp.file("s.avo")};
    // A reference into fx, valid only while fx lives; queries and updates go to the same
    // connection the fixture writes through.
    SentenceDatabase& db = fx.db();

    // The rows keep their Nr apart from their insert order. The arguments after the three category
    // names are the grade, the first and last class level served, and the record number, then the
    // sentences and the Du sentences. Nr 4 has grade 0, which lists like a best-grade record. Nr 2
    // and 3 (grades 2 and 3) only show in grade lists.
    void SetUp() override
    {
        // Class level 2, with the best grade 1, gets Nr 1 and Nr 4 (Fleiß, grades 1 and 0) and Nr
        // 10 (Hilfsbereitschaft). Nr 5 starts at class 3 and Nr 20 at class 7, so the category
        // lists of class 2 hold three lines, Fleiß twice.
        fx.saetze("Arbeitsverhalten", "Fleiß", "Alle", 1, 1, 4, 1, {"_ arbeitet fleißig.", "#Er/Sie# ist eifrig."},
                  {"Du arbeitest fleißig.", "Du bist eifrig."})
            .saetze("Arbeitsverhalten", "Fleiß", "Alle", 2, 1, 4, 2, {"_ arbeitet meist fleißig."})
            .saetze("Arbeitsverhalten", "Fleiß", "Alle", 3, 1, 4, 3, {"A3"})
            .saetze("Arbeitsverhalten", "Fleiß", "Alle", 0, 1, 4, 4, {"Null"})
            .saetze("Arbeitsverhalten", "Ordnung", "Heft", 1, 3, 10, 5, {"Ordentlich."})
            .saetze("Sozialverhalten", "Hilfsbereitschaft", "Alle", 1, 1, 10, 10, {"Hilft gern."})
            .saetze("Sozialverhalten", "Konflikte", "Streit", 2, 1, 10, 11, {"Streitet."})  // no best grade
            .saetze("Fächer", "Deutsch", "Lesen", 1, 7, 10, 20, {"Liest gut."});
    }
};

// Builds an expected list result: UTF-8 items joined by single line feeds, with no line feed at
// the end. An empty list gives an empty string.
QString lines(std::initializer_list<const char*> items)
{
    QStringList list;
    for (const char* item : items)
        list << QString::fromUtf8(item);
    // The plain results compared with this carry no final line feed, unlike the numbered sentence
    // form, whose lines each end in one.
    return list.join(QLatin1Char('\n'));
}

}  // namespace

// The statement for Saetze is compared by its size and its two ends. Its fields are separated by a
// carriage return and three spaces.
TEST(SentenceDatabaseTables, CreationStatementsHaveTheirFixedForm)
{
    const QString saetze = SentenceDatabase::createSaetzeStatement();
    // Any change to the statement text, even whitespace, changes this count of 240 characters.
    EXPECT_EQ(saetze.size(), 240);
    EXPECT_TRUE(saetze.startsWith(QStringLiteral("CREATE TABLE Saetze (\r   Oberkategorie VarChar, \r   Endklasse")));
    EXPECT_TRUE(saetze.endsWith(QStringLiteral("Subkategorie VarChar, \r   DuSentences Binary)")));

    TempDir tmp;
    SentenceDatabase db;
    db.setDatabaseFile(tmp.file("t.avo"));
    ASSERT_TRUE(db.createDatabaseFile());
    // An empty list of messages means every table asked for was created; the first flag stands for
    // Saetze, as the later call with it false leaves no Saetze table.
    EXPECT_TRUE(db.createTables(true, true, true).isEmpty());
    // A row is put in first, so the empty select below shows the table was dropped and made anew,
    // not kept.
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO Kopfnotensaetze (Satznr) VALUES (0)")));
    // Saetze exists: one engine message; Kopfnotensaetze is dropped and made anew.
    const QStringList errors = db.createTables(true, false, true);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().contains(QStringLiteral("already exists")));
    EXPECT_EQ(db.select(QStringLiteral("SELECT * FROM Kopfnotensaetze"))->rowCount(), 0);
}

// The created file is encrypted. Its first 1024 bytes are compared with the header a plain SQLite
// file starts with.
TEST(SentenceDatabaseTables, CreatedFileDoesNotStartWithThePlainHeader)
{
    TempDir tmp;
    SentenceDbFixture fx(tmp.file("s.avo"));
    fx.saetze("Ober", "Kat", "Sub", 1, 1, 4, 1, {"Ein Satz."});
    fx.close();
    QFile file(fx.path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray head = file.read(1024);
    // The file holds at least 1024 bytes, so the header check below looks at a full first page.
    EXPECT_EQ(head.size(), 1024);
    // Every plain SQLite file starts with this string; an encrypted file's first page does not
    // show it.
    EXPECT_FALSE(head.startsWith("SQLite format 3"));

    SentenceDatabase reopened;
    // openWithKeyOrPlain tries the key first and the plain open second; hasEncryptionKey tells
    // which attempt worked.
    EXPECT_TRUE(reopened.openWithKeyOrPlain(fx.path()));
    EXPECT_TRUE(reopened.hasEncryptionKey());  // opened at the first attempt
    // The SQLCipher 3 file format.
    EXPECT_EQ(reopened.select("PRAGMA kdf_iter")->value(0), QStringLiteral("64000"));
    EXPECT_EQ(reopened.select("PRAGMA cipher_page_size")->value(0), QStringLiteral("1024"));
}

// The same entry point opens a plain file without a key. It fails on a file encrypted with any
// other key.
TEST(SentenceDatabaseOpen, PlainFileOpensAtTheSecondAttemptForeignKeyNever)
{
    TempDir tmp;
    SentenceDbFixture plain(tmp.file("plain.rbd"), SentenceDbFixture::Plain);
    plain.saetze("Ober", "Kat", "Sub", 1, 1, 4, 1, {"Ein Satz."});
    plain.close();
    SentenceDatabase db;
    // The keyed attempt fails on a plain file, so success here comes from the second, plain
    // attempt, as the absent key below shows.
    ASSERT_TRUE(db.openWithKeyOrPlain(plain.path()));
    EXPECT_FALSE(db.hasEncryptionKey());
    EXPECT_EQ(db.getSentences2Category("Ober", "Kat", "Sub", "1", 2, false, false), QStringLiteral("Ein Satz."));

    // Made through SqlDatabase with a key unknown to SentenceDatabase, so neither the keyed nor
    // the plain attempt can read it.
    SqlDatabase foreign;
    foreign.setDatabaseFile(tmp.file("foreign.avo"));
    foreign.setEncryptionKey("some other key");
    ASSERT_TRUE(foreign.createDatabaseFile());
    foreign.close();
    SentenceDatabase other;
    EXPECT_FALSE(other.openWithKeyOrPlain(tmp.file("foreign.avo")));
    // A failed open leaves no connection behind, so the calls below run against a closed database.
    EXPECT_FALSE(other.isOpen());
    // Queries on the failed connection give empty results.
    EXPECT_EQ(other.getCategories("1").categories, QString());
    EXPECT_EQ(other.getKopfnotenMainCats(), QString());
    // Writes on the closed connection report failure through their outcome instead of throwing.
    EXPECT_FALSE(other.putSatz2SGN("K", "U", "1", "x").ok());
    EXPECT_FALSE(other.isEditable());
}

// setGradeOrderFromDatabase reads the grade of record Nr 1 that serves class level 1. It sets the
// best grade string and whether grades ascend from it.
TEST(SentenceDatabaseOpen, BestGradeSetsTheGradeOrder)
{
    struct Case {
        const char* name;
        // With -1, the only record Nr 1 serves classes 5 to 10, so no record 1 covers class level
        // 1.
        int record1Grade;  // -1: no record 1 for class level 1
        const char* best;
        bool ascending;
    };
    // Grade 1 gives ascending order and grade 6 gives descending order. With no record 1 at level
    // 1, the best grade falls back to "1", ascending.
    const Case cases[] = {
        {"grade 1", 1, "1", true},
        {"grade 6 (Swiss)", 6, "6", false},
        {"no record 1", -1, "1", true},
    };
    for (const Case& c : cases) {
        TempDir tmp;
        SentenceDbFixture fx(tmp.file("s.avo"));
        // Insertion is skipped for the third case, leaving record 2 as the only record serving
        // class 1.
        if (c.record1Grade >= 0)
            fx.saetze("O", "K", "S", c.record1Grade, 1, 4, 1, {"x"});
        fx.saetze("O", "K", "S", 4, 1, 4, 2, {"y"})  // record 1 for classes 5-10 must not count
            .saetze("O", "K", "S", 3, 5, 10, 1, {"z"});
        fx.close();
        SentenceDatabase db;
        ASSERT_TRUE(db.openWithKeyOrPlain(fx.path())) << c.name;
        // The results land in the two public fields read below; the queries that filter by best
        // grade read these same fields.
        db.setGradeOrderFromDatabase();
        EXPECT_EQ(db.pBestNoteString, QString::fromUtf8(c.best)) << c.name;
        EXPECT_EQ(db.pHasNoteOrderASC, c.ascending) << c.name;
    }
}

// The best-grade query fails when Saetze is missing; the fields it sets then empty every later
// category query.
TEST(SentenceDatabaseOpen, FailingBestGradeQueryEmptiesTheCategoryLists)
{
    // A file without table Saetze: the best grade is empty, grades descend,
    // and every category list is empty.
    TempDir tmp;
    SentenceDatabase db;
    db.setDatabaseFile(tmp.file("leer.avo"));
    ASSERT_TRUE(db.createDatabaseFile());
    // With the first flag false no Saetze table is made, so the best-grade query has nothing to
    // read.
    ASSERT_TRUE(db.createTables(false, true, true).isEmpty());
    db.setGradeOrderFromDatabase();
    EXPECT_EQ(db.pBestNoteString, QString());
    // The failed query leaves the best grade empty and sets descending order, not the "1" and
    // ascending of a missing record 1.
    EXPECT_FALSE(db.pHasNoteOrderASC);
    EXPECT_EQ(db.getSuperCategories("1"), QString());
    EXPECT_EQ(db.getCategories("1").categories, QString());
}

// getSectionFromCatNum1 returns the grade of record Nr 1 for a class level: "1" when record 1
// serves it or none does, empty when the level is no number.
TEST_F(Queries, BestGradeQueryFailsOnANonNumberClassLevel)
{
    // Record Nr 1 serves classes 1 to 4 with grade 1.
    EXPECT_EQ(db.getSectionFromCatNum1("1"), QStringLiteral("1"));
    EXPECT_EQ(db.getSectionFromCatNum1("7"), QStringLiteral("1"));  // no record 1 serves 7
    // A level that is not a bare number yields an empty result rather than the fallback "1", so a
    // failed lookup and a missing record stay apart.
    EXPECT_EQ(db.getSectionFromCatNum1("1 or 1=1"), QString());
}

// Each category list filters the records serving a class level by the best grade or grade 0. The
// grade list of a sub-category lists every grade.
TEST_F(Queries, CategoryListsOfAClassLevel)
{
    // The categories list has one line per matching record, in record-number order, and
    // superCategories holds the super category of each line at the same position.
    const SentenceDatabase::CategoryLists two = db.getCategories("2");
    EXPECT_EQ(two.categories, lines({"Fleiß : Alle", "Fleiß : Alle", "Hilfsbereitschaft : Alle"}));
    EXPECT_EQ(two.superCategories, lines({"Arbeitsverhalten", "Arbeitsverhalten", "Sozialverhalten"}));
    // The distinct lists below hold each name once, which is why Arbeitsverhalten appears here
    // only once against twice above.
    EXPECT_EQ(db.getSuperCategories("2"), lines({"Arbeitsverhalten", "Sozialverhalten"}));
    EXPECT_EQ(db.getMainCats("2", "Arbeitsverhalten"), QStringLiteral("Fleiß"));
    EXPECT_EQ(db.getSubCats("2", "Arbeitsverhalten", "Fleiß"), QStringLiteral("Alle"));
    // A sub-category without a best-grade or grade-0 record is not listed,
    // but its grades are.
    EXPECT_EQ(db.getSubCats("2", "Sozialverhalten", "Konflikte"), QString());
    // Konflikte has only grade 2, so it is missing from the sub-category list above yet its grade
    // is listed.
    EXPECT_EQ(db.getSubCatSections("2", "Sozialverhalten", "Konflikte", "Streit"), QStringLiteral("2"));

    // Class level 10 stands as 10 (not 1): only the long-range records.
    EXPECT_EQ(db.getSuperCategories("10"), lines({"Arbeitsverhalten", "Sozialverhalten", "Fächer"}));
    EXPECT_EQ(db.getCategories("10").categories,
              lines({"Ordnung : Heft", "Hilfsbereitschaft : Alle", "Deutsch : Lesen"}));
    // Class level 3 is served by the Fleiß records (classes 1 to 4) and by Nr 5 Ordnung (classes 3
    // to 10), so both main categories appear.
    EXPECT_EQ(db.getMainCats("3", "Arbeitsverhalten"), lines({"Fleiß", "Ordnung"}));

    // A class level nothing serves, and one that is no number.
    for (const char* level : {"11", "", "x"}) {
        // "11" is beyond every record's last class; "" and "x" are no numbers. Each yields empty
        // lists rather than an error.
        EXPECT_EQ(db.getCategories(level).categories, QString()) << level;
        EXPECT_EQ(db.getCategories(level).superCategories, QString()) << level;
        EXPECT_EQ(db.getSuperCategories(level), QString()) << level;
        EXPECT_EQ(db.getMainCats(level, "Arbeitsverhalten"), QString()) << level;
        EXPECT_EQ(db.getSubCatSections(level, "Arbeitsverhalten", "Fleiß", "Alle"), QString()) << level;
    }
}

// getSubCatSections sorts grades by pHasNoteOrderASC; the field is read on each call, so changing
// it takes effect at once.
TEST_F(Queries, GradeListsFollowTheGradeOrder)
{
    // Fleiß : Alle serving class 2 has Nr 4 (grade 0) and Nr 1 to 3 (grades 1 to 3); ascending
    // order puts 0 first.
    EXPECT_EQ(db.getSubCatSections("2", "Arbeitsverhalten", "Fleiß", "Alle"), lines({"0", "1", "2", "3"}));
    db.pHasNoteOrderASC = false;
    EXPECT_EQ(db.getSubCatSections("2", "Arbeitsverhalten", "Fleiß", "Alle"), lines({"3", "2", "1", "0"}));
}

// The best grade set by hand replaces the one read from the file for every later category query.
TEST_F(Queries, CategoryFiltersUseTheBestGrade)
{
    // With best grade 2, class 2 matches Nr 2 (Fleiß, grade 2), Nr 4 (Fleiß, grade 0) and Nr 11
    // (Konflikte, grade 2). Hilfsbereitschaft, only grade 1, drops out, giving the three lines
    // below.
    db.pBestNoteString = QStringLiteral("2");
    EXPECT_EQ(db.getSubCats("2", "Sozialverhalten", "Konflikte"), QStringLiteral("Streit"));
    EXPECT_EQ(db.getCategories("2").categories,
              lines({"Fleiß : Alle", "Fleiß : Alle", "Konflikte : Streit"}));
    // A best grade that is no number (a failed best-grade query) empties
    // every category list, as a failing statement would.
    for (const char* best : {"", "eins", "1 OR 1=1"}) {
        db.pBestNoteString = QString::fromUtf8(best);
        EXPECT_EQ(db.getCategories("2").categories, QString()) << best;
        EXPECT_EQ(db.getSuperCategories("2"), QString()) << best;
        EXPECT_EQ(db.getMainCats("2", "Arbeitsverhalten"), QString()) << best;
        EXPECT_EQ(db.getSubCats("2", "Arbeitsverhalten", "Fleiß"), QString()) << best;
    }
}

// Each distinct list is sorted by the smallest Nr among the records of a value. The per-record
// categories list is sorted by Nr itself.
TEST(SentenceDatabaseOrder, DistinctListsFollowTheSmallestRecordNumber)
{
    // Rows inserted out of number order: each value is placed by the smallest
    // record number of its records.
    TempDir tmp;
    SentenceDbFixture fx(tmp.file("s.avo"));
    // Smallest numbers: Erste 2 (of 2 and 40), Dritte 10, Zweite 20 (of 30, 20 and 25); within
    // Zweite, C has 20, B has 25, and b1 25, b2 30.
    fx.saetze("Zweite", "B", "b2", 1, 1, 4, 30, {"x"})
        .saetze("Erste", "A", "a", 1, 1, 4, 2, {"x"})
        .saetze("Zweite", "C", "c", 0, 1, 4, 20, {"x"})
        .saetze("Erste", "A", "a", 0, 1, 4, 40, {"x"})
        .saetze("Zweite", "B", "b1", 1, 1, 4, 25, {"x"})
        .saetze("Dritte", "D", "d", 1, 1, 4, 10, {"x"});
    SentenceDatabase& db = fx.db();
    EXPECT_EQ(db.getSuperCategories("1"), lines({"Erste", "Dritte", "Zweite"}));
    EXPECT_EQ(db.getMainCats("1", "Zweite"), lines({"C", "B"}));
    EXPECT_EQ(db.getSubCats("1", "Zweite", "B"), lines({"b1", "b2"}));
    // Ordered by Nr 2, 10, 20, 25, 30, 40, so A : a appears at both ends, once per record.
    EXPECT_EQ(db.getCategories("1").categories, lines({"A : a", "D : d", "C : c", "B : b1", "B : b2", "A : a"}));
}

// Standard sentences are rows of a category; those with appendix index 0 are the sentences, and
// higher indexes are appendices of the sentence with the same Satznr.
TEST(SentenceDatabaseStandard, CategoriesSentencesAndAppendices)
{
    TempDir tmp;
    SentenceDbFixture fx(tmp.file("s.avo"));
    SentenceDatabase& db = fx.db();
    // With no rows the category list is an empty string, not an error.
    EXPECT_EQ(db.getStdCategories(), QString());  // empty table

    // The arguments after the category are a number, the Satznr and the appendix index, then the
    // text.
    fx.standard("Versetzung", 2, 1, 0, "_ wird versetzt.")
        .standard("Versetzung", 2, 2, 0, "_ wird nicht versetzt,")
        .standard("Versetzung", 2, 2, 1, "weil …")
        .standard("Versetzung", 2, 2, 2, "obwohl …")
        .standard("Versetzung", 2, 2, 3, "da\nZeile 2")
        .standard("Bemerkungen", 1, 1, 0, "Keine.");
    // Bemerkungen comes first though inserted last, so the list is not in insertion order.
    EXPECT_EQ(db.getStdCategories(), lines({"Bemerkungen", "Versetzung"}));
    // Only the rows with appendix index 0 count as sentences, one for Satznr 1 and one for Satznr
    // 2.
    EXPECT_EQ(db.getSentences2CategoryStd("Versetzung"), lines({"_ wird versetzt.", "_ wird nicht versetzt,"}));
    // The appendices of Satznr 2 follow their index. The line break inside the third one splits it
    // into two lines of the joined text, so four lines come from three rows.
    EXPECT_EQ(db.getAppendices2StdSentences("Versetzung", 2), lines({"weil …", "obwohl …", "da", "Zeile 2"}));
    EXPECT_EQ(db.getAppendices2StdSentences("Versetzung", 1), QString());
    EXPECT_EQ(db.getSentences2CategoryStd("Unbekannt"), QString());
}

// The structured forms keep each sentence's Satznr and each appendix whole, where the joined text
// form cannot tell a line break inside a sentence from one between sentences.
TEST(SentenceDatabaseStandard, EachSentenceKeepsItsSatznr)
{
    TempDir tmp;
    SentenceDbFixture fx(tmp.file("s.avo"));
    // A gap in Satznr and a line break inside a sentence shift nothing.
    fx.standard("V", 1, 1, 0, "Erste\nZeile")
        .standard("V", 1, 3, 0, "Dritte")
        .standard("V", 1, 3, 1, "Anhang\nmit Umbruch")
        .standard("V", 1, 3, 2, "");
    // Satznr 3 has an appendix index 0 row, so it is a sentence; the gap at 2 is kept rather than
    // closed up.
    const std::vector<SentenceDatabase::StdSentence> got = fx.db().getStdSentences("V");
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].satznr, 1);
    EXPECT_EQ(got[0].sentence, QStringLiteral("Erste\nZeile"));
    EXPECT_EQ(got[1].satznr, 3);
    EXPECT_EQ(got[1].sentence, QStringLiteral("Dritte"));
    // Inner line breaks and an empty appendix stay as they are, each a list entry of its own.
    EXPECT_EQ(fx.db().getStdAppendices("V", 3), QStringList({"Anhang\nmit Umbruch", ""}));
    // No row has Satznr 2, so it has no appendices, and an unknown category has no sentences.
    EXPECT_TRUE(fx.db().getStdAppendices("V", 2).isEmpty());
    EXPECT_TRUE(fx.db().getStdSentences("Fehlt").empty());
}

// A record's sentences are read back plain, joined by line feeds, or numbered as "Nr-position
// text" with a line feed after each line.
TEST(SentenceDatabaseSentences, PlainAndNumberedForms)
{
    TempDir tmp;
    SentenceDbFixture fx(tmp.file("s.avo"));
    // Record 12, grade 2, classes 1 to 10. Its Du sentences are "Du A" and an empty one; "Leer"
    // has no sentences at all.
    fx.saetze("O", "K", "S", 2, 1, 10, 12, {"A", "B"}, {"Du A", ""})
        .saetze("O", "K", "Leer", 1, 1, 10, 13, {}, {});
    SentenceDatabase& db = fx.db();

    EXPECT_EQ(db.getSentences2Category("O", "K", "S", "2", 3, false, false), QStringLiteral("A\nB"));
    // Each line is prefixed with the record number, a dash, its position from 1 and two spaces,
    // and ends with a line feed.
    EXPECT_EQ(db.getSentences2Category("O", "K", "S", "2", 10, false, true), QStringLiteral("12-1  A\n12-2  B\n"));
    // The empty second Du sentence still takes a line, so the text ends in a line feed.
    EXPECT_EQ(db.getSentences2Category("O", "K", "S", "2", 3, true, false), QStringLiteral("Du A\n"));
    // The one-string form takes "category : sub-category grade" with no super category, parsed as
    // splitCategoryLine does.
    EXPECT_EQ(db.getSentences2Category("K : S 2", 3, false, true), QStringLiteral("12-1  A\n12-2  B\n"));
    // Spaces around the separator and the parts are trimmed before matching.
    EXPECT_EQ(db.getSentences2Category("  K  :  S 2 ", 3, false, false), QStringLiteral("A\nB"));
    // The numbered form of an empty record is empty.
    EXPECT_EQ(db.getSentences2Category("O", "K", "Leer", "1", 3, false, true), QString());
    // No match: wrong grade, class level out of range, grade no number.
    EXPECT_EQ(db.getSentences2Category("O", "K", "S", "1", 3, false, false), QString());
    EXPECT_EQ(db.getSentences2Category("O", "K", "S", "2", 11, false, false), QString());
    EXPECT_EQ(db.getSentences2Category("K : S x", 3, false, false), QString());
    // Without the separator the whole string is the category and the grade is empty, so nothing
    // matches.
    EXPECT_EQ(db.getSentences2Category("K S 2", 3, false, false), QString());

    // Lookup by record number and class level, with no category names; 14 is no record and 11 is
    // past the last class 10.
    EXPECT_EQ(db.getSentences2CatNumber(12, "10", false), QStringLiteral("A\nB"));
    EXPECT_EQ(db.getSentences2CatNumber(12, "3", true), QStringLiteral("Du A\n"));
    EXPECT_EQ(db.getSentences2CatNumber(14, "3", false), QString());
    EXPECT_EQ(db.getSentences2CatNumber(12, "11", false), QString());
}

// getSentences2CatNumbers fetches many records in one call; for each number it must give what
// getSentences2CatNumber gives alone, including misses and duplicates.
TEST(SentenceDatabaseSentences, ManyRecordNumbersAtOnceMatchOneByOne)
{
    TempDir tmp;
    SentenceDbFixture fx(tmp.file("s.avo"));
    fx.db().beginTransaction();
    // Odd numbers serve classes 1 to 10, even ones 5 to 10. Class level 2 finds only the odd
    // records, level 5 finds all of them.
    for (int nr = 1; nr <= 80; ++nr)
        fx.saetze("O", "K", QString::number(nr), 1, nr % 2 ? 1 : 5, 10, nr, {QString("S%1-1").arg(nr), "x"},
                  {QString("Du %1").arg(nr)});
    fx.saetze("O", "K", "später", 1, 1, 10, 7, {"zweiter Satz 7"});  // the first record counts
    for (int nr : {1001, 1990})
        fx.saetze("O", "K", "hinten", 1, 1, 10, nr, {QString("S%1").arg(nr)}, {QString("Du %1").arg(nr)});
    fx.db().commit();
    SentenceDatabase& db = fx.db();
    // The list holds Nr 7 twice and Nr 200, which no record has.
    QList<qint64> asked = {7, 3, 4, 80, 79, 7, 200, 1, 2, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55,
                           56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70};
    // A list of over a thousand numbers, most of them missing, goes in more
    // than one statement: 1001 is found by the first, 1990 by the second.
    for (qint64 nr = 1000; nr < 2000; ++nr)
        asked << nr;
    for (bool du : {false, true}) {
        for (const char* level : {"2", "5"}) {
            // The map is keyed by record number; its values are UTF-8 bytes, hence the conversion
            // below.
            const RecordTexts all = db.getSentences2CatNumbers(asked, level, du);
            for (qint64 nr : asked) {
                const QString one = db.getSentences2CatNumber(nr, level, du);
                EXPECT_EQ(QString::fromUtf8(all.value(nr)), one) << nr << " " << level;
                // A number is in the map exactly when the single lookup finds a non-empty text, so
                // missing records add no empty entries.
                EXPECT_EQ(all.contains(nr), !one.isEmpty()) << nr << " " << level;
            }
        }
    }
    // A class level that is no number gives an empty map, as an empty list of numbers does.
    EXPECT_TRUE(db.getSentences2CatNumbers(asked, "x", false).isEmpty());
    EXPECT_TRUE(db.getSentences2CatNumbers({}, "2", false).isEmpty());
}

TEST(SentenceDatabaseSentences, LongRecordsGetEveryLineEnd)
{
    // Line ends at the edges of the 32-character blocks the swap works in
    // (at 31, 32 and 63) and in the rest after the last whole block (68).
    const QStringList lines = {QString(31, QLatin1Char('a')), QString(), QString(30, QChar(0xe4)), "Ende", "x"};
    const QString expected = lines.join(QLatin1Char('\n'));
    ASSERT_EQ(expected.size(), 70);
    TempDir tmp;
    SentenceDbFixture fx(tmp.file("s.avo"));
    // Both columns get the same lines, so the plain and Du reads are held to one expected text.
    fx.saetze("O", "K", "S", 1, 1, 10, 4, lines, lines);
    SentenceDatabase& db = fx.db();
    for (const bool du : {false, true}) {
        EXPECT_EQ(db.getSentences2Category("O", "K", "S", "1", 3, du, false), expected) << du;
        EXPECT_EQ(db.getSentences2CatNumber(4, "3", du), expected) << du;
        EXPECT_EQ(QString::fromUtf8(db.getSentences2CatNumbers({4}, "3", du).value(4)), expected) << du;
    }
    // Five lines give five line feeds in the numbered form, one after each line including the
    // empty one.
    EXPECT_EQ(db.getSentences2Category("O", "K", "S", "1", 3, false, true).count(QLatin1Char('\n')), 5);
}

// Every asked list starts with -5 and 1, then counts down from count to 1. With count 32 that is
// 34 numbers, 33 of them distinct, so the map must hold count + 1 entries.
TEST(SentenceDatabaseSentences, NumberListsOfEveryChunkShapeFindEachRecord)
{
    // Record numbers 1 to 970 and -5; the lists are asked in descending order
    // with one number twice, as long as one small chunk, one small chunk and
    // one more, one large chunk, one large and one more.
    TempDir tmp;
    SentenceDbFixture fx(tmp.file("s.avo"));
    fx.db().beginTransaction();
    for (int nr = 1; nr <= 970; ++nr)
        fx.saetze("O", "K", QString::number(nr), 1, 1, 10, nr, {QString("S%1").arg(nr)});
    // A negative record number is found like any other.
    fx.saetze("O", "K", "negativ", 1, 1, 10, -5, {"S-5"});
    fx.db().commit();
    for (const int count : {1, 32, 33, 960, 961, 970}) {
        QList<qint64> asked = {-5, 1};
        for (qint64 nr = count; nr >= 1; --nr)
            asked << nr;
        const RecordTexts found = fx.db().getSentences2CatNumbers(asked, "3", false);
        EXPECT_EQ(found.size(), count + 1) << count;
        for (const qint64 nr : asked)
            EXPECT_EQ(found.value(nr).toByteArray(), "S" + QByteArray::number(nr)) << count << " " << nr;
    }
}

// When two records serve the class level, only the first record's text is returned. A Du request
// on a record without Du sentences gives an empty text.
TEST(SentenceDatabaseSentences, DuFlagWithEmptyDuColumnAndTwoMatchingRecords)
{
    TempDir tmp;
    SentenceDbFixture fx(tmp.file("s.avo"));
    fx.saetze("O", "K", "S", 1, 1, 4, 7, {"Erster"})
        .saetze("O", "K", "S", 1, 3, 6, 8, {"Zweiter"}, {"Du Zweiter"});
    SentenceDatabase& db = fx.db();
    // Only Nr 7 serves class 2 and it has no Du sentences; the plain text is not returned in their
    // place.
    EXPECT_EQ(db.getSentences2Category("O", "K", "S", "1", 2, true, false), QString());
    // Classes 3 and 4 are served by Nr 7 and Nr 8; the result holds only record 7's sentence, as
    // the numbered form's prefix shows.
    EXPECT_EQ(db.getSentences2Category("O", "K", "S", "1", 3, false, false), QStringLiteral("Erster"));
    EXPECT_EQ(db.getSentences2Category("O", "K", "S", "1", 3, false, true), QStringLiteral("7-1  Erster\n"));
}

// The pick draws from the injected service, so a fixed sequence of values fixes the sentences
// chosen.
TEST(SentenceDatabaseSentences, RandomPickUsesTheRandomService)
{
    TempDir tmp;
    SentenceDbFixture fx(tmp.file("s.avo"));
    fx.saetze("O", "K", "S", 1, 1, 4, 1, {"eins", "zwei", "drei"}).saetze("O", "K", "Eins", 1, 1, 4, 2, {"nur"});
    fakes::Random random;
    // With three sentences, 0.0 lands on the first, 0.34 and 0.5 on the second and 0.999999 on the
    // third, as the expected list shows.
    random.values = {0.0, 0.34, 0.5, 0.999999};
    QStringList picked;
    for (int i = 0; i < 4; ++i)
        picked << fx.db().getRandSentence2Category("O", "K", "S", "1", 2, false, random);
    EXPECT_EQ(picked, QStringList({"eins", "zwei", "zwei", "drei"}));
    EXPECT_EQ(fx.db().getRandSentence2Category("O", "K", "Eins", "1", 2, false, random), QStringLiteral("nur"));
    // A sub-category with no record gives an empty pick.
    EXPECT_EQ(fx.db().getRandSentence2Category("O", "K", "Fehlt", "1", 2, false, random), QString());
}

TEST(SentenceDatabaseSentences, RandomPickSkipsEmptyLines)
{
    TempDir tmp;
    SentenceDbFixture fx(tmp.file("s.avo"));
    // Empty sentences are never picked. "Leer" holds only empty ones, so it gives an empty result.
    fx.saetze("O", "K", "S", 1, 1, 4, 1, {"", "eins", " ", "zwei", ""}).saetze("O", "K", "Leer", 1, 1, 4, 2, {"", ""});
    fakes::Random random;
    random.values = {0.0, 0.999999};
    // The value 0.0 picks "eins", not the empty line before it.
    EXPECT_EQ(fx.db().getRandSentence2Category("O", "K", "S", "1", 2, false, random), QStringLiteral("eins"));
    EXPECT_EQ(fx.db().getRandSentence2Category("O", "K", "S", "1", 2, false, random), QStringLiteral("zwei"));
    EXPECT_EQ(fx.db().getRandSentence2Category("O", "K", "Leer", "1", 2, false, random), QString());
}

// A write goes through only when exactly one record matches the categories, grade and class level;
// otherwise the outcome says why and nothing changes.
TEST(SentenceDatabaseSentences, WriteBackOnlyToExactlyOneRecord)
{
    TempDir tmp;
    SentenceDbFixture fx(tmp.file("s.avo"));
    fx.saetze("O", "K", "S", 1, 1, 4, 1, {"alt"})
        .saetze("O", "K", "Doppelt", 1, 1, 4, 2, {"eins"})
        .saetze("O", "K", "Doppelt", 1, 3, 6, 3, {"zwei"});
    SentenceDatabase& db = fx.db();
    using Out = SentenceDatabase::WriteOutcome;

    // The carriage return written comes back as a line feed when the text is read.
    EXPECT_EQ(db.putSentences2Category("O", "K", "S", "1", 2, false, "neu\rzweite").status, Out::Written);
    EXPECT_EQ(db.getSentences2Category("O", "K", "S", "1", 2, false, false), QStringLiteral("neu\nzweite"));
    // Writing the Du column leaves the plain sentences as they were, as the read after it shows.
    EXPECT_EQ(db.putSentences2Category("K:S 1", 2, true, "Du neu").status, Out::Written);
    EXPECT_EQ(db.getSentences2Category("O", "K", "S", "1", 2, true, false), QStringLiteral("Du neu"));
    EXPECT_EQ(db.getSentences2Category("O", "K", "S", "1", 2, false, false), QStringLiteral("neu\nzweite"));

    // Several records (overlapping class ranges) or none: nothing written.
    EXPECT_EQ(db.putSentences2Category("O", "K", "Doppelt", "1", 3, false, "X").status, Out::NotUnique);
    EXPECT_EQ(db.putSentences2Category("O", "K", "Fehlt", "1", 3, false, "X").status, Out::NotUnique);
    EXPECT_EQ(db.putSentences2Category("K : Doppelt 1", 4, false, "X").status, Out::NotUnique);
    EXPECT_EQ(db.getSentences2CatNumber(2, "1", false), QStringLiteral("eins"));
    EXPECT_EQ(db.getSentences2CatNumber(3, "6", false), QStringLiteral("zwei"));
    // At class 2 only Nr 2 matches, so the same write succeeds.
    EXPECT_EQ(db.putSentences2Category("O", "K", "Doppelt", "1", 2, false, "X").status, Out::Written);

    // A grade that is no number and a refused update are failures with a code.
    const Out noNumber = db.putSentences2Category("O", "K", "S", "eins", 2, false, "X");
    EXPECT_EQ(noNumber.status, Out::Failed);
    EXPECT_NE(noNumber.errorCode, 0);
    // The trigger aborts every update of Saetze, so the write reaches the engine and is refused
    // there.
    ASSERT_TRUE(db.execute("CREATE TRIGGER nein BEFORE UPDATE ON Saetze BEGIN SELECT RAISE(ABORT, 'nein'); END"));
    const Out refused = db.putSentences2Category("O", "K", "S", "1", 2, false, "X");
    EXPECT_EQ(refused.status, Out::Failed);
    EXPECT_EQ(refused.errorCode, 19);  // SQLITE_CONSTRAINT
    // The refused write leaves the text of the earlier successful one.
    EXPECT_EQ(db.getSentences2Category("O", "K", "S", "1", 2, false, false), QStringLiteral("neu\nzweite"));
}

// Quotes, semicolons and comment marks in names and texts go in and come back unchanged through
// each read and write.
TEST(SentenceDatabaseSentences, TextsWithApostrophesAndNumberLikeSentencesStayIntact)
{
    TempDir tmp;
    SentenceDbFixture fx(tmp.file("s.avo"));
    const QString cat = QStringLiteral("Schüler's Fleiß");
    // A sub-category name holding a quote, a statement separator and a comment mark must still
    // match exactly.
    const QString sub = QStringLiteral("Heft'); DROP TABLE Saetze; --");
    // "007" stays text with its leading zeros, as "0012" does after the write below.
    fx.saetze("Arbeit's", cat, sub, 1, 1, 4, 1, {"Er ist's.", "007"}, {"Du bist's."})
        .standard("Kat'", 1, 1, 0, "Satz'")
        .standard("Kat'", 1, 1, 1, "Anhang'")
        .criterion("Kopf'", "Unter'", 1, "Kriterium'");
    SentenceDatabase& db = fx.db();

    EXPECT_EQ(db.getCategories("1").categories, cat + " : " + sub);
    EXPECT_EQ(db.getSuperCategories("1"), QStringLiteral("Arbeit's"));
    EXPECT_EQ(db.getMainCats("1", "Arbeit's"), cat);
    EXPECT_EQ(db.getSubCats("1", "Arbeit's", cat), sub);
    EXPECT_EQ(db.getSubCatSections("1", "Arbeit's", cat, sub), QStringLiteral("1"));
    EXPECT_EQ(db.getSentences2Category("Arbeit's", cat, sub, "1", 1, false, false), QStringLiteral("Er ist's.\n007"));
    EXPECT_EQ(db.getSentences2Category(cat + " : " + sub + " 1", 1, true, false), QStringLiteral("Du bist's."));
    EXPECT_TRUE(db.putSentences2Category("Arbeit's", cat, sub, "1", 1, false, "Sie ist's.\r0012").ok());
    EXPECT_EQ(db.getSentences2CatNumber(1, "1", false), QStringLiteral("Sie ist's.\n0012"));

    EXPECT_EQ(db.getStdCategories(), QStringLiteral("Kat'"));
    EXPECT_EQ(db.getSentences2CategoryStd("Kat'"), QStringLiteral("Satz'"));
    EXPECT_EQ(db.getAppendices2StdSentences("Kat'", 1), QStringLiteral("Anhang'"));
    EXPECT_EQ(db.getKopfnotenMainCats(), QStringLiteral("Kopf'"));
    EXPECT_EQ(db.getKopfnotenSubCats("Kopf'"), QStringLiteral("Unter'"));
    EXPECT_TRUE(db.putSatz2SGN("Kopf'", "Unter'", "1", "Neu's").ok());
    // Rating 0 returns the criterion text, which is what putSatz2SGN changed.
    EXPECT_EQ(db.getKopfnotenSentence("1", 0, false), QStringLiteral("Neu's"));
}

// Kopfnoten lists follow the sentence-group numbers. A sentence is looked up by group and rating,
// with rating 0 giving the criterion text.
TEST(SentenceDatabaseKopfnoten, ListsAndSentences)
{
    TempDir tmp;
    SentenceDbFixture fx(tmp.file("s.avo"));
    SentenceDatabase& db = fx.db();
    EXPECT_EQ(db.getKopfnotenMainCats(), QString());
    // Inserted out of order; the lists follow the sentence-group numbers.
    fx.criterion("Sozialverhalten", "Umgang", 20, "Ist höflich")
        .criterion("Arbeitsverhalten", "Sorgfalt", 12, "Arbeitet sauber", "1")
        .criterion("Arbeitsverhalten", "Lernbereitschaft", 10, "Ist interessiert")
        .criterion("Arbeitsverhalten", "Lernbereitschaft", 11, "Fragt nach")
        .kopfnote("Arbeitsverhalten", "Nur Sätze", 5, 1, "ohne Kriterium");

    EXPECT_EQ(db.getKopfnotenMainCats(), lines({"Arbeitsverhalten", "Sozialverhalten"}));
    // Lernbereitschaft (10) comes before Sorgfalt (12). "Nur Sätze", with only a row of Satznr 1,
    // is not listed.
    EXPECT_EQ(db.getKopfnotenSubCats("Arbeitsverhalten"), lines({"Lernbereitschaft", "Sorgfalt"}));
    EXPECT_EQ(db.getKopfnotenSubCats("Fehlt"), QString());

    struct Case {
        int rating;
        bool du;
        const char* expected;
    };
    // Rating 5 yields the text ending in 1 and rating 1 the one ending in 5. A Du request with
    // rating 0 gives an empty text.
    for (const Case& c : {Case{5, false, "Fragt nach 1"}, Case{1, false, "Fragt nach 5"},
                          Case{3, true, "Du Fragt nach 3"}, Case{0, false, "Fragt nach"}, Case{0, true, ""}})
        EXPECT_EQ(db.getKopfnotenSentence("11", c.rating, c.du), QString::fromUtf8(c.expected)) << c.rating;
    // A group with no rows gives an empty text.
    EXPECT_EQ(db.getKopfnotenSentence("99", 5, false), QString());

    // The inserts: weight "1", the editable flag as given.
    auto row = db.select("SELECT Gewicht, Aenderbar FROM Kopfnotensaetze WHERE Satzgruppennr = 12 AND Satznr = 0");
    ASSERT_TRUE(row);
    // The weight is parsed as a number, so stored forms of 1 such as "1" and "1.0" compare equal.
    EXPECT_EQ(text::val(row->value("Gewicht")), 1.0);
    EXPECT_EQ(row->value("Aenderbar"), QStringLiteral("1"));
}

// Weight and criterion text updates hit the rows with Satznr 0 of one group in one category.
TEST(SentenceDatabaseKopfnoten, WeightAndCriterionTextUpdates)
{
    TempDir tmp;
    SentenceDbFixture fx(tmp.file("s.avo"));
    fx.criterion("Arbeitsverhalten", "Sorgfalt", 12, "Arbeitet sauber");
    // A second row with Satznr 0, so updates reach more than one criterion row.
    fx.kopfnote("Arbeitsverhalten", "Sorgfalt", 12, 0, "Zweite Zeile", "Du-Form");  // a second criterion row
    SentenceDatabase& db = fx.db();
    auto criterionRows = [&] {
        return db.select("SELECT Satz, DuSatz, Gewicht FROM Kopfnotensaetze WHERE Satzgruppennr = 12 AND "
                         "Satznr = 0 ORDER BY rowid");
    };

    // The weight is written as a number and read back as "1.5".
    ASSERT_TRUE(db.putGewicht2SGN("Arbeitsverhalten", "Sorgfalt", "12", 1.5).ok());
    // Spaces around the group number are trimmed before it is used.
    ASSERT_TRUE(db.putSatz2SGN("Arbeitsverhalten", "Sorgfalt", " 12 ", "Arbeitet sorgfältig").ok());
    auto rows = criterionRows();
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->rowCount(), 2);
    EXPECT_EQ(rows->valueAt(0, "Gewicht"), QStringLiteral("1.5"));
    EXPECT_EQ(rows->valueAt(0, "Satz"), QStringLiteral("Arbeitet sorgfältig"));
    // putSatz2SGN changes the Satz column only, so the second row's Du text stays.
    EXPECT_EQ(rows->valueAt(1, "DuSatz"), QStringLiteral("Du-Form"));  // DuSatz kept
    // The sentences of the criterion are untouched.
    EXPECT_EQ(db.getKopfnotenSentence("12", 5, false), QStringLiteral("Arbeitet sauber 1"));

    // Other category: nothing changes, nothing fails.
    EXPECT_TRUE(db.putGewicht2SGN("Sozialverhalten", "Sorgfalt", "12", 2).ok());
    EXPECT_EQ(criterionRows()->valueAt(0, "Gewicht"), QStringLiteral("1.5"));

    // A group number that is no number, and refused updates: failures with a code.
    EXPECT_FALSE(db.putGewicht2SGN("Arbeitsverhalten", "Sorgfalt", "12 or 1=1", 2).ok());
    // An empty group number is no number and fails like the one above.
    EXPECT_FALSE(db.putSatz2SGN("Arbeitsverhalten", "Sorgfalt", "", "x").ok());
    ASSERT_TRUE(db.execute("CREATE TRIGGER nein BEFORE UPDATE ON Kopfnotensaetze BEGIN SELECT RAISE(ABORT, 'nein'); END"));
    const SentenceDatabase::WriteOutcome weight = db.putGewicht2SGN("Arbeitsverhalten", "Sorgfalt", "12", 2);
    EXPECT_EQ(weight.status, SentenceDatabase::WriteOutcome::Failed);
    EXPECT_EQ(weight.errorCode, 19);
    // SQLITE_CONSTRAINT, which the RAISE(ABORT) in the trigger produces for each refused update.
    EXPECT_EQ(db.putSatz2SGN("Arbeitsverhalten", "Sorgfalt", "12", "x").errorCode, 19);
    EXPECT_EQ(criterionRows()->valueAt(0, "Satz"), QStringLiteral("Arbeitet sorgfältig"));
}

// insertDBRec fills id and an empty Subkategorie itself. A failed insert returns false and writes
// a report naming the table and ending in the record's key.
TEST(SentenceDatabaseInsert, RecordsGetTheirDerivedColumnsAndFailuresAReport)
{
    TempDir tmp;
    SentenceDbFixture fx(tmp.file("s.avo"));
    SentenceDatabase& db = fx.db();
    // An empty sub-category is stored as "Alle"; the carriage returns are passed in as they are.
    ASSERT_TRUE(db.insertDBRec("O", "K", "", 2, 3, 4, 5, "a\rb", "c\rd"));
    auto row = db.select("SELECT * FROM Saetze");
    ASSERT_TRUE(row);
    // The id is derived from the record's numbers; start class 3, end class 4 and Nr 5 give 30005.
    EXPECT_EQ(row->value("id"), QStringLiteral("30005"));
    EXPECT_EQ(row->value("Subkategorie"), QStringLiteral("Alle"));
    EXPECT_EQ(row->value("Note"), QStringLiteral("2"));
    // Insertion stores the carriage return unchanged; only reading turns it into a line feed.
    EXPECT_EQ(row->value("DuSentences"), QStringLiteral("c\rd"));

    // With all three tables gone, each insert below fails.
    ASSERT_TRUE(db.execute("DROP TABLE Saetze"));
    ASSERT_TRUE(db.execute("DROP TABLE Standardsaetze"));
    ASSERT_TRUE(db.execute("DROP TABLE Kopfnotensaetze"));
    QString report;
    EXPECT_FALSE(db.insertDBRec("O", "K", "S", 2, 3, 4, 5, "a", "b", &report));
    EXPECT_TRUE(report.endsWith(QStringLiteral(": 30005"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("Saetze")));
    // The key is the category, a dash and the three numbers joined: "Kat" and 1, 2, 3 give
    // "Kat-123".
    EXPECT_FALSE(db.insertStdDBRec("Kat", 1, 2, 3, "S", &report));
    EXPECT_TRUE(report.endsWith(QStringLiteral(": Kat-123"))) << report.toStdString();
    EXPECT_FALSE(db.insertKopfnotenDBRec("Kat", "U", 7, 0, "Satz", "Du", "1", &report));
    // The category, a dash, group 7, Satznr 0 and the sentence text give "Kat-70Satz".
    EXPECT_TRUE(report.endsWith(QStringLiteral(": Kat-70Satz"))) << report.toStdString();
}

// isEditable is false without a connection and for a file that cannot be opened for writing.
TEST(SentenceDatabaseEditable, OpenWritableFileIsEditableReadOnlyIsNot)
{
    TempDir tmp;
    SentenceDbFixture fx(tmp.file("s.avo"));
    fx.close();
    SentenceDatabase db;
    EXPECT_FALSE(db.isEditable());  // not connected
    ASSERT_TRUE(db.openWithKeyOrPlain(fx.path()));
    EXPECT_TRUE(db.isEditable());
    db.close();

    // The file is left readable by its owner only.
    QFile::setPermissions(fx.path(), QFile::ReadOwner | QFile::ReadUser);
    QFile probe(fx.path());
    // A user who can still open it for writing, such as root, would make the check below
    // meaningless, so it is skipped.
    if (probe.open(QIODevice::ReadWrite))
        GTEST_SKIP() << "file permissions do not apply to this user";
    SentenceDatabase readOnly;
    ASSERT_TRUE(readOnly.openWithKeyOrPlain(fx.path()));
    EXPECT_FALSE(readOnly.isEditable());
}

// bareNumber accepts a whole string that is one decimal number, with surrounding spaces allowed.
// Integers become qlonglong and other forms double; anything else gives no value.
TEST(SentenceDatabaseHelpers, BareNumbersAndCategoryLines)
{
    struct NumberCase {
        const char* text;
        QVariant expected;  // invalid: no number
    };
    // "0x10", a trailing "e", a lone "-" and trailing words give no value; "99999999999999999999"
    // is past the qlonglong range, so it becomes the double 1e20.
    const NumberCase numbers[] = {
        {"1", qlonglong(1)}, {" 10 ", qlonglong(10)}, {"-3", qlonglong(-3)}, {"1.5", 1.5},
        {".5", 0.5},         {"2e1", 20.0},           {"", QVariant()},      {"eins", QVariant()},
        {"1 OR 1=1", QVariant()}, {"0x10", QVariant()}, {"5.", 5.0}, {"+7", qlonglong(7)},
        {"1e", QVariant()},       {"-", QVariant()},      {"1e-1", 0.1},  {"99999999999999999999", 1e20},
    };
    for (const NumberCase& c : numbers) {
        const std::optional<QVariant> n = SentenceDatabase::bareNumber(QString::fromUtf8(c.text));
        EXPECT_EQ(n.has_value(), c.expected.isValid()) << c.text;
        if (n && c.expected.isValid()) {
            // The type is checked too, so 20.0 from "2e1" does not pass as the integer 20.
            EXPECT_EQ(n->typeId(), c.expected.typeId()) << c.text;
            EXPECT_EQ(*n, c.expected) << c.text;
        }
    }

    auto parts = SentenceDatabase::splitCategoryLine("X : Y 2", " : ");
    EXPECT_EQ(parts.category, "X");
    EXPECT_EQ(parts.subCategory, "Y");
    EXPECT_EQ(parts.grade, "2");
    // The bare ":" separator also works, with spaces around the parts trimmed.
    parts = SentenceDatabase::splitCategoryLine("X : Y 2", ":");
    EXPECT_EQ(parts.category, "X");
    EXPECT_EQ(parts.subCategory, "Y");
    EXPECT_EQ(parts.grade, "2");
    parts = SentenceDatabase::splitCategoryLine("A : Bc : C 1", " : ");  // the rest stops at a further separator
    EXPECT_EQ(parts.subCategory, "B");
    EXPECT_EQ(parts.grade, "c");
    // Without a separator the whole line is the category and the grade is empty.
    parts = SentenceDatabase::splitCategoryLine("Ohne Trenner", " : ");
    EXPECT_EQ(parts.category, "Ohne Trenner");
    EXPECT_EQ(parts.grade, "");
}

// Results of every query must be equal before and after createIndexes, and the class-range query
// must run on the covering index.
TEST_F(Queries, IndexesChangeNoResultAndAreUsed)
{
    // Duplicates whose index order differs from their table order.
    fx.saetze("Fächer", "Mathe", "Rechnen", 1, 5, 10, 30, {"zuerst eingefügt"})
        .saetze("Fächer", "Mathe", "Rechnen", 1, 2, 10, 30, {"danach eingefügt"})
        .saetze("Fächer", "Deutsch", "Lesen", 1, 9, 10, 19, {"x"})
        .saetze("Fächer", "Deutsch", "Lesen", 0, 8, 10, 19, {"y"});
    // Collects the results of many queries for class levels 1, 2, 3, 7 and 10, so one comparison
    // covers them all.
    auto everything = [&] {
        QStringList out;
        for (const char* level : {"1", "2", "3", "7", "10"}) {
            const auto lists = db.getCategories(level);
            out << lists.categories << lists.superCategories << db.getSuperCategories(level)
                << db.getMainCats(level, "Arbeitsverhalten") << db.getSubCats(level, "Sozialverhalten", "Konflikte")
                << db.getSubCatSections(level, "Arbeitsverhalten", "Fleiß", "Alle")
                << db.getSentences2Category("Arbeitsverhalten", "Fleiß", "Alle", "1", QString(level).toInt(), false, true)
                << db.getSentences2Category("Fleiß : Alle 2", QString(level).toInt(), false, false)
                << db.getSentences2CatNumber(5, level, false) << db.getSentences2CatNumber(30, level, false)
                << db.getSentences2Category("Fächer", "Mathe", "Rechnen", "1", QString(level).toInt(), false, true)
                << db.getSentences2Category("Mathe : Rechnen 1", QString(level).toInt(), false, false)
                << db.getMainCats(level, "Fächer") << db.getSubCats(level, "Fächer", "Deutsch");
        }
        return out;
    };
    const QStringList before = everything();
    // At levels served by both Nr 30 records the first inserted one is returned, which the indexes
    // must not change.
    EXPECT_TRUE(before.contains("zuerst eingefügt"));
    EXPECT_TRUE(db.createIndexes().isEmpty());
    // Creating the indexes again reports no error and keeps results the same.
    EXPECT_TRUE(db.createIndexes().isEmpty());  // a second time changes nothing
    EXPECT_EQ(everything(), before);

    // The query has the shape of the category filter, with its values passed as parameters.
    auto plan = db.select("EXPLAIN QUERY PLAN SELECT Oberkategorie, Kategorie, Subkategorie, Nr FROM Saetze "
                          "WHERE (Note = ? OR Note = 0) and Startklasse <= ? AND Endklasse >= ? ORDER BY Nr",
                          {1, 5, 5});
    ASSERT_TRUE(plan);
    // The first step of the plan uses the index qm_saetze_klasse as a covering index, so it reads
    // no table rows.
    EXPECT_TRUE(plan->valueAt(0, "detail").contains("COVERING INDEX qm_saetze_klasse"))
        << plan->valueAt(0, "detail").toStdString();
}
