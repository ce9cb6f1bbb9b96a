#pragma once
// The decisions of the number-entry, orientation-draft and standard-form tabs
// and of the sentence list's edit mode, free of any window so that they can
// be tested as tables. SentenceWindow reads its controls, calls these and
// writes the outcome back.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace tabs {

// ---- Number entry ---------------------------------------------------------------

// What the number-entry tab shows for a typed record and line number.
struct NumberEntry {
    QString sentence;   // the template to form into the field (empty: the field is emptied)
    QString sheetText;  // the "Nummer ungültig!" sheet's text; empty: no sheet
};

// The sentence of a number in one form (true: the Du form); empty when there is none.
using FormLookup = std::function<QString(bool useDu)>;

// Resolves record number `catNo`, line `subNo` with the Du preference
// `useDu`, falling back to the other form with the sheet that says so.
// Numbers below 1 resolve to nothing, silently; the lookup is not asked.
NumberEntry resolveNumberEntry(qint64 catNo, qint64 subNo, bool useDu, const FormLookup& lookup);

// The line-number field's text after a click on the up or down arrow: its
// numeric value plus or minus 1, rounded, never below 1; no leading zeros.
QString steppedLineNumber(const QString& fieldText, bool up);

// ---- Orientation draft ----------------------------------------------------------

// True when the grade `grade` lies in the range between "von" and "bis",
// whichever of them is the smaller (grade lists descend in a database whose
// best grade is not "1"). Texts compare ignoring case.
bool gradeInRange(const QString& grade, const QString& von, const QString& bis);
// An edited grade cell stands when it holds one character inside the range.
bool gradeCellStands(const QString& cell, const QString& von, const QString& bis);

// One row of the orientation list as it stands.
struct DraftRow {
    QString superCategory;  // column 0
    QString criterion;      // column 1, "category : sub-category"
    QString grade;          // column 2, "-" for none
};

// One stored sentence of a criterion and grade, picked at random among those
// with text; empty when there is none.
using SentencePick = std::function<QString(const QString& superCategory, const QString& category,
                                           const QString& subCategory, const QString& grade)>;

// The notice that stands in the draft for a graded row without any sentence.
QString missingDraftSentenceNotice(const DraftRow& row, bool useDu);

// The draft: for each graded row in order a blank and one sentence of its
// criterion and grade, each formed for the pupil on its own (an unclosed "#"
// cannot swallow the sentences after it); a notice where a row has none.
QString orientationDraft(const std::vector<DraftRow>& rows, const SentencePick& pick, bool useDu, bool male,
                         const QString& firstName);

// One row of the orientation list with its grade range (columns 3 and 4).
struct OrientingRow {
    QString superCategory;  // column 0
    QString criterion;      // column 1
    QString grade;          // column 2, "-" for none
    QString von;            // column 3
    QString bis;            // column 4
    bool operator==(const OrientingRow&) const = default;
};

// The orientation list after a build for the class level it shows already
// (the Du form switched, a database reopened): `built` holds the rows as the
// database gives them, each graded "-". When they are the criteria of
// `shown` with the same grade ranges, in any order, `shown` stays as it is,
// the teacher's order and grades included. Otherwise the built rows, each
// with the grade typed for its criterion where that grade lies in its new
// range.
std::vector<OrientingRow> keptOrientingRows(const std::vector<OrientingRow>& shown, std::vector<OrientingRow> built);

// ---- Standard form ------------------------------------------------------------------

// The complete standard sentence, not yet formed: the sentence followed by
// ", " and the appendix, or by "." without one; empty for an empty sentence.
QString completeStdSentence(const QString& sentence, const QString& appendix);

// ---- Edit mode of the sentence list ---------------------------------------------------

// The row the sentence list shows when the Du form is on and a grade has no
// Du sentences.
QString noDuSentencesNotice();

// Whether a row of the sentence list holds a sentence that can be formed,
// collected, dragged or handed over: not an empty or blank row, not the Du
// notice.
bool holdsSentence(const QString& row);

// The text stored for the list's rows: rows joined by carriage returns, the
// trailing empty rows cut, empty rows between sentences kept as empty lines.
// A first row that still holds the Du notice is left out: it is no sentence.
QString storedSentencesText(const QStringList& rows);

}  // namespace tabs
