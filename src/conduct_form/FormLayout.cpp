#include "FormLayout.h"

#include <map>

namespace knform {

namespace {

// ---- The header table: the window's own controls besides the frames -------

struct HeaderRow {
    const char* name;
    qint64 index;
    ControlKind kind;
    int left, top, width, height;
    const char* text;
    int fontSize;
    bool bold;
    bool afterSections;  // the main-category row follows the six sections
};

constexpr HeaderRow kHeader[] = {
    {"StaticText1", kNoIndex, ControlKind::Label, kTitleLeft, 8, 163, 20, kSheetTitle, 0, true, false},
    {"NameStaticText", kNoIndex, ControlKind::Label, 418, 8, 272, 20, "", 0, true, false},
    {"MainCat_StaticText", 0, ControlKind::LabelElement, 25, 32, 139, 18, "-", 11, false, true},
    {"MainCat_StaticText", 1, ControlKind::LabelElement, 423, 32, 136, 18, "-", 11, false, true},
    {"KNRatingBarMain", 0, ControlKind::BarElement, kMainBarLeft, 36, kMainBarWidth, 16, "", 0, false, true},
    {"KNRatingBarMain", 1, ControlKind::BarElement, 546, 36, kMainBarWidth, 16, "", 0, false, true},
};

// ---- The six section origins (top-left corner of each frame) ---------------

// The right column stands 398 to the right of the left one (the printed
// sheet's 400), its frames at the tops 212 and 370 (the sheet's tables 160 apart).
constexpr QPoint kOrigins[6] = {{kTableLeft, kTableTop}, {kTableLeft, 212}, {kTableLeft, 370},
                                {418, kTableTop},        {418, 212},        {418, 370}};

// ---- One section template ----------------------------------------------------

enum class Part { Title, Criterion, Head, Weight, Rating, Bar };

// The section's bar, 119 from the frame's left, lies over the right end of
// the title's box (5 to 125); the title's text keeps clear of it.
constexpr int kSubBarLeft = 119;

// The six columns at the right of every section: weight, then ratings 1 to 5.
constexpr int kColumnLefts[6] = {253, 268, 282, 297, 312, 327};

struct CellTemplate {
    int run;     // the cells of one run are made element by element across the run
    Part part;
    int column;  // 0 the weight column, 1 to 5 the rating columns
    int count;   // elements made from this row
    int firstIndex;
    int left, top, topStep, width, height;
    const char* text;
    int fontSize;
    bool bold;
    Align alignment;
};

// In the order of making: title, the nine criterion labels, the six heads,
// the weight cells, the cells of rating 1, those of rating 2, the cells of
// ratings 3, 4 and 5 row by row, and last the bar.
constexpr CellTemplate kSection[] = {
    {0, Part::Title, 0, 1, 0, 5, 3, 0, 120, 11, "-", 9, true, Align::Left},
    {1, Part::Criterion, 0, 9, 1, 9, 18, kRowHeight, 240, 11, "-", 9, false, Align::Left},
    {2, Part::Head, 0, 1, 0, kColumnLefts[0], 2, 0, 12, 14, "G", 10, true, Align::Center},
    {2, Part::Head, 1, 1, 0, kColumnLefts[1], 2, 0, 12, 14, "--", 9, true, Align::Center},
    {2, Part::Head, 2, 1, 0, kColumnLefts[2], 2, 0, 12, 14, "-", 9, true, Align::Center},
    {2, Part::Head, 3, 1, 0, kColumnLefts[3], 2, 0, 12, 14, "\u2022", 9, true, Align::Center},
    {2, Part::Head, 4, 1, 0, kColumnLefts[4], 2, 0, 12, 14, "+", 9, true, Align::Center},
    {2, Part::Head, 5, 1, 0, kColumnLefts[5], 2, 0, 12, 14, "++", 9, true, Align::Center},
    {3, Part::Weight, 0, 9, 0, kColumnLefts[0], 17, kRowHeight, 12, 14, "-", 10, false, Align::Center},
    {4, Part::Rating, 1, 9, 0, kColumnLefts[1], 17, kRowHeight, 12, 14, "", 10, true, Align::Center},
    {5, Part::Rating, 2, 9, 0, kColumnLefts[2], 17, kRowHeight, 12, 14, "", 10, true, Align::Center},
    {6, Part::Rating, 3, 9, 0, kColumnLefts[3], 17, kRowHeight, 12, 14, "", 10, true, Align::Center},
    {6, Part::Rating, 4, 9, 0, kColumnLefts[4], 17, kRowHeight, 12, 14, "", 10, true, Align::Center},
    {6, Part::Rating, 5, 9, 0, kColumnLefts[5], 17, kRowHeight, 12, 14, "", 10, true, Align::Center},
    {7, Part::Bar, 0, 1, 0, kSubBarLeft, 3, 0, kSubBarWidth, kSubBarHeight, "", 0, false, Align::Left},
};

const char* const kRatingPrefixes[5] = {"KNRating_MM_", "KNRating_M_", "KNRating_O_", "KNRating_P_", "KNRating_PP_"};

ControlSheet headerSheet(const HeaderRow& row)
{
    ControlSheet sheet;
    sheet.name = QString::fromUtf8(row.name);
    sheet.index = row.index;
    sheet.kind = row.kind;
    sheet.rect = QRect(row.left, row.top, row.width, row.height);
    sheet.text = QString::fromUtf8(row.text);
    sheet.fontSize = row.fontSize;
    sheet.bold = row.bold;
    return sheet;
}

ControlSheet cellSheet(const CellTemplate& cell, int section, int element)
{
    ControlSheet sheet;
    const int index = cell.firstIndex + element;
    switch (cell.part) {
    case Part::Title:
        sheet.textRoom = kSubBarLeft - cell.left;
        [[fallthrough]];
    case Part::Criterion:
        sheet.name = labelArrayName(section);
        sheet.index = index;
        sheet.kind = ControlKind::FormTextElement;
        break;
    case Part::Head:
        sheet.name = QStringLiteral("StaticText%1").arg(6 * section - 4 + cell.column);
        sheet.kind = ControlKind::Label;
        break;
    case Part::Weight:
        sheet.name = weightArrayName(section);
        sheet.index = index;
        sheet.kind = ControlKind::LabelElement;
        break;
    case Part::Rating:
        sheet.name = ratingArrayName(cell.column, section);
        sheet.index = index;
        sheet.kind = ControlKind::LabelElement;
        break;
    case Part::Bar:
        sheet.name = QStringLiteral("KNRatingBarCanvas1");
        sheet.index = section - 1;
        sheet.kind = ControlKind::BarElement;
        break;
    }
    const QPoint origin = kOrigins[section - 1];
    sheet.parent = frameName(section);
    sheet.rect = QRect(origin.x() + cell.left, origin.y() + cell.top + cell.topStep * element, cell.width,
                       cell.height);
    sheet.text = QString::fromUtf8(cell.text);
    sheet.fontSize = cell.fontSize;
    sheet.bold = cell.bold;
    sheet.alignment = cell.alignment;
    return sheet;
}

void appendSection(FormLayout& layout, int section)
{
    ControlSheet frame;
    frame.name = frameName(section);
    frame.kind = ControlKind::Frame;
    frame.rect = QRect(kOrigins[section - 1], QSize(kFrameWidth, kFrameHeight));
    layout.push_back(frame);

    constexpr int kRows = int(std::size(kSection));
    for (int first = 0; first < kRows;) {
        int end = first;
        int count = 0;
        while (end < kRows && kSection[end].run == kSection[first].run) {
            count = std::max(count, kSection[end].count);
            ++end;
        }
        for (int element = 0; element < count; ++element)
            for (int row = first; row < end; ++row)
                if (element < kSection[row].count)
                    layout.push_back(cellSheet(kSection[row], section, element));
        first = end;
    }
}

FormLayout makeStandardLayout()
{
    FormLayout layout;
    for (const HeaderRow& row : kHeader)
        if (!row.afterSections)
            layout.push_back(headerSheet(row));
    for (int section = 1; section <= 6; ++section)
        appendSection(layout, section);
    for (const HeaderRow& row : kHeader)
        if (row.afterSections)
            layout.push_back(headerSheet(row));

    // A control's tab position is the number of controls made before it
    // under the same parent.
    std::map<QString, int> madeUnder;
    for (ControlSheet& sheet : layout)
        sheet.tabIndex = madeUnder[sheet.parent]++;
    return layout;
}

}  // namespace

const FormLayout& standardFormLayout()
{
    static const FormLayout layout = makeStandardLayout();
    return layout;
}

int sectionOf(qint64 main, qint64 sub)
{
    if (main < 1 || main > kMainCategories || sub < 1 || sub > kSubCategories)
        return 0;
    return int(kSubCategories * (main - 1) + sub);
}

QString labelArrayName(int section) { return QStringLiteral("KNStaticText_%1").arg(section); }
QString weightArrayName(int section) { return QStringLiteral("KNGewichtCol_%1").arg(section); }
QString frameName(int section) { return QStringLiteral("Canvas%1").arg(section); }

QString ratingArrayName(int rating, int section)
{
    if (rating < 1 || rating > 5)
        return {};
    return QString::fromLatin1(kRatingPrefixes[rating - 1]) + QString::number(section);
}

}  // namespace knform
