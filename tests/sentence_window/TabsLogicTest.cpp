/*
 * Unit tests of the tab logic in `tabs`, each a table of cases run through one function with no
 * window. The functions covered turn a record and line number pair into a sentence and a notice
 * sheet, step line numbers, check grades against a range, build and rebuild the orientation draft,
 * complete standard sentences and give the stored text of edited list rows. Lambdas stand in for
 * the database lookups and log how they are called, so the tests check which lookups happen as
 * well as the results.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "TabsLogic.h"

namespace {

// Sheet texts: kNone when neither form exists, kNormalUsed when the Du form is wanted but only the
// normal one exists, kDuUsed the other way round; the sheet stays empty when the wanted form is
// found.
const QString kNone = QStringLiteral("Eine Formulierung mit dieser Nummer ist nicht vorhanden.");
const QString kNormalUsed = QStringLiteral(
    "Eine „Du“-Formulierungen mit dieser Nummer ist nicht vorhanden. Die korrespondierende normale "
    "Formulierung wird verwendet.");
const QString kDuUsed = QStringLiteral(
    "Eine Formulierungen mit dieser Nummer ist nicht vorhanden. Die korrespondierende „Du“-Formulierung "
    "wird verwendet.");

TEST(NumberEntry, NumberDuSettingAndFormsGiveSheetAndSentence)
{
    struct Case {
        qint64 cat, sub;
        bool useDu;
        const char* normal;  // the normal form of the number ("" none)
        const char* du;      // its Du form
        QString sheet;
        QString sentence;
    } cases[] = {
        {0, 1, false, "N", "D", "", ""},  // no valid number: silent, empty
        {3, 0, true, "N", "D", "", ""},
        {-2, 4, false, "N", "D", "", ""},
        {3, 1, false, "N", "D", "", "N"},
        {3, 1, true, "N", "D", "", "D"},
        {3, 1, true, "N", "", kNormalUsed, "N"},
        {3, 1, false, "", "D", kDuUsed, "D"},
        {3, 1, false, "", "", kNone, ""},
        {3, 1, true, "", "", kNone, ""},
    };
    for (const Case& c : cases) {
        int asked = 0;
        // The lookup gets the form wanted and returns that form's text; `asked` counts calls, so a
        // fallback shows as a second call.
        const tabs::NumberEntry got = tabs::resolveNumberEntry(c.cat, c.sub, c.useDu, [&](bool du) {
            ++asked;
            return QString::fromUtf8(du ? c.du : c.normal);
        });
        const QString label = QStringLiteral("%1-%2 du=%3").arg(c.cat).arg(c.sub).arg(c.useDu);
        EXPECT_EQ(got.sheetText, c.sheet) << label.toStdString();
        EXPECT_EQ(got.sentence, c.sentence) << label.toStdString();
        // Only pairs with a number of zero or less must skip the lookup; valid pairs may ask once
        // or twice.
        if (c.cat <= 0 || c.sub <= 0) {
            EXPECT_EQ(asked, 0) << label.toStdString();
        }
    }
}

// Empty or non-numeric text gives "1" either way, and down from "1", "0" or "-5" also gives "1",
// while up from "-5" gives "-4". "07" up gives "8", without the leading zero.
TEST(NumberEntry, ArrowsStepTheLineNumber)
{
    struct Case { const char* text; bool up; const char* expected; } cases[] = {
        {"", true, "1"}, {"", false, "1"},    {"1", true, "2"},     {"1", false, "1"},
        {"99", true, "100"}, {"99", false, "98"}, {"ab", true, "1"}, {"2.6", true, "4"},
        {"0", false, "1"},  {"-5", true, "-4"},  {"-5", false, "1"}, {"07", true, "8"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tabs::steppedLineNumber(c.text, c.up), QString::fromUtf8(c.expected))
            << "'" << c.text << "' " << (c.up ? "up" : "down");
}

// gradeInRange accepts a range given either way round (von 6, bis 1 holds 4). gradeCellStands
// additionally needs a single character, so "12" in 1..6 is in range but no cell. Empty limits
// admit no grade.
TEST(OrientationDraft, GradeRangeAscendingAndDescending)
{
    struct Case { const char* grade; const char* von; const char* bis; bool in; bool cellStands; } cases[] = {
        {"3", "1", "6", true, true},   {"1", "1", "6", true, true},  {"6", "1", "6", true, true},
        {"7", "1", "6", false, false}, {"a", "1", "6", false, false}, {"0", "1", "6", false, false},
        {"12", "1", "6", true, false},  // inside by text, but a cell holds one character
        {"", "1", "6", false, false},  {"-", "1", "6", false, false},  // "-" is below every digit
        {"2", "2", "2", true, true},   {"3", "2", "2", false, false},   // a single grade
        // descending (best grade 6, Swiss): von 6, bis 1
        {"4", "6", "1", true, true},   {"6", "6", "1", true, true},  {"1", "6", "1", true, true},
        {"7", "6", "1", false, false},
        {"x", "", "", false, false},   // criterion without grades
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tabs::gradeInRange(c.grade, c.von, c.bis), c.in) << c.grade << " in " << c.von << ".." << c.bis;
        EXPECT_EQ(tabs::gradeCellStands(c.grade, c.von, c.bis), c.cellStands)
            << c.grade << " cell " << c.von << ".." << c.bis;
    }
}

// Rows graded "-" are never asked for. A criterion without " : " is asked with an empty
// sub-category, as "Sozial/Leer//3" shows.
TEST(OrientationDraft, GradedRowsInOrderEachFormedOnItsOwn)
{
    const std::vector<tabs::DraftRow> rows = {
        {"Arbeit", "Fleiß : Alle", "2"},
        {"Arbeit", "Ordnung : Heft", "-"},
        {"Sozial", "Klasse : Gruppe", "1"},
        {"Sozial", "Leer", "3"},
        {"Sozial", "Hilfe : Andere", "4"},
    };
    QStringList asked;
    const tabs::SentencePick pick = [&](const QString& sup, const QString& cat, const QString& sub,
                                        const QString& grade) {
        asked << sup + "/" + cat + "/" + sub + "/" + grade;
        if (cat == "Fleiß")
            return QStringLiteral("_ arbeitet #fleißig");  // unclosed choice part
        if (cat == "Klasse")
            return QStringLiteral("#Er/Sie# hilft _s Gruppe.");
        if (cat == "Leer")
            return QString();
        return QStringLiteral("Hilfe.");
    };
    // Traced: "_" becomes the name and "_s" becomes "Evas". The unclosed "#fleißig" is dropped,
    // leaving " Eva arbeitet ". An empty pick gives the bracketed notice with criterion and grade,
    // and each part is joined with a leading space.
    const QString draft = tabs::orientationDraft(rows, pick, false, false, "Eva");
    EXPECT_EQ(asked, QStringList({"Arbeit/Fleiß/Alle/2", "Sozial/Klasse/Gruppe/1", "Sozial/Leer//3",
                                  "Sozial/Hilfe/Andere/4"}));
    EXPECT_EQ(draft, " Eva arbeitet  Sie hilft Evas Gruppe.  ***Leer, Stufe 3: Keine Formulierungen zu diesem "
                     "Kriterium vorhanden!***  Hilfe.");
    // No graded row, or no row at all, gives an empty draft.
    EXPECT_TRUE(tabs::orientationDraft({{"A", "B : C", "-"}}, pick, false, true, "Max").isEmpty());
    EXPECT_TRUE(tabs::orientationDraft({}, pick, false, true, "Max").isEmpty());
    // With its flag set, the notice adds the hint about the Du form in the preferences.
    EXPECT_EQ(tabs::missingDraftSentenceNotice({"A", "B : C", "2"}, true),
              " ***B : C, Stufe 2: Keine Formulierungen zu diesem Kriterium vorhanden! Sie haben bei den "
              "Voreinstellungen die Du-Form eingestellt!*** ");
}

// The teacher's row order survives only when the rebuild holds the same criteria; otherwise the
// built order is taken. Grades are carried over by criterion, duplicates in the order shown, and a
// grade outside the new range becomes "-".
TEST(OrientationDraft, ABuildForTheSameClassLevelKeepsWhatItCan)
{
    // Rows written "criterion grade von-bis", all of super category "A".
    const auto rows = [](const QStringList& texts) {
        std::vector<tabs::OrientingRow> list;
        for (const QString& t : texts) {
            const QStringList f = t.split(' ');
            // Splits "criterion grade von-bis" into the row's fields; "1-3" gives von "1" and bis
            // "3".
            list.push_back({"A", f[0], f[1], f[2].section('-', 0, 0), f[2].section('-', 1, 1)});
        }
        return list;
    };
    struct Case {
        const char* name;
        QStringList shown, built, kept;
    } cases[] = {
        {"the same criteria in the teacher's order", {"y 2 1-3", "x - 1-2", "z 1 1-4"},
         {"x - 1-2", "y - 1-3", "z - 1-4"}, {"y 2 1-3", "x - 1-2", "z 1 1-4"}},
        {"one criterion gone: the others keep their grades", {"y 2 1-3", "x 1 1-2", "z 1 1-4"},
         {"x - 1-2", "y - 1-3"}, {"x 1 1-2", "y 2 1-3"}},
        {"a criterion added", {"y 2 1-3", "x 1 1-2"}, {"x - 1-2", "w - 1-2", "y - 1-3"},
         {"x 1 1-2", "w - 1-2", "y 2 1-3"}},
        {"a grade outside the new range goes", {"x 3 1-3", "y 2 1-3"}, {"x - 1-2", "y - 1-3"},
         {"x - 1-2", "y 2 1-3"}},
        {"a criterion twice: its grades in the order shown", {"x 2 1-3", "x 1 1-3"}, {"x - 1-3", "x - 1-3", "v - 1-2"},
         {"x 2 1-3", "x 1 1-3", "v - 1-2"}},
        {"nothing shown yet", {}, {"x - 1-2"}, {"x - 1-2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Compares whole rows, grades and ranges included.
        EXPECT_EQ(tabs::keptOrientingRows(rows(c.shown), rows(c.built)), rows(c.kept));
    }
}

TEST(StandardForm, SentenceWithAndWithoutAppendix)
{
    // Without an appendix the sentence ends with a period; with one, a comma joins them; an empty
    // sentence gives "" even with an appendix.
    EXPECT_EQ(tabs::completeStdSentence("_ arbeitet zuverlässig", ""), "_ arbeitet zuverlässig.");
    EXPECT_EQ(tabs::completeStdSentence("_ arbeitet zuverlässig", "auch in Gruppen."),
              "_ arbeitet zuverlässig, auch in Gruppen.");
    EXPECT_EQ(tabs::completeStdSentence("", "auch in Gruppen."), "");
    EXPECT_EQ(tabs::completeStdSentence("", ""), "");
}

// Rows are joined by "\r". Empty rows inside the list keep their place, so later line numbers do
// not move, while trailing empty rows are dropped. A newline inside a row becomes "\r". The Du
// notice is removed only as the first row.
TEST(SentenceListEdit, StoredTextOfTheRows)
{
    const QString notice = tabs::noDuSentencesNotice();
    struct Case { QStringList rows; QString stored; } cases[] = {
        {{"A", "B", "C", "", "", "", "", ""}, "A\rB\rC"},
        {{"A", "", "C", "", "", "", "", ""}, "A\r\rC"},          // emptied in the middle: stays
        {{"A", "B", "", "", "", "", "", ""}, "A\rB"},            // emptied last: gone
        {{"A", "B", "", "", "D", "", ""}, "A\rB\r\r\rD"},         // typed in the trailing rows
        {{"", "", "", "", ""}, ""},
        {{notice, "", "", "", "", ""}, ""},                     // the notice alone is no sentence
        {{notice, "Du bist", "", "", ""}, "Du bist"},
        {{"Sag's mal", notice}, "Sag's mal\r" + notice},        // only a first row is the notice
        {{"zwei\nZeilen", "C"}, "zwei\rZeilen\rC"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tabs::storedSentencesText(c.rows), c.stored) << c.rows.join("|").toStdString();
}

}  // namespace
