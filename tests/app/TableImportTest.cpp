// The dialog steps of the table import and the database file it builds,
// without App: scripted open dialogs, rows counted instead of written.

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "FakeServices.h"
#include "TableImport.h"
#include "TempDir.h"

namespace {

const QString kSentences = QStringLiteral("Bitte wählen Sie das Textdokument mit den Formulierungshilfen aus:");
const QString kStandard = QStringLiteral("Bitte wählen Sie das Textdokument mit den Standardformulierungen aus:");
const QString kKopfnoten =
    QStringLiteral("Bitte wählen Sie das Textdokument mit den Kopfnotenformulierungen aus:");

QString writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    return path;
}

TEST(TableImportSteps, AsksForEachTableInTurnAndReadsTheOnesChosen)
{
    TempDir tmp;
    const QString sentences = writeFile(tmp.file("s.txt"), "Faecher\t1\t5\tx\tLesen\t\tGut.\tDu gut.\t1\t4\n");
    const QString standard = writeFile(tmp.file("st.txt"), "Versetzung\t1\t1\t0\t_ wird versetzt\n");
    const QString kopfnoten = writeFile(tmp.file("k.txt"), "Sozialverhalten\tHilfe\t7\t0\tHilft\tHilfst\t1\n");
    const QString unreadable = tmp.file("fehlt.txt");
    const QString cantRead = QStringLiteral("plain Die Datei „%1“ kann nicht gelesen werden.")
                                 .arg(QDir::toNativeSeparators(unreadable));
    const struct {
        const char* name;
        bool newDatabase;
        std::deque<QString> answers;  // "" cancels
        QStringList asked;            // prompts and messages, the summaries as "summary"
        int sentenceRows, standardRows, kopfnotenRows;
        bool anyRead;
    } cases[] = {
        {"new: all three", true, {sentences, standard, kopfnoten},
         {kSentences, "summary", kStandard, "summary", kKopfnoten}, 1, 1, 1, true},
        {"new: no sentences, so no standard sentences", true, {"", kopfnoten},
         {kSentences, kKopfnoten}, 0, 0, 1, true},
        {"new: standard sentences cancelled still summed up", true, {sentences, "", ""},
         {kSentences, "summary", kStandard, "summary", kKopfnoten}, 1, 0, 0, true},
        {"new: nothing chosen", true, {"", ""}, {kSentences, kKopfnoten}, 0, 0, 0, false},
        {"new: an unreadable sentences table is said and skipped", true, {unreadable, ""},
         {kSentences, cantRead, kKopfnoten}, 0, 0, 0, false},
        {"existing: only the conduct-grade table", false, {kopfnoten}, {kKopfnoten}, 0, 0, 1, true},
        {"existing: cancelled", false, {""}, {kKopfnoten}, 0, 0, 0, false},
        {"existing: unreadable", false, {unreadable}, {kKopfnoten, cantRead}, 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fakes::Dialogs dialogs;
        dialogs.openAnswers = c.answers;
        int sentenceRows = 0, standardRows = 0, kopfnotenRows = 0;
        const bool anyRead = tableimport::askAndReadTables(
            dialogs, c.newDatabase,
            {[&](const TabDelimImport::SentenceRecord&) { return ++sentenceRows > 0; },
             [&](const TabDelimImport::StandardRow&) { return ++standardRows > 0; },
             [&](const TabDelimImport::KopfnotenRow&) { return ++kopfnotenRows > 0; }});
        EXPECT_EQ(anyRead, c.anyRead);
        EXPECT_EQ(sentenceRows, c.sentenceRows);
        EXPECT_EQ(standardRows, c.standardRows);
        EXPECT_EQ(kopfnotenRows, c.kopfnotenRows);
        // Each open dialog by its prompt, under the one title.
        QStringList asked;
        qsizetype opened = 0;
        for (const QString& entry : dialogs.log) {
            if (entry == "open Texttabelle öffnen...")
                asked << dialogs.openPrompts.value(opened++);
            else
                asked << (entry == cantRead ? entry : QStringLiteral("summary"));
        }
        EXPECT_EQ(asked, c.asked);
        EXPECT_TRUE(dialogs.openAnswers.empty());
    }
}

TEST(TableImportFile, BuildsBesideTheTargetAndReplacesItOnlyWhenPutInPlace)
{
    TempDir tmp;
    const QString target = tmp.file("db.avo");
    const tableimport::BuildingDatabase building(target);
    EXPECT_EQ(building.path(), target + ".import");

    // No target to copy: only a fresh start works.
    EXPECT_FALSE(building.start(false));
    EXPECT_TRUE(building.start(true));
    EXPECT_FALSE(QFile::exists(building.path()));

    // A copy of the target; a leftover of an earlier run and its journal go first.
    writeFile(target, "alt");
    writeFile(building.path(), "Rest");
    writeFile(building.path() + "-journal", "Rest");
    EXPECT_TRUE(building.start(false));
    QFile copy(building.path());
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), "alt");
    EXPECT_FALSE(QFile::exists(building.path() + "-journal"));

    // Discarded: the target stays as it was.
    building.discard();
    EXPECT_FALSE(QFile::exists(building.path()));
    QFile kept(target);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "alt");
    kept.close();

    // Put in place: the new file is the target, nothing is left beside it.
    writeFile(building.path(), "neu");
    EXPECT_TRUE(building.putInPlace());
    EXPECT_FALSE(QFile::exists(building.path()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "neu");
    // Nothing built: nothing to put in place, the target stays.
    EXPECT_FALSE(building.putInPlace());
    EXPECT_TRUE(QFile::exists(target));
}

}  // namespace
