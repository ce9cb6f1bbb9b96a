// The built demo databases in the build's demo folder: they open with the
// program's key and answer every query the program makes on them.

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QDir>
#include <gtest/gtest.h>

#include "DemoSource.h"
#include "SentenceDatabase.h"
#include "TempDir.h"

namespace {

// Both demo files sit in the folder the build passes as QM_DEMO_DIR. The tests below expect the
// German file to have best grade 1 with ascending grades, and the Swiss file best grade 6 with
// descending grades.
const QString kGerman = QStringLiteral(QM_DEMO_DIR "/Rodazizizaroveverid2010.avo");
const QString kSwiss = QStringLiteral(QM_DEMO_DIR "/Rurizazaririvuzezoz2010-Schweiz.rbd");

// Turns a newline-joined answer into its lines. An empty answer gives an empty list, because
// splitting an empty QString gives one empty item, which would make every size check below count
// one. For example, a, newline, b gives two items, and an empty answer gives none.
QStringList lines(const QString& list)
{
    return list.isEmpty() ? QStringList() : list.split(QChar('\n'));
}

// Opens a demo file as the program does and insists that the key was needed.
void openDemo(SentenceDatabase& db, const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    // A plain SQLite file begins with the text SQLite format 3 in its first 16 bytes. This check
    // shows the file on disk is encrypted, without relying on the open call alone.
    EXPECT_FALSE(file.read(16).startsWith("SQLite format 3")) << "not encrypted";
    ASSERT_TRUE(db.openWithKeyOrPlain(path));
    // openWithKeyOrPlain can succeed either way, so hasEncryptionKey tells whether the key was
    // actually used.
    ASSERT_TRUE(db.hasEncryptionKey()) << "opened only without the key";
    // The tests read pBestNoteString and pHasNoteOrderASC only after this call.
    db.setGradeOrderFromDatabase();
}

}  // namespace

TEST(DemoDatabase, GermanAnswersEveryCategoryQueryOfEveryClassLevel)
{
    SentenceDatabase db;
    openDemo(db, kGerman);
    EXPECT_EQ(db.pBestNoteString, QStringLiteral("1"));
    EXPECT_TRUE(db.pHasNoteOrderASC);

    // Walks the whole tree at each class level from 1 to 10: super categories, main categories,
    // sub-categories, the grades offered for each, then the sentences for each grade. SCOPED_TRACE
    // names the level of any failure.
    for (int level = 1; level <= 10; ++level) {
        const QString k = QString::number(level);
        SCOPED_TRACE("class level " + k.toStdString());
        const auto cats = db.getCategories(k);
        ASSERT_FALSE(cats.categories.isEmpty());
        // The two answers are parallel lists, with one super-category line for each category line.
        EXPECT_EQ(lines(cats.categories).size(), lines(cats.superCategories).size());
        EXPECT_EQ(lines(db.getSuperCategories(k)),
                  (QStringList{QStringLiteral("Arbeitsverhalten"), QStringLiteral("Sozialverhalten"),
                               QString::fromUtf8("Fächer")}));
        for (const QString& super : lines(db.getSuperCategories(k))) {
            const QStringList mains = lines(db.getMainCats(k, super));
            EXPECT_GE(mains.size(), 2) << super.toStdString();
            for (const QString& cat : mains) {
                const QStringList subs = lines(db.getSubCats(k, super, cat));
                EXPECT_FALSE(subs.isEmpty()) << cat.toStdString();
                for (const QString& sub : subs) {
                    const QStringList grades = lines(db.getSubCatSections(k, super, cat, sub));
                    EXPECT_GE(grades.size(), 4) << sub.toStdString();
                    for (const QString& grade : grades) {
                        // Each grade is asked for twice. The first query uses separate keys. The
                        // second uses one combined key of category, " : ", sub-category, a space
                        // and the grade, for example Fleiß : Mitarbeit 1. The source parser
                        // rejects names that contain " : ".
                        EXPECT_FALSE(db.getSentences2Category(super, cat, sub, grade, level, false, false).isEmpty())
                            << sub.toStdString() << " " << grade.toStdString();
                        EXPECT_FALSE(
                            db.getSentences2Category(cat + " : " + sub + " " + grade, level, false, true).isEmpty());
                        // Du forms are required only for Arbeitsverhalten from class 3 on, the
                        // same records for which DemoSourceTest demands a Du form for every
                        // sentence. As the failure message says, passing true as the sixth
                        // argument asks for them.
                        if (super == QLatin1String("Arbeitsverhalten") && level >= 3) {
                            EXPECT_FALSE(db.getSentences2Category(super, cat, sub, grade, level, true, false).isEmpty())
                                << "Du form of " << sub.toStdString() << " " << grade.toStdString();
                        }
                    }
                }
            }
        }
    }
}

TEST(DemoDatabase, GermanServesSentenceNumbersStandardSentencesAndPrintList)
{
    SentenceDatabase db;
    openDemo(db, kGerman);
    // The readable German sources the file was built from serve as the expected answers. Each
    // record's sentences are compared joined by newlines.
    const demo::Sources src = demo::readFolder(QStringLiteral(QM_DATA_DIR "/de"));

    // Every record resolves by its number at every class level of its range.
    for (const demo::SentenceRecord& r : src.records)
        for (int level = r.startklasse; level <= r.endklasse; ++level)
            EXPECT_EQ(db.getSentences2CatNumber(r.nr, QString::number(level), false), r.sentences.join(QChar('\n')))
                << "Nr " << r.nr << " class " << level;

    // Standard categories come back sorted, each with its sentences.
    const QStringList std = lines(db.getStdCategories());
    // Comparing with a sorted copy shows the answer is alphabetical, even though DemoSourceTest
    // requires the categories to be stored out of alphabetical order in the sources.
    QStringList sorted = std;
    sorted.sort();
    EXPECT_GE(std.size(), 3);
    EXPECT_EQ(std, sorted);
    int appendices = 0;
    for (const QString& cat : std) {
        const QStringList sentences = lines(db.getSentences2CategoryStd(cat));
        EXPECT_FALSE(sentences.isEmpty()) << cat.toStdString();
        // The standard-sentence parser numbers sentences from 1 within a category, so 1 up to the
        // count covers each sentence. Appendices only need to exist somewhere, not for every
        // sentence.
        for (int i = 1; i <= sentences.size(); ++i)
            appendices += lines(db.getAppendices2StdSentences(cat, i)).size();
    }
    EXPECT_GT(appendices, 0);

    // The sentence-list printing window's own query: every row in 1 to 10.
    const auto rows = db.select(QStringLiteral(
        "SELECT Startklasse, Endklasse, Oberkategorie, Kategorie, Subkategorie, Nr FROM Saetze WHERE (Note = 1 OR "
        "Note = 0) ORDER BY Startklasse, Endklasse, Oberkategorie, Nr"));
    // A result must exist before rows is dereferenced below.
    ASSERT_TRUE(rows.has_value());
    EXPECT_GT(rows->rowCount(), 30);
    // In the order of the SELECT, column 0 is Startklasse, 1 is Endklasse and 3 is Kategorie. A
    // backslash is a character the source parser refuses in category names.
    for (int r = 0; r < rows->rowCount(); ++r) {
        EXPECT_GE(rows->valueAt(r, 0).toInt(), 1);
        EXPECT_LE(rows->valueAt(r, 1).toInt(), 10);
        EXPECT_FALSE(rows->valueAt(r, 3).contains(QChar('\\')));
    }
}

TEST(DemoDatabase, GermanConductGradeCatalogue)
{
    SentenceDatabase db;
    openDemo(db, kGerman);
    const QStringList mains = lines(db.getKopfnotenMainCats());
    // Exactly these two main categories, with three sub-categories each, matching the catalogue
    // checks in DemoSourceTest.
    ASSERT_EQ(mains, (QStringList{QStringLiteral("Arbeitsverhalten"), QStringLiteral("Sozialverhalten")}));
    for (const QString& main : mains)
        EXPECT_EQ(lines(db.getKopfnotenSubCats(main)).size(), 3) << main.toStdString();

    // The conduct-grade window's own catalogue query.
    const auto rows = db.select(QStringLiteral("SELECT DISTINCT Kategorie, Unterkategorie, Satzgruppennr, Satz, "
                                               "Gewicht, Aenderbar FROM Kopfnotensaetze WHERE Satznr = 0 ORDER BY "
                                               "Satzgruppennr"));
    ASSERT_TRUE(rows.has_value());
    ASSERT_GT(rows->rowCount(), 6);
    QSet<double> weights;
    int editable = 0, withDu = 0;
    for (int r = 0; r < rows->rowCount(); ++r) {
        const QString sgn = rows->valueAt(r, QStringLiteral("Satzgruppennr"));
        weights.insert(rows->valueAt(r, QStringLiteral("Gewicht")).toDouble());
        editable += rows->valueAt(r, QStringLiteral("Aenderbar")) == QLatin1String("1");
        // Rating 0 must return the Satz of the Satznr 0 row. Ratings 1 to 5 must each give text,
        // matching the six sentences the criteria parser requires.
        EXPECT_EQ(db.getKopfnotenSentence(sgn, 0, false), rows->valueAt(r, QStringLiteral("Satz")));
        for (int rating = 1; rating <= 5; ++rating)
            EXPECT_FALSE(db.getKopfnotenSentence(sgn, rating, false).isEmpty()) << sgn.toStdString();
        // Only rating 5 is probed for a Du form. Some criteria must have one and some must not.
        withDu += !db.getKopfnotenSentence(sgn, 5, true).isEmpty();
    }
    // Exactly these three weights occur, the same set the source test expects from the catalogue.
    EXPECT_EQ(weights, (QSet<double>{1.0, 1.5, 2.0}));
    EXPECT_GT(editable, 0);
    EXPECT_GT(withDu, 0);
    EXPECT_LT(withDu, rows->rowCount());
}

TEST(DemoDatabase, SwissHasBestGrade6AndDescendingGrades)
{
    SentenceDatabase db;
    openDemo(db, kSwiss);
    // The Swiss file reverses the grade order: best grade 6, with grades descending.
    EXPECT_EQ(db.pBestNoteString, QStringLiteral("6"));
    EXPECT_FALSE(db.pHasNoteOrderASC);
    for (int level = 1; level <= 10; ++level) {
        const QString k = QString::number(level);
        const QStringList supers = lines(db.getSuperCategories(k));
        ASSERT_FALSE(supers.isEmpty()) << level;
        // value(0) gives an empty string instead of failing when a list is empty. The first
        // sub-category of the first main category stands for the whole level.
        const QString cat = lines(db.getMainCats(k, supers[0])).value(0);
        const QString sub = lines(db.getSubCats(k, supers[0], cat)).value(0);
        // Grades are listed best first, from 6 down to 3, the range the Swiss sources allow.
        EXPECT_EQ(db.getSubCatSections(k, supers[0], cat, sub), QStringLiteral("6\n5\n4\n3")) << level;
    }
    EXPECT_FALSE(db.getKopfnotenMainCats().isEmpty());
    EXPECT_FALSE(db.getStdCategories().isEmpty());
}

TEST(DemoDatabase, BuilderKeepsTheOldFileWhenASourceIsFaulty)
{
    TempDir tmp;
    // The builder runs on a copy of the Swiss sources, so one of them can be spoiled without
    // touching the real ones.
    QDir().mkpath(tmp.file("src"));
    for (const char* name : {"saetze.txt", "standardsaetze.txt", "kopfnoten.txt"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(QM_DATA_DIR "/ch/") + QLatin1String(name), tmp.file("src/") + name));
    const QString target = tmp.file("out.rbd");
    // Runs the builder program given as QM_BUILD_DEMO_DB with the source folder and the target
    // path, waits up to 60 seconds and returns its exit code.
    auto build = [&] {
        QProcess p;
        p.start(QStringLiteral(QM_BUILD_DEMO_DB), {tmp.file("src"), target});
        EXPECT_TRUE(p.waitForFinished(60000));
        return p.exitCode();
    };
    ASSERT_EQ(build(), 0);
    // The bytes of the first good build are the reference that the failed build must leave
    // untouched.
    const QByteArray good = [&] {
        QFile f(target);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    ASSERT_FALSE(good.isEmpty());

    // Appending a criterion numbered 1 repeats a number and breaks the ascending order, which the
    // criteria parser rejects.
    QFile broken(tmp.file("src/kopfnoten.txt"));
    ASSERT_TRUE(broken.open(QIODevice::Append));
    broken.write("Kriterium 1 (Gewicht 1)\n");  // a number used before
    broken.close();
    // The failing build must exit nonzero, leave the target byte for byte as it was, and leave no
    // file named target plus .new behind.
    EXPECT_NE(build(), 0);
    QFile after(target);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), good);
    EXPECT_FALSE(QFile::exists(target + ".new"));
}

TEST(DemoDatabase, GermanGivesTheSameAnswersWithoutItsIndexes)
{
    TempDir tmp;
    // Indexes are dropped from a copy in a temporary folder, so the shared demo file keeps them.
    const QString copy = tmp.file("ohne-indizes.avo");
    ASSERT_TRUE(QFile::copy(kGerman, copy));
    SentenceDatabase plain;
    openDemo(plain, copy);
    const auto indexes = plain.select(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'"));
    ASSERT_TRUE(indexes.has_value());
    // With no indexes to drop the comparison would prove nothing, so at least one is required.
    ASSERT_GT(indexes->rowCount(), 0) << "the demo file carries no indexes";
    for (int r = 0; r < indexes->rowCount(); ++r)
        ASSERT_TRUE(plain.execute(QStringLiteral("DROP INDEX \"%1\"").arg(indexes->valueAt(r, 0))));

    SentenceDatabase indexed;
    openDemo(indexed, kGerman);
    // Both files walk the same tree as the first test, with the indexed file's answers as the
    // expected values. ASSERT stops at the first difference.
    for (int level = 1; level <= 10; ++level) {
        const QString k = QString::number(level);
        ASSERT_EQ(plain.getCategories(k).categories, indexed.getCategories(k).categories) << level;
        ASSERT_EQ(plain.getSuperCategories(k), indexed.getSuperCategories(k)) << level;
        for (const QString& super : lines(indexed.getSuperCategories(k))) {
            ASSERT_EQ(plain.getMainCats(k, super), indexed.getMainCats(k, super));
            for (const QString& cat : lines(indexed.getMainCats(k, super))) {
                ASSERT_EQ(plain.getSubCats(k, super, cat), indexed.getSubCats(k, super, cat));
                for (const QString& sub : lines(indexed.getSubCats(k, super, cat))) {
                    ASSERT_EQ(plain.getSubCatSections(k, super, cat, sub), indexed.getSubCatSections(k, super, cat, sub));
                    for (const QString& grade : lines(indexed.getSubCatSections(k, super, cat, sub)))
                        ASSERT_EQ(plain.getSentences2Category(super, cat, sub, grade, level, false, true),
                                  indexed.getSentences2Category(super, cat, sub, grade, level, false, true));
                }
            }
        }
    }
    ASSERT_EQ(plain.getKopfnotenMainCats(), indexed.getKopfnotenMainCats());
}
