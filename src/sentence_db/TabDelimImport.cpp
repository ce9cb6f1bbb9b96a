/*
 * Turns three tab-delimited Mac Roman tables into rows for insert callbacks. LineReader reads the
 * device in chunks and cuts lines at LF, CR or CRLF; forEachLine decodes each line, skips blank
 * ones, pads its fields and calls the table's handler. readSentences groups consecutive lines into
 * one record by a key of three fields, while the other two readers insert a row per line. Each
 * refused row goes to the report callback as a FEHLER message, built by the static message
 * functions.
 */
#include "TabDelimImport.h"

#include <QIODevice>

#include "TextFunctions.h"

namespace {

constexpr qint64 kChunkSize = 64 * 1024;

// The column counts the three tables use.
constexpr int kSentenceFields = 10;
constexpr int kStandardFields = 5;
constexpr int kKopfnotenFields = 7;

// The word FEHLER and the sentence are separated by an empty line.
QString failure(const QString& sentence)
{
    return QStringLiteral("FEHLER") + text::kLineEnd + text::kLineEnd + sentence;
}

}  // namespace

// ---------------------------------------------------------------------------
// Lines and fields

bool TabDelimImport::LineReader::refill()
{
    m_buffer = m_in.read(kChunkSize);
    m_pos = 0;
    // An empty read, at the end of the device, is what readLine takes as the end of input.
    return !m_buffer.isEmpty();
}

// `any` becomes true once a chunk with bytes is reached, so a last line without a line end is
// still returned, while input that ends right after a line end gives false on the next call.
bool TabDelimImport::LineReader::readLine(QByteArray& line)
{
    line.clear();
    bool any = false;
    for (;;) {
        if (m_pos >= m_buffer.size() && !refill())
            return any;
        any = true;
        const char* data = m_buffer.constData();
        qsizetype end = m_pos;
        while (end < m_buffer.size() && data[end] != '\n' && data[end] != '\r')
            ++end;
        line.append(data + m_pos, end - m_pos);
        // No line end in the rest of this chunk: the bytes so far are kept and reading goes on
        // after a refill.
        if (end == m_buffer.size()) {
            m_pos = end;
            continue;  // the line goes on in the next chunk
        }
        const bool carriageReturn = data[end] == '\r';
        m_pos = end + 1;
        if (carriageReturn) {
            // CRLF is one line end, even when the chunk ends between the two.
            if (m_pos >= m_buffer.size())
                refill();
            if (m_pos < m_buffer.size() && m_buffer.at(m_pos) == '\n')
                ++m_pos;
        }
        return true;
    }
}

QStringList TabDelimImport::fields(const QString& line, int count)
{
    // Empty fields are kept: "a\t\tb" gives three fields, the middle one empty. Fields beyond
    // `count` stay in the list; readers use only the first `count`.
    QStringList result = line.split(QLatin1Char('\t'));
    while (result.size() < count)
        result.append(QString());
    return result;
}

bool TabDelimImport::isBlank(const QString& line)
{
    for (const QChar c : line) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t'))
            return false;
    }
    return true;
}

void TabDelimImport::forEachLine(QIODevice& in, int fieldCount, const std::function<void(const QStringList&)>& handle)
{
    LineReader reader(in);
    QByteArray raw;
    while (reader.readLine(raw)) {
        // Decoding comes first, so the blank test sees characters, not bytes.
        const QString line = text::fromMacRoman(raw);
        if (isBlank(line))
            continue;
        handle(fields(line, fieldCount));
    }
}

// ---------------------------------------------------------------------------
// The three tables

TabDelimImport::SentenceCounts TabDelimImport::readSentences(QIODevice& in,
                                                             const std::function<bool(const SentenceRecord&)>& insert)
{
    SentenceCounts counts;
    // The previous line's fields 1, 2, 3, 5, 6, 9 and 10, and the texts
    // collected for the record it belongs to.
    QString held1, held2, held3, held5, held6, held9, held10;
    QString sentences, duSentences;

    const auto insertHeld = [&] {
        SentenceRecord record;
        record.superCategory = held1;
        record.category = held5;
        record.subCategory = held6;
        record.grade = text::intVal(held2);
        record.firstClass = text::intVal(held9);
        record.lastClass = text::intVal(held10);
        record.nr = text::intVal(held3);
        record.sentences = sentences;
        record.duSentences = duSentences;
        if (insert(record))
            ++counts.recordsInserted;
        else
            m_report(sentenceRecordRefused());
        sentences.clear();
        duSentences.clear();
    };

    const QChar tab(QLatin1Char('\t'));
    const QChar carriageReturn(13);
    forEachLine(in, kSentenceFields, [&](const QStringList& f) {
        // Example: two lines with key "5\t1\t4" then one with "6\t1\t4". The first line inserts
        // nothing (held3 empty), the second appends a CR then its texts, the third closes the
        // record "s1\rs2" and starts anew.
        const QString previousKey = held3 + tab + held9 + tab + held10;
        const QString currentKey = f[2] + tab + f[8] + tab + f[9];
        // A line without a record number never closes a record: its
        // sentences open the record of the line after it.
        if (previousKey != currentKey && !held3.isEmpty()) {
            // The record takes fields 1, 2, 5 and 6 from the last line of its group, since the
            // held values are overwritten with each line.
            insertHeld();
        } else if (!sentences.isEmpty() || !duSentences.isEmpty()) {
            // Both texts get their line together, so that line i of each
            // comes from the same table line.
            sentences += carriageReturn;
            duSentences += carriageReturn;
        }
        held1 = f[0];
        held2 = f[1];
        held3 = f[2];
        held5 = f[4];
        held6 = f[5];
        held9 = f[8];
        held10 = f[9];
        sentences += f[6];
        duSentences += f[7];
        ++counts.linesRead;
    });
    // The last group is always inserted, without the key test.
    if (counts.linesRead > 0)
        insertHeld();
    return counts;
}

qint64 TabDelimImport::readStandardSentences(QIODevice& in, const std::function<bool(const StandardRow&)>& insert)
{
    // Counts only the rows the callback accepted; refused ones are reported and skipped.
    qint64 inserted = 0;
    forEachLine(in, kStandardFields, [&](const QStringList& f) {
        StandardRow row;
        row.category = f[0];
        row.katnr = text::intVal(f[1]);
        row.satznr = text::intVal(f[2]);
        row.appendixnr = text::intVal(f[3]);
        row.sentence = f[4];
        if (insert(row))
            ++inserted;
        else
            m_report(standardRowRefused());
    });
    return inserted;
}

qint64 TabDelimImport::readKopfnoten(QIODevice& in, const std::function<bool(const KopfnotenRow&)>& insert)
{
    qint64 inserted = 0;
    forEachLine(in, kKopfnotenFields, [&](const QStringList& f) {
        KopfnotenRow row;
        row.category = f[0];
        row.subCategory = f[1];
        row.satzgruppennr = text::intVal(f[2]);
        row.satznr = text::intVal(f[3]);
        row.satz = f[4];
        row.duSatz = f[5];
        row.aenderbar = f[6];
        if (insert(row))
            ++inserted;
        else
            m_report(kopfnotenRowRefused());
    });
    return inserted;
}

// ---------------------------------------------------------------------------
// Messages

QString TabDelimImport::sentencesSummary(const SentenceCounts& counts)
{
    // Lines read and records made differ, as several lines form one record.
    return QStringLiteral("IMPORT Formulierungshilfen KOMPLETT!") + text::kLineEnd + text::kLineEnd +
           QString::number(counts.linesRead) + QStringLiteral(" Zeilen importiert.") + text::kLineEnd +
           QString::number(counts.recordsInserted) + QStringLiteral(" Datensätze erzeugt");
}

QString TabDelimImport::standardSummary(qint64 rowsInserted)
{
    return QStringLiteral("IMPORT Standardformulierungen KOMPLETT!") + text::kLineEnd + text::kLineEnd +
           QString::number(rowsInserted) + QStringLiteral(" Zeilen importiert.");
}

QString TabDelimImport::sentenceRecordRefused()
{
    return failure(QStringLiteral("Fehler beim Importieren der Textdaten!"));
}

QString TabDelimImport::standardRowRefused()
{
    return failure(QStringLiteral("Fehler beim Importieren der Standardformulierungen!"));
}

QString TabDelimImport::kopfnotenRowRefused()
{
    return failure(QStringLiteral("Fehler beim Importieren der Kopfnotenformulierungen!"));
}
