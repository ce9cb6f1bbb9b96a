#pragma once
// What the conduct-grade sheet shows of one pupil, and the measures that the
// hidden screen form and the printed sheet have in common. Both the form's
// fill and the printout read the catalogue and the pupil record through
// `readSheet`/`readSubCategory`, so the two cannot disagree on a name, a
// weight or a mark. No window is needed here.

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

class QPaintDevice;
class Schueler;

namespace knform {

// ---- Measures (pixels on the form, points on the page: equal at 72 dpi) ----
inline constexpr int kRowHeight = 15;      // every criterion row, heads included
inline constexpr int kTableLeft = 20;      // the left column's tables and frames
inline constexpr int kTableTop = 53;       // the first table and frame
inline constexpr int kTableWidth = 342;    // every table and frame
inline constexpr int kTitleLeft = 254;     // "Beurteilungsbogen für:"
inline constexpr int kMainBarLeft = 150;   // the first main category's bar
inline constexpr int kMainBarWidth = 212;
inline constexpr int kSubBarWidth = 128;
inline constexpr int kSubBarHeight = 12;
inline constexpr int kBarSegments = 4;     // results run from 0 to 4
inline constexpr int kRatings = 5;         // criterion ratings 1 ("--") to 5 ("++")

// The caption before the pupil's name (UTF-8).
inline constexpr char kSheetTitle[] = "Beurteilungsbogen für:";
// The pupil's name as the sheet shows it: first name, one blank, surname.
QString pupilName(const Schueler& pupil);

struct SheetCriterion {
    QString group;   // sentence-group number
    QString text;
    QString weight;  // as the criteria list shows it: "1", "1,5" (text::weightText)
    int mark = 0;    // the rating column 1 to 5 that gets "X"; 0 none
};

struct SheetSubCategory {
    QString name;
    double result = 0;  // 0 to 4; 0 without the pupil's values
    QList<SheetCriterion> criteria;
};

struct SheetMainCategory {
    QString name;
    double result = 0;
    QList<SheetSubCategory> subCategories;
};

struct SheetContent {
    bool withData = false;  // the pupil's name, results and marks are filled in
    QString pupilName;      // empty without the pupil's values
    QList<SheetMainCategory> mainCategories;
};

// A text fitted into `room` (device units): the font made smaller, in steps
// of one pixel or half a point as it is set, down to `smallest`; what still
// does not fit is cut with "…". The form's texts and the printed sheet's both
// fit this way (the form's at their one size), so neither runs under a bar
// or a column.
struct FittedText {
    QFont font;
    QString text;
};
FittedText fitText(const QFont& font, const QString& text, qreal room, qreal smallest,
                   const QPaintDevice* device = nullptr);

// The rating column of a criterion's rating: its whole part when that is 1
// to 5, else 0 (unrated, or no rating the sheet has a column for).
int markOf(double rating);

// One sub-category as the pupil record holds it under `mainCat`: criterion
// texts and weights always, its result and the marks only `withData`. An
// empty list of group numbers means no criteria.
SheetSubCategory readSubCategory(const Schueler& pupil, const QString& mainCat, const QString& subCat, bool withData);

// The whole sheet: the main categories and their sub-categories in the order
// of the sentence database's catalogue, each read from the pupil record.
SheetContent readSheet(const Schueler& pupil, bool withData);

}  // namespace knform
