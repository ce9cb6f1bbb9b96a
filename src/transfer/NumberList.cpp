#include "NumberList.h"

#include <QStringList>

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

QString sentencesForNumberList(const RecordLookup& lookup, const QString& list,
                               const QString& classLevel, bool useDu)
{
    QString result;
    const QStringList fields = list.split(QLatin1Char(','), Qt::KeepEmptyParts);
    for (const QString& field : fields) {
        const QString item = field.trimmed();
        const QStringList parts = item.split(QLatin1Char('-'), Qt::KeepEmptyParts);
        if (parts.size() != 2)
            continue;
        const qint64 recordNumber = text::intVal(parts.at(0).trimmed());
        const qint64 lineNumber = text::intVal(parts.at(1).trimmed());
        QString entry = sentenceForNumber(lookup, recordNumber, lineNumber, classLevel, useDu);
        if (entry.isEmpty())
            entry = unknownNumberNotice(item, useDu);
        result += QLatin1Char(' ') + entry;
    }
    return result;
}

}  // namespace transfer
