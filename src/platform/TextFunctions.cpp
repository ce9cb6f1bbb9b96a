#include "TextFunctions.h"

#include <QHash>

#include <cmath>
#include <limits>

namespace text {

namespace {

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// Unicode of the bytes 0x80 to 0xFF.
constexpr char16_t kMacRomanHigh[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1,  // 0x80
    0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8,  // 0x88
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,  // 0x90
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC,  // 0x98
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF,  // 0xA0
    0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,  // 0xA8
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211,  // 0xB0
    0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8,  // 0xB8
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,  // 0xC0
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153,  // 0xC8
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA,  // 0xD0
    0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,  // 0xD8
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,  // 0xE0
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,  // 0xE8
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,  // 0xF0
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,  // 0xF8
};

const QHash<char16_t, char>& macRomanEncoder()
{
    static const QHash<char16_t, char> table = [] {
        QHash<char16_t, char> t;
        for (int i = 0; i < 128; ++i)
            t.insert(kMacRomanHigh[i], static_cast<char>(0x80 + i));
        return t;
    }();
    return table;
}

}  // namespace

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
    while (i < n && isAsciiDigit(text[i])) {
        ++i;
        digits = true;
    }
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && isAsciiDigit(text[i])) {
            ++i;
            digits = true;
        }
    }
    if (!digits)
        return 0;
    const double value = text.mid(start, i - start).toDouble();
    if (std::isinf(value))  // more digits than a double holds
        return value < 0 ? std::numeric_limits<double>::lowest() : std::numeric_limits<double>::max();
    return value;
}

qint64 intVal(const QString& text)
{
    const double t = std::trunc(val(text));
    // 2^63 is exactly representable; anything at or beyond it is clamped.
    constexpr double kLimit = 9223372036854775808.0;
    if (t >= kLimit)
        return std::numeric_limits<qint64>::max();
    if (t < -kLimit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(t);
}

int intValInt(const QString& text)
{
    const qint64 v = intVal(text);
    if (v > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

QString format(double value, const QString& pattern, const QLocale& locale)
{
    if (std::isnan(value))
        value = 0;
    const int point = pattern.indexOf('.');
    const QString intPattern = point < 0 ? pattern : pattern.left(point);
    const int decimals = point < 0 ? 0 : int(pattern.size() - point - 1);
    const int minIntDigits = int(intPattern.count('0'));

    // Round half away from zero to the pattern's decimals, then print the digits.
    const double scale = std::pow(10.0, decimals);
    const double rounded = std::round(std::fabs(value) * scale);
    QString digits = std::isfinite(rounded) ? QString::number(rounded, 'f', 0) : QStringLiteral("0");
    while (digits.size() < decimals + 1)
        digits.prepend('0');
    QString intPart = digits.left(digits.size() - decimals);
    const QString fracPart = digits.right(decimals);

    if (intPart == QLatin1String("0") && minIntDigits == 0 && decimals > 0)
        intPart.clear();  // "##.#": no leading zero below 1
    while (intPart.size() < minIntDigits)
        intPart.prepend('0');

    QString out = intPart;
    if (decimals > 0)
        out += locale.decimalPoint() + fracPart;
    if (value < 0 && rounded != 0)
        out.prepend('-');
    return out;
}

QString joinLines(const QStringList& items)
{
    return items.join(kLineEnd);
}

QString withoutControlCharacters(const QString& text)
{
    QString clean;
    clean.reserve(text.size());
    for (const QChar c : text) {
        const QChar::Category category = c.category();
        if (category != QChar::Other_Control && category != QChar::Separator_Line
            && category != QChar::Separator_Paragraph)
            clean += c;
    }
    return clean;
}

namespace {

bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

bool isBlank(QChar c)
{
    return c.isSpace() && !isLineBreak(c) && c != QChar::Nbsp && c != QChar(0x2007) && c != QChar(0x202F);
}

}  // namespace

QString handOverText(const QString& text)
{
    QString out;
    out.reserve(text.size() + 1);
    int breaks = 0;
    bool blank = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (isLineBreak(c)) {
            // "\r\n" is one line end.
            if (!(c == u'\n' && i > 0 && text.at(i - 1) == u'\r'))
                ++breaks;
        } else if (isBlank(c)) {
            blank = true;
        } else {
            if (!out.isEmpty()) {
                if (breaks > 0)
                    out += QString(breaks, QLatin1Char('\n'));
                else if (blank)
                    out += QLatin1Char(' ');
            }
            breaks = 0;
            blank = false;
            out += c;
        }
    }
    if (!out.isEmpty())
        out += QLatin1Char(' ');
    return out;
}

QStringList splitLines(const QString& text)
{
    if (text.isEmpty())
        return {};
    return text.split(kLineEnd);
}

QString str(double value)
{
    if (value == 0)
        return QStringLiteral("0");
    return QString::number(value, 'g', 7);
}

QString weightText(double weight, const QLocale& shownIn)
{
    if (!std::isfinite(weight))
        return shownIn.toString(weight);
    QLocale locale = shownIn;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QString t = locale.toString(weight, 'f', 2);
    const QString point = locale.decimalPoint();
    if (t.contains(point)) {
        while (t.endsWith(locale.zeroDigit()))
            t.chop(locale.zeroDigit().size());
        if (t.endsWith(point))
            t.chop(point.size());
    }
    // A tiny negative weight rounds to "-0".
    if (t == locale.negativeSign() + locale.zeroDigit())
        t = locale.zeroDigit();
    return t;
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
    if (delimiter.isEmpty())
        return 1;
    return int(text.split(delimiter, Qt::KeepEmptyParts, Qt::CaseInsensitive).size());
}

QString fromMacRoman(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out += b < 0x80 ? QChar(b) : QChar(kMacRomanHigh[b - 0x80]);
    }
    return out;
}

QByteArray toMacRoman(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    const auto& encoder = macRomanEncoder();
    for (const char32_t cp : text.toUcs4()) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
            continue;
        }
        const auto it = cp <= 0xFFFF ? encoder.constFind(static_cast<char16_t>(cp)) : encoder.constEnd();
        out += it == encoder.constEnd() ? '?' : it.value();
    }
    return out;
}

}  // namespace text
