#pragma once
// The vertical layout of the tab "Standardisierte Form" in a low window: the
// hand-over field keeps at least two lines; the appendix list above it, then
// the standard-sentence list, give way, each down to one row. In a window
// high enough every control stands where its anchors put it. Integer pixels
// throughout, in the tab's content coordinates.

struct StdFormGeometry {
    int sentencesTop;      // the standard-sentence list, as declared
    int sentencesHeight;
    int appendicesHeight;  // the appendix list, as declared
    int fieldBottom;       // the hand-over field's bottom edge, where its anchors put it
    int fieldMinHeight;    // two lines of the field's font with its frame and margins
    int listMinHeight;     // one row of a list with its frame
};

struct StdFormLayout {
    int sentencesHeight;
    int labelTop;          // the caption of the appendix list
    int appendicesTop;
    int appendicesHeight;
    int fieldTop;
    int fieldHeight;       // never below 0
};

// The distances between the controls as the layout declares them.
inline constexpr int kStdFormLabelGap = 8;        // sentence list to the caption
inline constexpr int kStdFormLabelStep = 18;      // caption top to the appendix list
inline constexpr int kStdFormFieldGap = 11;       // appendix list to the field

StdFormLayout layoutStdForm(const StdFormGeometry& now);
