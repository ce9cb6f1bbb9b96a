#include "SentenceForming.h"

#include <QStringList>

namespace transfer {

QString getPart(const QString& part, bool male)
{
    QString inner = part;
    if (inner.startsWith(QLatin1Char('#')))
        inner.remove(0, 1);
    if (inner.endsWith(QLatin1Char('#')))
        inner.chop(1);
    const QStringList fields = inner.split(QLatin1Char('/'), Qt::KeepEmptyParts);
    const int index = male ? 0 : 1;
    return index < fields.size() ? fields.at(index) : QString();
}

bool genitiveTakesApostrophe(const QString& firstName)
{
    // German spelling: a name that already ends in an s sound (s, ß, x, z, or
    // ce as in Grace) takes the apostrophe alone: Jonas' Heft, Max' Heft.
    for (const char* ending : {"s", "x", "z", "ce"}) {
        if (firstName.endsWith(QLatin1String(ending), Qt::CaseInsensitive))
            return true;
    }
    return firstName.endsWith(QChar(0x00DF)) || firstName.endsWith(QChar(0x1E9E));  // ß, capital ẞ
}

QString formSentence(const QString& sentenceTemplate, bool male, const QString& firstName)
{
    if (sentenceTemplate.isEmpty())
        return {};

    QString output;
    QString pending;
    bool inPart = false;
    for (const QChar c : sentenceTemplate) {
        if (c == QLatin1Char('#')) {
            pending += c;
            if (!inPart) {
                inPart = true;
            } else {
                output += getPart(pending, male);
                pending.clear();
                inPart = false;
            }
        } else if (inPart) {
            pending += c;
        } else {
            output += c;
        }
    }
    // A part that is never closed is dropped with everything after its "#".

    if (firstName.isEmpty())
        return output;

    // QString::replace makes one pass and never rescans what it put in, so a
    // name holding "_", "#" or "/" goes in literally.
    if (genitiveTakesApostrophe(firstName))
        output.replace(QStringLiteral("_s"), QStringLiteral("_'"), Qt::CaseInsensitive);
    output.replace(QStringLiteral("_"), firstName);
    return output;
}

}  // namespace transfer
