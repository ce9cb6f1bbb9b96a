#pragma once
// Reads the three tab-delimited Mac Roman tables from which the sentence
// database can be rebuilt, and hands every row to an insert callback:
//
//   sentence table (ten fields): consecutive lines with the same record
//       number and class range (fields 3, 9 and 10, compared as text) form
//       one record of Saetze;
//   standard-sentence table (five fields): one row of Standardsaetze a line;
//   conduct-grade table (seven fields): one row of Kopfnotensaetze a line.
//
// There is no heading line. Fields are split at single tabs and counted from
// 1; fields after the last one a table uses are ignored. A number field is
// read as the number at its start, its fraction dropped (text::intVal: "2.7"
// gives 2, "" or "x" gives 0). Texts are decoded from Mac Roman.
//
// Lines the tables were never meant to hold, decided here:
//   - an empty line, or one of nothing but blanks and tabs (also the empty
//     last line after a final line end), is skipped: it is not counted as
//     read and inserts nothing;
//   - a line with fewer fields than its table uses is read with the missing
//     fields empty (an empty text field, the number 0);
//   - an empty file (or one of empty lines only) inserts nothing.
// Line ends may be LF, CRLF or the old Mac's lone CR.
//
// The insert callbacks answer whether the database took the row; the report
// callback receives the "FEHLER" message for each refused row (the insert
// itself has shown the database's own message by then).

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

class QIODevice;

class TabDelimImport {
public:
    // One record of Saetze, as the sentence table groups it. The sub-category
    // is passed as read; the insert stores "Alle" for an empty one.
    struct SentenceRecord {
        QString superCategory;
        QString category;
        QString subCategory;
        qint64 grade = 0;
        qint64 firstClass = 0;
        qint64 lastClass = 0;
        qint64 nr = 0;
        QString sentences;    // lines joined by carriage returns
        QString duSentences;  // as many lines as `sentences`
    };
    struct StandardRow {
        QString category;
        qint64 katnr = 0;
        qint64 satznr = 0;
        qint64 appendixnr = 0;
        QString sentence;
    };
    struct KopfnotenRow {
        QString category;
        QString subCategory;
        qint64 satzgruppennr = 0;
        qint64 satznr = 0;
        QString satz;
        QString duSatz;
        QString aenderbar;  // the field's text as it stands
    };

    struct SentenceCounts {
        qint64 linesRead = 0;
        qint64 recordsInserted = 0;
    };

    using Report = std::function<void(const QString&)>;

    explicit TabDelimImport(Report report) : m_report(std::move(report)) {}

    // Each reads `in` to its end.
    SentenceCounts readSentences(QIODevice& in, const std::function<bool(const SentenceRecord&)>& insert);
    // The rows inserted.
    qint64 readStandardSentences(QIODevice& in, const std::function<bool(const StandardRow&)>& insert);
    qint64 readKopfnoten(QIODevice& in, const std::function<bool(const KopfnotenRow&)>& insert);

    // The messages of a run.
    static QString sentencesSummary(const SentenceCounts& counts);
    static QString standardSummary(qint64 rowsInserted);
    static QString sentenceRecordRefused();
    static QString standardRowRefused();
    static QString kopfnotenRowRefused();

    // Reads lines of raw bytes, whatever their line end (LF, CRLF, CR).
    class LineReader {
    public:
        explicit LineReader(QIODevice& in) : m_in(in) {}
        // The next line without its line end; false at the end of the file.
        bool readLine(QByteArray& line);

    private:
        bool refill();
        QIODevice& m_in;
        QByteArray m_buffer;
        qsizetype m_pos = 0;
    };

    // The fields of a line (field n at index n - 1); at least `count` of them,
    // the missing ones empty.
    static QStringList fields(const QString& line, int count);
    // True for a line that holds nothing but blanks and tabs.
    static bool isBlank(const QString& line);

private:
    // Calls `handle` with the fields of each line that is not blank.
    void forEachLine(QIODevice& in, int fieldCount, const std::function<void(const QStringList&)>& handle);

    Report m_report;
};
