#pragma once
// Reads the readable sources of the demo sentence databases (data/<lang>/*.txt,
// described in data/README.md) into plain rows for the three tables, and checks
// them for what the program relies on.

#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

namespace demo {

// One record of table Saetze: the sentences of one grade of one sub-category
// for a class range.
struct SentenceRecord {
    QString oberkategorie;
    QString kategorie;
    QString subkategorie;
    int note = 0;
    qint64 nr = 0;
    int startklasse = 0;
    int endklasse = 0;
    QStringList sentences;
    QStringList duSentences;  // empty, or one per sentence
    int line = 0;             // source line of the "Note" header

    // The column values as the table stores them: lines joined by carriage returns.
    QString sentencesText() const { return sentences.join(QChar(13)); }
    QString duSentencesText() const { return duSentences.join(QChar(13)); }
};

// One row of table Standardsaetze.
struct StandardRow {
    QString kategorie;
    qint64 katnr = 0;
    qint64 satznr = 0;
    qint64 appendixnr = 0;  // 0: the standard sentence itself
    QString sentence;
};

// One criterion of table Kopfnotensaetze: its criterion row (Satznr 0) and its
// five sentences (Satznr 1 to 5).
struct Criterion {
    QString kategorie;
    QString unterkategorie;
    qint64 satzgruppennr = 0;
    double gewicht = 1;
    bool aenderbar = false;
    QString satz[6];    // [0] criterion text, [1..5] sentences for school grades 1..5
    QString duSatz[6];
    int line = 0;
};

struct Sources {
    std::vector<SentenceRecord> records;
    std::vector<StandardRow> standardRows;
    std::vector<Criterion> criteria;
};

// A fault in a source file, with "file:line: " in front of its message.
class SourceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parsers of one file's text; fileName only names the file in error messages.
std::vector<SentenceRecord> parseSentences(const QString& text, const QString& fileName);
std::vector<StandardRow> parseStandardSentences(const QString& text, const QString& fileName);
std::vector<Criterion> parseCriteria(const QString& text, const QString& fileName);

// Reads saetze.txt, standardsaetze.txt and kopfnoten.txt of one folder, parses
// and checks them. Throws SourceError.
Sources readFolder(const QString& folder);

// The checks of data/README.md; throws SourceError naming the faulty line.
void checkSentences(const std::vector<SentenceRecord>& records, const QString& fileName);
void checkCriteria(const std::vector<Criterion>& criteria, const QString& fileName);

// The grade of record 1 for class 1 as the program reads it ("1" when there is none).
QString bestGrade(const std::vector<SentenceRecord>& records);

}  // namespace demo
