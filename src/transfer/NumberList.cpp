#include "NumberList.h"

#include <QStringList>

#include "SentenceForming.h"
#include "TextFunctions.h"

namespace transfer {

QString sentenceForNumber(const RecordLookup& lookup, qint64 recordNumber, qint64 lineNumber,
                          const QString& classLevel, bool useDu)
{
    if (!lookup)
        return {};
    const QString sentences = lookup(recordNumber, classLevel, useDu);
    if (sentences.isEmpty())
        return {};
    const QStringList lines = text::splitLines(sentences);
    if (lineNumber < 1 || lineNumber > lines.size())
        return {};
    return lines.at(static_cast<int>(lineNumber - 1));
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

std::vector<NumberListEntry> numberListEntries(const RecordLookup& lookup, const QString& list,
                                               const QString& classLevel, bool useDu)
{
    std::vector<NumberListEntry> entries;
    QString separated = list;
    separated.replace(QLatin1Char('\r'), QLatin1Char(',')).replace(QLatin1Char('\n'), QLatin1Char(','));
    const QStringList fields = separated.split(QLatin1Char(','), Qt::KeepEmptyParts);
    for (const QString& field : fields) {
        const QString item = field.trimmed();
        const QStringList parts = item.split(QLatin1Char('-'), Qt::KeepEmptyParts);
        if (parts.size() != 2)
            continue;
        const qint64 recordNumber = text::intVal(parts.at(0).trimmed());
        const qint64 lineNumber = text::intVal(parts.at(1).trimmed());
        NumberListEntry entry{sentenceForNumber(lookup, recordNumber, lineNumber, classLevel, useDu)};
        if (entry.text.isEmpty())
            entry = {unknownNumberNotice(item, useDu), true};
        entries.push_back(entry);
    }
    return entries;
}

QString sentencesForNumberList(const RecordLookup& lookup, const QString& list,
                               const QString& classLevel, bool useDu)
{
    QString result;
    for (const NumberListEntry& entry : numberListEntries(lookup, list, classLevel, useDu))
        result += QLatin1Char(' ') + entry.text;
    return result;
}

QString formedSentencesForNumberList(const RecordLookup& lookup, const QString& list,
                                     const QString& classLevel, bool useDu, bool male,
                                     const QString& firstName)
{
    QString result;
    for (const NumberListEntry& entry : numberListEntries(lookup, list, classLevel, useDu))
        result += QLatin1Char(' ') + (entry.isNotice ? entry.text : formSentence(entry.text, male, firstName));
    return result;
}

}  // namespace transfer
