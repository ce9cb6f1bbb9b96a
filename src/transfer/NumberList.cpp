/*
 * Resolves sentence numbers written as record-line into sentence templates. numberListEntries
 * splits a typed list into items and asks its RecordsLookup once for every record number. It takes
 * the requested line of each returned UTF-8 text through the byte overload of sentenceOnLine, and
 * puts a notice in place of any item that yields no text. The two list functions join those
 * entries, and oneByOne adapts a per-record RecordLookup to the batch form.
 */
#include "NumberList.h"

#include <QStringList>
#include <algorithm>

#include "SentenceForming.h"
#include "TextFunctions.h"

namespace transfer {

QString sentenceOnLine(const QString& sentences, qint64 lineNumber)
{
    if (sentences.isEmpty())
        return {};
    const QStringList lines = text::splitLines(sentences);
    // Line numbers count from 1: for a text of two lines, 2 gives the second, while 0 or 3 give
    // the empty text; the bound check also keeps the cast to int in range.
    if (lineNumber < 1 || lineNumber > lines.size())
        return {};
    return lines.at(static_cast<int>(lineNumber - 1));
}

QString sentenceOnLine(QByteArrayView sentences, qint64 lineNumber)
{
    // The line end is one ASCII byte, which UTF-8 never uses inside another
    // character: the lines of the bytes are the lines of the text.
    const char lineEnd = char(text::kLineEnd.front().unicode());
    if (sentences.isEmpty() || lineNumber < 1)
        return {};
    const char* begin = sentences.begin();
    // Each pass moves begin just past the next line end. For two lines and lineNumber 3, the
    // second search reaches the end, so the result is empty.
    for (qint64 line = 1; line < lineNumber; ++line) {
        begin = std::find(begin, sentences.end(), lineEnd);
        if (begin == sentences.end())
            return {};
        ++begin;
    }
    // The last line has no line end after it and runs to the end of the bytes; only this range is
    // decoded.
    const char* const end = std::find(begin, sentences.end(), lineEnd);
    return QString::fromUtf8(begin, end - begin);
}

QString sentenceForNumber(const RecordLookup& lookup, qint64 recordNumber, qint64 lineNumber,
                          const QString& classLevel, bool useDu)
{
    if (!lookup)
        return {};
    return sentenceOnLine(lookup(recordNumber, classLevel, useDu), lineNumber);
}

RecordsLookup oneByOne(const RecordLookup& lookup)
{
    return [lookup](const QList<qint64>& recordNumbers, const QString& classLevel, bool useDu) {
        RecordTexts found;
        QList<qint64> asked;
        for (const qint64 nr : recordNumbers) {
            // A number repeated in the list is asked once; with a null lookup nothing is asked and
            // the map stays empty.
            if (asked.contains(nr) || !lookup)
                continue;
            asked.append(nr);
            const QString sentences = lookup(nr, classLevel, useDu);
            if (!sentences.isEmpty())
                found.insert(nr, sentences.toUtf8());
        }
        return found;
    };
}

QString unknownNumberNotice(const QString& item, bool useDu)
{
    QString notice = QStringLiteral(" ***") + item + QStringLiteral(": ")
                     + QStringLiteral("Kein Formulierungsbaustein mit dieser Satznummer!");
    if (useDu)
        notice += QStringLiteral(" Sie haben bei den Voreinstellungen die Du-Form eingestellt!");
    notice += QStringLiteral("*** ");
    return notice;
}

std::vector<NumberListEntry> numberListEntries(const RecordsLookup& lookup, const QString& list,
                                               const QString& classLevel, bool useDu)
{
    struct Item {
        QString written;  // trimmed, as the notice quotes it
        qint64 recordNumber;
        qint64 lineNumber;
    };
    QList<Item> items;
    QList<qint64> recordNumbers;
    QString separated = list;
    // Line ends become commas, so a list typed over several lines splits like one line; a CR LF
    // pair leaves an empty field, which the two-part check skips.
    separated.replace(QLatin1Char('\r'), QLatin1Char(',')).replace(QLatin1Char('\n'), QLatin1Char(','));
    const QStringList fields = separated.split(QLatin1Char(','), Qt::KeepEmptyParts);
    for (const QString& field : fields) {
        const QString item = field.trimmed();
        const QStringList parts = item.split(QLatin1Char('-'), Qt::KeepEmptyParts);
        if (parts.size() != 2)
            continue;
        items.append({item, text::intVal(parts.at(0).trimmed()), text::intVal(parts.at(1).trimmed())});
        recordNumbers.append(items.constLast().recordNumber);
    }
    std::vector<NumberListEntry> entries;
    if (items.isEmpty())
        return entries;

    // One question for the whole list: a thousand numbers answer at once.
    const RecordTexts records = lookup ? lookup(recordNumbers, classLevel, useDu) : RecordTexts();
    entries.reserve(size_t(items.size()));
    for (const Item& item : items) {
        // A record missing from the map yields empty bytes and so empty text: for "12-3, 99-1"
        // with no record 99, the second entry becomes the notice quoting "99-1".
        NumberListEntry entry{sentenceOnLine(records.value(item.recordNumber), item.lineNumber)};
        if (entry.text.isEmpty())
            entry = {unknownNumberNotice(item.written, useDu), true};
        entries.push_back(entry);
    }
    return entries;
}

QString sentencesForNumberList(const RecordsLookup& lookup, const QString& list,
                               const QString& classLevel, bool useDu)
{
    QString result;
    // Each entry gets a leading blank, so a non-empty result starts with a blank.
    for (const NumberListEntry& entry : numberListEntries(lookup, list, classLevel, useDu))
        result += QLatin1Char(' ') + entry.text;
    return result;
}

QString formedSentencesForNumberList(const RecordsLookup& lookup, const QString& list,
                                     const QString& classLevel, bool useDu, bool male,
                                     const QString& firstName)
{
    QString result;
    for (const NumberListEntry& entry : numberListEntries(lookup, list, classLevel, useDu))
        result += QLatin1Char(' ') + (entry.isNotice ? entry.text : formSentence(entry.text, male, firstName));
    return result;
}

}  // namespace transfer
