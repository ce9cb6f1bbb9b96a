#pragma once
// The layout of the conduct-grade form: one design sheet per control, in the
// order in which the form makes its controls. The sheets are generated from
// three small tables (the header table, the six section origins and one
// section template) rather than written out one by one.
//
// Positions are window coordinates, also for the controls inside a section
// frame; the form converts them to frame coordinates when it places them.

#include <QRect>
#include <QString>
#include <QtGlobal>
#include <vector>

#include "SheetContent.h"

namespace knform {

// The index a single control carries: it belongs to no control array.
inline constexpr qint64 kNoIndex = -2147483648LL;

// What is made for a sheet, and as which class it is found again.
enum class ControlKind {
    Label,            // a plain label (single control)
    Frame,            // a section frame: a canvas with the grid picture as backdrop
    FormTextElement,  // an element of a KNStaticText_ array, found as KNFormText
    LabelElement,     // an element of a label array, found as a label
    BarElement,       // an element of a bar array, found as KNRatingBarCanvas
};

enum class Align { Left, Center };

struct ControlSheet {
    QString name;
    qint64 index = kNoIndex;
    QString parent;  // the frame's name; empty for a child of the window
    int tabIndex = 0;
    QRect rect;      // window coordinates
    ControlKind kind = ControlKind::Label;
    QString text;
    int fontSize = 0;  // pixels; 0 is the system size
    bool bold = false;
    Align alignment = Align::Left;
    int textRoom = 0;  // a form text's room from its left edge; 0 its width

    bool isArrayElement() const { return index != kNoIndex; }
};

using FormLayout = std::vector<ControlSheet>;

// The form's 438 sheets in the order of making, with their tab positions.
const FormLayout& standardFormLayout();

// The window's own sheet.
inline constexpr int kWindowWidth = 779;
inline constexpr int kWindowHeight = 539;
inline constexpr int kFrameWidth = kTableWidth;
inline constexpr int kFrameHeight = 152;

// Room on the form.
inline constexpr int kMainCategories = 2;
inline constexpr int kSubCategories = 3;  // per main category
inline constexpr int kCriteria = 9;       // per sub-category

// The section (1 to 6) of sub-category `sub` of main category `main`, both
// counted from 1; 0 when the form has no room for it.
int sectionOf(qint64 main, qint64 sub);

// The names of a section's arrays and of its frame.
QString labelArrayName(int section);   // KNStaticText_s
QString weightArrayName(int section);  // KNGewichtCol_s
// The cells of rating 1 to 5 ("--" to "++"); empty for any other rating.
QString ratingArrayName(int rating, int section);
QString frameName(int section);        // Canvas s

}  // namespace knform
