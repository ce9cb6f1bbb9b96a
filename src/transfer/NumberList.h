#pragma once
// Sentence numbers ("12-3": line 3 of record 12) and comma-separated lists of
// them, resolved to sentence templates.

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <functional>
#include <vector>

#include "RecordTexts.h"

namespace transfer {

// The sentences of one record for a class level, one template per line, or
// the empty text when no record serves that level. App fills it from the
// sentence database.
using RecordLookup =
    std::function<QString(qint64 recordNumber, const QString& classLevel, bool useDu)>;

// The sentences of many records at once: every record number that has a
// record serving the level maps to what RecordLookup would give for it, in
// UTF-8. A list takes one line of each record and decodes only that line.
using RecordsLookup =
    std::function<RecordTexts(const QList<qint64>& recordNumbers, const QString& classLevel, bool useDu)>;

// A RecordsLookup that asks `lookup` once per distinct record number.
RecordsLookup oneByOne(const RecordLookup& lookup);

// Line `lineNumber` (from 1) of a record's sentences; empty when there is no
// such line or it is empty.
QString sentenceOnLine(const QString& sentences, qint64 lineNumber);
// The same of a record's sentences in UTF-8: only that line is decoded.
QString sentenceOnLine(QByteArrayView sentences, qint64 lineNumber);

// The template on line `lineNumber` (from 1) of the record; empty when the
// record, the line or the requested form does not exist, or the line is empty.
QString sentenceForNumber(const RecordLookup& lookup, qint64 recordNumber, qint64 lineNumber,
                          const QString& classLevel, bool useDu);

// The notice put in place of a number that names no sentence.
QString unknownNumberNotice(const QString& item, bool useDu);

// One entry of a resolved list: a sentence template, or the notice for a
// number that names no sentence.
struct NumberListEntry {
    QString text;
    bool isNotice = false;
};

// Every sentence number of `list`, in order. Items are separated by commas
// and by line ends (a list typed over several lines); white space around an
// item does not count, and items that are not sentence numbers are skipped.
// The records are asked for once, all together.
std::vector<NumberListEntry> numberListEntries(const RecordsLookup& lookup, const QString& list,
                                               const QString& classLevel, bool useDu);

// The entries as one text: a blank before each template or notice.
QString sentencesForNumberList(const RecordsLookup& lookup, const QString& list,
                               const QString& classLevel, bool useDu);

// The same text formed for a pupil, one template at a time, so that a template
// with an unclosed choice part cannot swallow the sentences after it. Notices
// are the program's own words and stay as they are.
QString formedSentencesForNumberList(const RecordsLookup& lookup, const QString& list,
                                     const QString& classLevel, bool useDu, bool male,
                                     const QString& firstName);

}  // namespace transfer
