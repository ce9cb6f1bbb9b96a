/*
 * These are decision functions for the sentence window's tabs: each takes plain values or a lookup
 * callback and returns text or rows without touching a widget. Number entry tries the preferred
 * form first, then the other. Orientation rows keep their typed grades across a rebuild. The draft
 * and the standard sentence are assembled from pieces, and the edit-mode helpers keep the Du
 * notice out of what counts or is stored.
 */
#include "TabsLogic.h"

#include <QHash>
#include <QtMath>

#include "SentenceForming.h"
#include "TextFunctions.h"

namespace tabs {

// ---- Number entry ---------------------------------------------------------------

NumberEntry resolveNumberEntry(qint64 catNo, qint64 subNo, bool useDu, const FormLookup& lookup)
{
    NumberEntry entry;
    // A missing lookup also yields the empty entry, with no sheet.
    if (catNo <= 0 || subNo <= 0 || !lookup)
        return entry;
    entry.sentence = lookup(useDu);
    if (!entry.sentence.isEmpty())
        return entry;
    // The other form is asked only when the preferred one is empty, and the sheet text then says
    // which form stood in.
    entry.sentence = lookup(!useDu);
    if (entry.sentence.isEmpty())
        entry.sheetText = QStringLiteral("Eine Formulierung mit dieser Nummer ist nicht vorhanden.");
    else if (useDu)
        entry.sheetText = QStringLiteral(
            "Eine „Du“-Formulierungen mit dieser Nummer ist nicht vorhanden. Die korrespondierende normale "
            "Formulierung wird verwendet.");
    else
        entry.sheetText = QStringLiteral(
            "Eine Formulierungen mit dieser Nummer ist nicht vorhanden. Die korrespondierende "
            "„Du“-Formulierung wird verwendet.");
    return entry;
}

QString steppedLineNumber(const QString& fieldText, bool up)
{
    double value = text::val(fieldText) + (up ? 1.0 : -1.0);
    // Rounding comes after the step, so "2.6" stepped up gives 4 (3.6 rounded). Down from "1"
    // gives 0, which is raised to 1; going up has no upper limit.
    value = std::round(value);
    if (!up && value < 1)
        value = 1;
    return text::format(value, QStringLiteral("##"));
}

// ---- Orientation draft ----------------------------------------------------------

bool gradeInRange(const QString& grade, const QString& von, const QString& bis)
{
    // Von "5" and bis "1" compare descending and are swapped, so grade "3" still lies between "1"
    // and "5".
    const bool ascending = QString::compare(von, bis, Qt::CaseInsensitive) <= 0;
    const QString& low = ascending ? von : bis;
    const QString& high = ascending ? bis : von;
    return QString::compare(grade, low, Qt::CaseInsensitive) >= 0
           && QString::compare(grade, high, Qt::CaseInsensitive) <= 0;
}

bool gradeCellStands(const QString& cell, const QString& von, const QString& bis)
{
    // A cell of more than one character never stands, whatever the range.
    return cell.size() <= 1 && gradeInRange(cell, von, bis);
}

std::vector<OrientingRow> keptOrientingRows(const std::vector<OrientingRow>& shown, std::vector<OrientingRow> built)
{
    // Each row becomes a key of super-category, criterion and range joined by NUL, and the keys
    // are sorted, so the match ignores row order and grades.
    const auto criteria = [](const std::vector<OrientingRow>& rows) {
        QStringList keys;
        for (const OrientingRow& row : rows)
            keys << QStringList{row.superCategory, row.criterion, row.von, row.bis}.join(QChar(0));
        keys.sort();
        return keys;
    };
    if (criteria(shown) == criteria(built))
        return shown;
    // A criterion may stand twice: its grades go back in the order shown.
    QHash<QString, QStringList> grades;
    // Typed grades queue up per super-category and criterion in the order shown; "-" means none
    // and is not queued.
    for (const OrientingRow& row : shown)
        if (row.grade != QLatin1String("-"))
            grades[row.superCategory + QChar(0) + row.criterion] << row.grade;
    for (OrientingRow& row : built) {
        QStringList& typed = grades[row.superCategory + QChar(0) + row.criterion];
        // A typed grade outside the new range is not used and stays at the head of its queue, so
        // the next built row of that criterion tests the same grade.
        if (!typed.isEmpty() && gradeCellStands(typed.first(), row.von, row.bis))
            row.grade = typed.takeFirst();
    }
    return built;
}

QString missingDraftSentenceNotice(const DraftRow& row, bool useDu)
{
    QString notice = QStringLiteral(" ***") + row.criterion + QStringLiteral(", Stufe ") + row.grade
                     + QStringLiteral(": Keine Formulierungen zu diesem Kriterium vorhanden!");
    if (useDu)
        notice += QStringLiteral(" Sie haben bei den Voreinstellungen die Du-Form eingestellt!");
    notice += QStringLiteral("*** ");
    return notice;
}

QString orientationDraft(const std::vector<DraftRow>& rows, const SentencePick& pick, bool useDu, bool male,
                         const QString& firstName)
{
    QString draft;
    for (const DraftRow& row : rows) {
        if (row.grade == QLatin1String("-"))
            continue;
        // The criterion "category : sub-category" is split at " : ", and its two parts go to the
        // pick separately.
        const QString category = text::nthField(row.criterion, QStringLiteral(" : "), 1);
        const QString subCategory = text::nthField(row.criterion, QStringLiteral(" : "), 2);
        // Without a pick, every graded row yields the notice.
        const QString sentence = pick ? pick(row.superCategory, category, subCategory, row.grade) : QString();
        // Every piece is preceded by one blank, so a non-empty draft starts with a space.
        draft += QLatin1Char(' ');
        draft += sentence.isEmpty() ? missingDraftSentenceNotice(row, useDu)
                                    : transfer::formSentence(sentence, male, firstName);
    }
    return draft;
}

// ---- Standard form ------------------------------------------------------------------

QString completeStdSentence(const QString& sentence, const QString& appendix)
{
    if (sentence.isEmpty())
        return QString();
    // "liest gern" with the appendix "aber langsam" gives "liest gern, aber langsam" with no final
    // stop; without an appendix it gives "liest gern.".
    if (!appendix.isEmpty())
        return sentence + QStringLiteral(", ") + appendix;
    return sentence + QLatin1Char('.');
}

// ---- Edit mode of the sentence list ---------------------------------------------------

QString noDuSentencesNotice()
{
    return QStringLiteral(
        "*** Keine Formulierungen zu diesem Kriterium vorhanden! Sie haben bei den Voreinstellungen die Du-Form "
        "eingestellt! ***");
}

bool holdsSentence(const QString& row)
{
    // A row of whitespace alone counts as empty.
    return !row.trimmed().isEmpty() && row != noDuSentencesNotice();
}

QString storedSentencesText(const QStringList& rows)
{
    QStringList lines = rows;
    // Only the first row is checked for the notice.
    if (!lines.isEmpty() && lines.first() == noDuSentencesNotice())
        lines.removeFirst();
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QString stored = lines.join(QLatin1Char('\r'));
    // Line breaks inside a row, CRLF or LF alike, become a single CR, so a CRLF does not turn into
    // two line breaks.
    stored.replace(QStringLiteral("\r\n"), QStringLiteral("\r")).replace(QLatin1Char('\n'), QLatin1Char('\r'));
    return stored;
}

}  // namespace tabs
