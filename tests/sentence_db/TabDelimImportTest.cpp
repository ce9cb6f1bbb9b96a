// The three tab-delimited import tables: grouping of the sentence table,
// numbers, blank and short lines, line ends, Mac Roman, refused rows.

#include <QBuffer>
#include <gtest/gtest.h>

#include "SentenceDatabase.h"
#include "SentenceDbFixture.h"
#include "TabDelimImport.h"
#include "TempDir.h"
#include "TextFunctions.h"

namespace {

using Record = TabDelimImport::SentenceRecord;

// A table file: the lines joined by `lineEnd`, in Mac Roman.
QByteArray table(const QStringList& lines, const QString& lineEnd = QStringLiteral("\n"))
{
    // Lines are joined with the chosen line end and no trailing one, then encoded as Mac Roman
    // bytes, as the importer expects.
    return text::toMacRoman(lines.join(lineEnd));
}

// A sentence-table line from its ten fields given as one text with "|"
// between them (the tests' own separator; the file gets tabs).
QString line(const char* bars)
{
    // Turns the tests' readable "|" separators into the tabs the table file uses.
    return QString::fromUtf8(bars).replace(QLatin1Char('|'), QLatin1Char('\t'));
}

// A record as one comparable text: Nr, classes, grade, the three category
// texts, then the sentences and the Du sentences with "/" for each carriage
// return.
QString show(const Record& r)
{
    // Carriage returns separate the sentences within a record; they become "/" so that a record
    // such as "a\rb\rc" shows as "[a/b/c]" and the expected strings fit on one line.
    QString s = r.sentences, du = r.duSentences;
    s.replace(QChar(13), QLatin1Char('/'));
    du.replace(QChar(13), QLatin1Char('/'));
    return QStringLiteral("%1 %2-%3 N%4 %5,%6,%7 [%8] [%9]")
        .arg(r.nr)
        .arg(r.firstClass)
        .arg(r.lastClass)
        .arg(r.grade)
        .arg(r.superCategory, r.category, r.subCategory, s, du);
}

// Collects everything one import run produces: the counts, every record handed to the callback as
// shown text, and each reported message.
struct ImportRun {
    TabDelimImport::SentenceCounts counts;
    QStringList records;
    QStringList reports;
};

// A record is logged before accept decides on it, so refused records still appear in `records`;
// without an accept function every record counts as inserted.
ImportRun readSentences(const QByteArray& bytes, std::function<bool(const Record&)> accept = {})
{
    ImportRun run;
    TabDelimImport importer([&](const QString& message) { run.reports << message; });
    // QBuffer needs a non-const byte array, so the input is copied first.
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    run.counts = importer.readSentences(buffer, [&](const Record& r) {
        run.records << show(r);
        return accept ? accept(r) : true;
    });
    return run;
}

// linesRead is the number of non-blank lines the importer counts.
struct GroupingCase {
    const char* name;
    std::vector<const char*> lines;  // ten fields each, "|" between them
    std::vector<const char*> records;
    qint64 linesRead;
};

}  // namespace

TEST(TabDelimImport, GroupsTheSentenceTableIntoRecords)
{
    // From the cases, the fields are super category, grade, Nr, an unused field, category,
    // sub-category, sentence, Du sentence, first class and last class; for example
    // "O|1|5|x|K|S|a|da|1|4" shows as "5 1-4 N1 O,K,S [a] [da]".
    const std::vector<GroupingCase> cases = {
        {"consecutive lines with one key form one record",
         {"O|1|5|x|K|S|a|da|1|4", "O|1|5|x|K|S|b|db|1|4", "O|1|5|x|K|S|c|dc|1|4", "O|2|6|x|K|S|d|dd|1|4",
          "O|2|6|x|K|S|e|de|1|4"},
         {"5 1-4 N1 O,K,S [a/b/c] [da/db/dc]", "6 1-4 N2 O,K,S [d/e] [dd/de]"},
         5},
        {"the key is compared as text: 5 and 05 are two records",
         {"O|1|5||K|S|a||1|4", "O|1|05||K|S|b||1|4"},
         {"5 1-4 N1 O,K,S [a] []", "5 1-4 N1 O,K,S [b] []"},
         2},
        {"another class range is another key",
         {"O|1|5||K|S|a||1|4", "O|1|5||K|S|b||1|5"},
         {"5 1-4 N1 O,K,S [a] []", "5 1-5 N1 O,K,S [b] []"},
         2},
        {"one key twice with a group between gives two records",
         {"O|1|5||K|S|a||1|4", "O|1|6||K|S|b||1|4", "O|1|5||K|S|c||1|4"},
         {"5 1-4 N1 O,K,S [a] []", "6 1-4 N1 O,K,S [b] []", "5 1-4 N1 O,K,S [c] []"},
         3},
        {"the group's last line gives super category, grade, category, sub-category",
         {"O1|1|5||K1|S1|a||1|4", "O2|3|5||K2|S2|b||1|4"},
         {"5 1-4 N3 O2,K2,S2 [a/b] [/]"},
         2},
        {"empty sentences at a record's start leave no line, later ones do",
         {"O|1|5||K|S|||1|4", "O|1|5||K|S|a||1|4", "O|1|5||K|S||db|1|4", "O|1|5||K|S|||1|4", "O|1|5||K|S|c|dc|1|4"},
         {"5 1-4 N1 O,K,S [a///c] [/db//dc]"},
         5},
        {"a line without a record number ends the record before it and opens the next",
         {"O|1|5||K|S|a|da|1|4", "P|2|||L|T|b|db|1|4", "Q|3|7||M|U|c|dc|2|6"},
         {"5 1-4 N1 O,K,S [a] [da]", "7 2-6 N3 Q,M,U [b/c] [db/dc]"},
         3},
        {"a last line without a record number is a record with Nr 0",
         {"O|1|5||K|S|a||1|4", "P|2|||L|T|b||3|4"},
         {"5 1-4 N1 O,K,S [a] []", "0 3-4 N2 P,L,T [b] []"},
         2},
        {"a first line without a record number joins the next record",
         {"O|1|||K|S|a||1|4", "O|1|5||K|S|b||1|4"},
         {"5 1-4 N1 O,K,S [a/b] [/]"},
         2},
        {"numbers: empty and non-numeric give 0, fractions are dropped",
         {"O||5||K||a||1|4", "O|x|6||K||b||1|4", "O|2.7|7||K||c||1.9|4.2", "O| 3b|8||K||d||-1.5|10"},
         {"5 1-4 N0 O,K, [a] []", "6 1-4 N0 O,K, [b] []", "7 1-4 N2 O,K, [c] []", "8 -1-10 N3 O,K, [d] []"},
         4},
        {"one line is one record", {"O|1|5|egal|K|S|a|da|1|4"}, {"5 1-4 N1 O,K,S [a] [da]"}, 1},
        {"short lines read their missing fields as empty",
         {"O|1|5||K|S|a||1|4", "O|1|5||K|S|b", "O|1"},
         {"5 1-4 N1 O,K,S [a] []", "5 0-0 N1 O,K,S [b] []", "0 0-0 N1 O,, [] []"},
         3},
        {"fields after the tenth are ignored",
         {"O|1|5||K|S|a||1|4|mehr|noch mehr", "O|1|5||K|S|b||1|4"},
         {"5 1-4 N1 O,K,S [a/b] [/]"},
         2},
    };
    for (const GroupingCase& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList lines;
        for (const char* l : c.lines)
            lines << line(l);
        QStringList expected;
        for (const char* r : c.records)
            expected << QString::fromUtf8(r);
        // Each case runs through a fresh importer and buffer, so no state carries over between
        // cases.
        const ImportRun run = readSentences(table(lines));
        EXPECT_EQ(run.records, expected);
        EXPECT_EQ(run.counts.linesRead, c.linesRead);
        // Every record is accepted here, so the inserted count equals the number of records, and
        // nothing is reported.
        EXPECT_EQ(run.counts.recordsInserted, qint64(expected.size()));
        EXPECT_TRUE(run.reports.isEmpty());
    }
}

TEST(TabDelimImport, BlankLinesAreSkippedAndEveryLineEndIsUnderstood)
{
    // Two empty lines and a line of only a space, a tab and a space are skipped; the trailing
    // empty entry makes the file end with a line end.
    const QStringList lines = {line("O|1|5||K|S|a||1|4"), QString(), QStringLiteral(" \t "), line("O|1|5||K|S|b||1|4"),
                               QString()};
    for (const char* end : {"\n", "\r\n", "\r"}) {
        SCOPED_TRACE(end);
        const ImportRun run = readSentences(table(lines, QString::fromLatin1(end)));
        EXPECT_EQ(run.records, QStringList({"5 1-4 N1 O,K,S [a/b] [/]"}));
        // Only the two non-blank lines count as read, whichever line end is used.
        EXPECT_EQ(run.counts.linesRead, 2);
    }
    // An empty file inserts nothing.
    const ImportRun empty = readSentences(QByteArray("\n\n"));
    EXPECT_TRUE(empty.records.isEmpty());
    EXPECT_EQ(empty.counts.linesRead, 0);
    EXPECT_EQ(empty.counts.recordsInserted, 0);
}

TEST(TabDelimImport, LineReaderKeepsCrLfTogetherAcrossChunks)
{
    // The reader reads 64 KiB at a time; put the CR last in the first chunk.
    const QByteArray longLine(64 * 1024 - 1, 'x');
    QByteArray data = longLine + "\r\nzwei\rdrei";
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    TabDelimImport::LineReader reader(buffer);
    QByteArray got;
    ASSERT_TRUE(reader.readLine(got));
    EXPECT_EQ(got, longLine);
    ASSERT_TRUE(reader.readLine(got));
    EXPECT_EQ(got, QByteArray("zwei"));
    ASSERT_TRUE(reader.readLine(got));
    // The last line has no line end and is still returned; only after it does readLine report
    // false.
    EXPECT_EQ(got, QByteArray("drei"));
    EXPECT_FALSE(reader.readLine(got));
}

TEST(TabDelimImport, TextsAreDecodedFromMacRoman)
{
    // 0x8A ä, 0x9F ü, 0xA7 ß, 0xD2/0xD3 curly double quotes, 0xC9 ellipsis, 0xDB euro.
    const QByteArray bytes = QByteArray(
        "Arbeitsverhalten\t1\t5\t\tFlei\xa7\t\t_ \xd2spielt\xd3 gern\xc9\tDu spielst"
        " \x8a"
        "u\xa7"
        "erst gern f\x9fr 5 \xdb\t1\t4");
    // One line with the fields in the sentence-table layout: Nr 5, grade 1, classes 1 to 4, and an
    // empty sub-category.
    const ImportRun run = readSentences(bytes);
    ASSERT_EQ(run.records.size(), 1);
    EXPECT_EQ(run.records[0], QString::fromUtf8("5 1-4 N1 Arbeitsverhalten,Fleiß, [_ “spielt” gern…] "
                                                "[Du spielst äußerst gern für 5 €]"));
}

TEST(TabDelimImport, RefusedRowsAreReportedAndNotCounted)
{
    const QStringList lines = {line("O|1|5||K|S|a||1|4"), line("O|1|6||K|S|b||1|4"), line("O|1|7||K|S|c||1|4")};
    // The accept callback refuses the record with Nr 6; it is still shown but not counted.
    const ImportRun run = readSentences(table(lines), [](const Record& r) { return r.nr != 6; });
    EXPECT_EQ(run.records.size(), 3);
    EXPECT_EQ(run.counts.linesRead, 3);  // the refused record's line is read all the same
    EXPECT_EQ(run.counts.recordsInserted, 2);
    // Each refused record gives this one German error report.
    EXPECT_EQ(run.reports, QStringList({"FEHLER\n\nFehler beim Importieren der Textdaten!"}));

    // The sentence summary takes the lines read and the records made; the standard summary takes
    // only a line count.
    EXPECT_EQ(TabDelimImport::sentencesSummary({5, 2}),
              QString::fromUtf8("IMPORT Formulierungshilfen KOMPLETT!\n\n5 Zeilen importiert.\n2 Datensätze erzeugt"));
    EXPECT_EQ(TabDelimImport::standardSummary(0),
              QStringLiteral("IMPORT Standardformulierungen KOMPLETT!\n\n0 Zeilen importiert."));
}

TEST(TabDelimImport, StandardAndConductGradeTablesGoRowByRowIntoTheDatabase)
{
    TempDir tmp;
    SentenceDbFixture fx(tmp.file("s.avo"));
    SentenceDatabase& db = fx.db();
    QStringList reports;
    TabDelimImport importer([&](const QString& message) { reports << message; });

    // Standard sentences: one row a line; numbers truncated; a short line.
    QByteArray standard =
        table({QStringLiteral("Versetzung\t1\t1\t0\t_ wird versetzt"),
               QStringLiteral("Versetzung\t1\t1\t1.9\twir gratulieren."), QString(), QStringLiteral("Abschluss\t2")});
    QBuffer standardFile(&standard);
    standardFile.open(QIODevice::ReadOnly);
    EXPECT_EQ(importer.readStandardSentences(standardFile,
                                             [&](const TabDelimImport::StandardRow& r) {
                                                 // The callback's return value decides whether a row
                                                 // counts: the three inserted standard rows give 3,
                                                 // with the blank line skipped.
                                                 return db.insertStdDBRec(r.category, r.katnr, r.satznr, r.appendixnr,
                                                                          r.sentence);
                                             }),
              3);
    auto rows =
        db.select(QStringLiteral("SELECT Kategorie, Katnr, Satznr, Appendixnr, Sentence FROM Standardsaetze"
                                 " ORDER BY rowid"));
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->rowCount(), 3);
    // The fraction 1.9 is truncated to 1, and the short "Abschluss\t2" line reads its missing
    // Satznr as 0 and its sentence as empty.
    EXPECT_EQ(rows->valueAt(1, "Appendixnr"), QStringLiteral("1"));
    EXPECT_EQ(rows->valueAt(1, "Sentence"), QStringLiteral("wir gratulieren."));
    EXPECT_EQ(rows->valueAt(2, "Kategorie"), QStringLiteral("Abschluss"));
    EXPECT_EQ(rows->valueAt(2, "Satznr"), QStringLiteral("0"));
    EXPECT_EQ(rows->valueAt(2, "Sentence"), QString());

    // Conduct grades: Aenderbar as it stands, every weight 1.
    QByteArray kopfnoten =
        table({QStringLiteral("Arbeitsverhalten\tSorgfalt\t3\t0\tSauber\tSauber\t1"),
               QStringLiteral("Arbeitsverhalten\tSorgfalt\t3\t1\t_ ist sauber.\tDu bist sauber.\t0")},
              QStringLiteral("\r"));
    QBuffer kopfnotenFile(&kopfnoten);
    kopfnotenFile.open(QIODevice::ReadOnly);
    EXPECT_EQ(importer.readKopfnoten(kopfnotenFile,
                                     [&](const TabDelimImport::KopfnotenRow& r) {
                                         return db.insertKopfnotenDBRec(r.category, r.subCategory, r.satzgruppennr,
                                                                        r.satznr, r.satz, r.duSatz, r.aenderbar);
                                     }),
              2);
    rows =
        db.select(QStringLiteral("SELECT Satzgruppennr, Satznr, Satz, DuSatz, Gewicht, Aenderbar, "
                                 "typeof(Aenderbar) AS t FROM Kopfnotensaetze ORDER BY rowid"));
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->rowCount(), 2);
    EXPECT_EQ(rows->valueAt(0, "Aenderbar"), QStringLiteral("1"));
    // Aenderbar is stored as an integer, not as text, and each row gets a Gewicht of 1.0.
    EXPECT_EQ(rows->valueAt(0, "t"), QStringLiteral("integer"));
    EXPECT_EQ(rows->valueAt(1, "DuSatz"), QStringLiteral("Du bist sauber."));
    EXPECT_EQ(rows->valueAt(1, "Gewicht").toDouble(), 1.0);

    // The sentence table through the real insert: "Alle" and the id.
    QByteArray sentences = table({line("O|1|5||K||a|da|2|4"), line("O|1|5||K||b|db|2|4")});
    QBuffer sentenceFile(&sentences);
    sentenceFile.open(QIODevice::ReadOnly);
    // Two lines with one key form one record, so one insert; the empty sub-category is stored as
    // "Alle".
    const auto counts = importer.readSentences(sentenceFile, [&](const Record& r) {
        return db.insertDBRec(r.superCategory, r.category, r.subCategory, r.grade, r.firstClass, r.lastClass, r.nr,
                              r.sentences, r.duSentences);
    });
    EXPECT_EQ(counts.recordsInserted, 1);
    // The Du sentences of the record come back joined by newlines, although the record held them
    // separated by carriage returns.
    EXPECT_EQ(db.getSentences2CatNumber(5, QStringLiteral("3"), true), QStringLiteral("da\ndb"));
    rows = db.select(QStringLiteral("SELECT id, Subkategorie FROM Saetze"));
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->valueAt(0, "id"), QStringLiteral("20005"));
    EXPECT_EQ(rows->valueAt(0, "Subkategorie"), QStringLiteral("Alle"));
    EXPECT_TRUE(reports.isEmpty());

    // Refused rows (the table is gone): reported once each, not counted.
    ASSERT_TRUE(db.execute(QStringLiteral("DROP TABLE Kopfnotensaetze")));
    kopfnotenFile.seek(0);
    EXPECT_EQ(importer.readKopfnoten(kopfnotenFile,
                                     [&](const TabDelimImport::KopfnotenRow& r) {
                                         return db.insertKopfnotenDBRec(r.category, r.subCategory, r.satzgruppennr,
                                                                        r.satznr, r.satz, r.duSatz, r.aenderbar);
                                     }),
              0);
    // Each failed row is reported once, so two identical reports, and none is counted.
    EXPECT_EQ(reports, QStringList(2, "FEHLER\n\nFehler beim Importieren der Kopfnotenformulierungen!"));
}
