#include "TextFunctions.h"

#include <QRegularExpression>

#include <cmath>

namespace text {

double val(const QString& text)
{
    int i = 0;
    const int n = text.size();
    while (i < n && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    const int start = i;
    if (i < n && (text[i] == '+' || text[i] == '-'))
        ++i;
    bool digits = false;
    while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
        ++i;
        digits = true;
    }
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
            ++i;
            digits = true;
        }
    }
    if (!digits)
        return 0;
    return text.mid(start, i - start).toDouble();
}

qint64 intVal(const QString& text)
{
    return static_cast<qint64>(std::trunc(val(text)));
}

QString format(double value, const QString& pattern)
{
    const int point = pattern.indexOf('.');
    const int decimals = point < 0 ? 0 : pattern.size() - point - 1;
    const QString intPattern = point < 0 ? pattern : pattern.left(point);
    const int minIntDigits = intPattern.count('0');
    QString s = QString::number(std::fabs(value), 'f', decimals);
    QString intPart = s.section('.', 0, 0);
    const QString frac = decimals > 0 ? s.section('.', 1, 1) : QString();
    if (intPart == QLatin1String("0") && minIntDigits == 0)
        intPart.clear();
    while (intPart.size() < minIntDigits)
        intPart.prepend('0');
    QString out = intPart;
    if (decimals > 0)
        out += '.' + frac;
    if (value < 0 && (out.contains(QRegularExpression("[1-9]"))))
        out.prepend('-');
    return out;
}

QString joinLines(const QStringList& items)
{
    return items.join(kLineEnd);
}

QStringList splitLines(const QString& text)
{
    if (text.isEmpty())
        return {};
    return text.split(kLineEnd);
}

QString nthField(const QString& text, const QString& delimiter, int index)
{
    if (index < 1 || delimiter.isEmpty())
        return {};
    const QStringList parts = text.split(delimiter, Qt::KeepEmptyParts, Qt::CaseInsensitive);
    return index <= parts.size() ? parts.at(index - 1) : QString();
}

int countFields(const QString& text, const QString& delimiter)
{
    if (text.isEmpty())
        return 0;
    return text.split(delimiter, Qt::KeepEmptyParts, Qt::CaseInsensitive).size();
}

QString fromMacRoman(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes);  // TODO: the high half
}

QByteArray toMacRoman(const QString& text)
{
    return text.toLatin1();  // TODO: the high half
}

}  // namespace text
