#pragma once
// Text functions shared by every layer: numbers in text, number patterns,
// line lists, fields and the old Mac Roman encoding.

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QStringList>

namespace text {

// The line end of line lists on this platform.
inline const QString kLineEnd = QStringLiteral("\n");

// The number at the start of a text: optional blanks or tabs, an optional sign,
// digits with at most one decimal point ("12", "-3.5", ".5", "5b" gives 5).
// 0 when the text does not begin with a number. No hex, no exponent, no "inf"
// or "nan"; a number too large for a double gives the largest finite one.
double val(const QString& text);
// val() truncated towards zero ("12.7" gives 12, "-12.7" gives -12), clamped to
// the range of qint64.
qint64 intVal(const QString& text);
// intVal() clamped to the range of int, for settings held as int.
int intValInt(const QString& text);

// A number formatted with a pattern of '#' and '0' placeholders and at most
// one '.', as the program uses them:
//   "###", "##"  plain digits, no leading zeros or blanks (7 -> "7", 70 -> "70",
//                1234 -> "1234", 0 -> "0"); rounded half away from zero
//   "00"         at least two digits ("07", "10", "100")
//   "##.#"       one digit after the decimal separator and no leading zero
//                below 1 (1.5 -> "1.5", 0.5 -> ".5", -0.5 -> "-.5")
// The decimal separator is the given locale's (the user's by default), so 1.5
// gives "1,5" in German. Negative numbers get a leading '-' unless they round
// to zero.
QString format(double value, const QString& pattern, const QLocale& locale = QLocale());

// A number as plain text, the way sheets and forms show weights: whole
// numbers without decimals, fractions with a decimal point, at most seven
// significant digits (1 -> "1", 1.5 -> "1.5", 0.25 -> "0.25", -0 -> "0").
QString str(double value);

// A conduct-grade weight as the criteria list, the printed sheet and the
// form show it: the digits it has, at most two after the decimal separator,
// in the given locale's format (the user's by default: 1.5 gives "1,5" on a
// German desktop), without group separators (2 -> "2", 1.125 -> "1,13").
QString weightText(double weight, const QLocale& locale = QLocale());

// Line lists: items joined by the line end, none after the last item;
// an empty list is the empty text, and the empty text splits into no items.
QString joinLines(const QStringList& items);
QStringList splitLines(const QString& text);

// Field `index` (counted from 1) of `text` split at `delimiter` (compared
// ignoring case); empty when there is no such field or the delimiter is empty.
QString nthField(const QString& text, const QString& delimiter, int index);
// The number of fields: 0 for the empty text, else the delimiters plus one.
int countFields(const QString& text, const QString& delimiter);

// The text without control characters (tabs, line ends, escape, the C1
// range) and without line or paragraph separators: what remains can stand
// in one line of a file. Names that other programs report pass through here
// before the program keeps them.
QString withoutControlCharacters(const QString& text);

// A text as it leaves the program for the teacher's word processor (pasted,
// handed to a script, dragged): no blank at its start, exactly one at its
// end, single blanks between its sentences, so that texts handed over one
// after another read as one paragraph in a word processor that does not
// adjust blanks around a paste. Blanks are spaces, tabs and the other
// breaking spaces; a no-break space stays. Line ends the teacher typed stay
// (without blanks around them), as "\n". A text of blanks alone, or the
// empty text, is the empty text.
QString handOverText(const QString& text);

// Old Mac files: every byte has its character (Apple's current table: 0xDB is
// the euro sign, 0xF0 the Apple logo of the private use area). Characters that
// Mac Roman cannot hold become '?'.
QString fromMacRoman(const QByteArray& bytes);
QByteArray toMacRoman(const QString& text);

}  // namespace text
