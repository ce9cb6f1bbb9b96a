#include "NumberList.h"

#include <QStringList>

#include "TextFunctions.h"

namespace transfer {

QString sentenceOnLine(const QString& sentences, qint64 lineNumber)
{
    if (sentences.isEmpty())
        return {};
    const QStringList lines = text::splitLines(sentences);
    if (lineNumber < 1 || lineNumber > lines.size())
        return {};
    return lines.at(static_cast<int>(lineNumber - 1));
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
        QHash<qint64, QString> found;
        for (const qint64 nr : recordNumbers) {
            if (found.contains(nr) || !lookup)
                continue;
            const QString sentences = lookup(nr, classLevel, useDu);
            if (!sentences.isEmpty())
                found.insert(nr, sentences);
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

QString sentencesForNumberList(const RecordsLookup& lookup, const QString& list,
                               const QString& classLevel, bool useDu)
{
    struct Item {
        QString written;  // trimmed, as the notice quotes it
        qint64 recordNumber;
        qint64 lineNumber;
    };
    QList<Item> items;
    QList<qint64> recordNumbers;
    const QStringList fields = list.split(QLatin1Char(','), Qt::KeepEmptyParts);
    for (const QString& field : fields) {
        const QString item = field.trimmed();
        const QStringList parts = item.split(QLatin1Char('-'), Qt::KeepEmptyParts);
        if (parts.size() != 2)
            continue;
        items.append({item, text::intVal(parts.at(0).trimmed()), text::intVal(parts.at(1).trimmed())});
        recordNumbers.append(items.constLast().recordNumber);
    }
    if (items.isEmpty() || !lookup)
        return {};

    const QHash<qint64, QString> records = lookup(recordNumbers, classLevel, useDu);
    QString result;
    for (const Item& item : items) {
        QString entry = sentenceOnLine(records.value(item.recordNumber), item.lineNumber);
        if (entry.isEmpty())
            entry = unknownNumberNotice(item.written, useDu);
        result += QLatin1Char(' ') + entry;
    }
    return result;
}

}  // namespace transfer
