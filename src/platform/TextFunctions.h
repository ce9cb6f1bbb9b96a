#pragma once
// Text functions shared by every layer: numbers in text, number patterns,
// line lists, fields and the old Mac Roman encoding.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace text {

// The line end of line lists on this platform.
inline const QString kLineEnd = QStringLiteral("\n");

// The number at the start of a text (blanks, sign, digits, one decimal point);
// 0 when the text does not begin with a number. No hex, no "inf" or "nan".
double val(const QString& text);
// val() truncated towards zero.
qint64 intVal(const QString& text);

// A number formatted with one of the patterns "###", "##", "00" and "##.#".
QString format(double value, const QString& pattern);

// Line lists: items joined by the line end, none after the last item;
// an empty list is the empty text, and the empty text splits into no items.
QString joinLines(const QStringList& items);
QStringList splitLines(const QString& text);

// Field `index` (counted from 1) of `text` split at `delimiter`; empty when
// there is no such field.
QString nthField(const QString& text, const QString& delimiter, int index);
int countFields(const QString& text, const QString& delimiter);

// Old Mac files.
QString fromMacRoman(const QByteArray& bytes);
QByteArray toMacRoman(const QString& text);

}  // namespace text
