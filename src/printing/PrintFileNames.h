#pragma once
// The PDF file the print dialog proposes for a printout, in the teacher's
// documents folder and named after what is printed: the pupil for the
// conduct-grade sheet, the printed categories for the sentence list.

#include <QString>
#include <QStringList>

namespace printfiles {

// `title` as a file name: the characters a file name cannot hold here or on
// a memory stick or a Windows share (/ \ : * ? " < > | and control
// characters) become "-", blanks run together, and leading dots and blanks
// and trailing dots and blanks go; long titles are shortened. Empty when
// nothing is left.
QString fileNameFor(const QString& title);

// `folder`/<title>.pdf, or `folder`/<fallback>.pdf when the title leaves no
// file name.
QString proposedPdf(const QString& folder, const QString& title, const QString& fallback);

// The conduct-grade sheet: the pupil's first name and surname, or
// "Beurteilungsbogen" without a name; the empty form is
// "Beurteilungsbogen (leer)".
QString conductSheetPdf(const QString& folder, const QString& firstName, const QString& surname, bool withData);

// The sentence list: "Satzliste" and the printed categories in the list's
// order, each once, at most three of them ("... und weitere" after the
// third); "Satzliste" alone when no category is printed.
QString sentenceListPdf(const QString& folder, const QStringList& categories);

}  // namespace printfiles
