#pragma once
// A name set into a box on the printed conduct-grade sheet without being cut
// while there is any other way: first on one line, made smaller down to a
// smallest size; then on two lines, broken between words, as large as the
// box lets two lines be, down to a smallest size; only what still does not
// fit then is cut with "…".

#include <QFont>
#include <QStringList>

class QPainter;
class QPaintDevice;

namespace sheettext {

struct FittedLines {
    QFont font;
    QStringList lines;  // one or two
    bool cut = false;   // a line ends in "…"
};

struct Limits {
    qreal width = 0;             // the box's width
    qreal height = 0;            // the box's height (two lines must fit in it)
    qreal smallestOneLine = 0;   // one line is set down to this size
    qreal smallestTwoLines = 0;  // two lines are set down to this size
};

// `font` is the size the name is set in when it fits; sizes are in the
// font's own unit (pixels or points), in steps of half a unit.
FittedLines fit(const QFont& font, const QString& text, const Limits& limits, const QPaintDevice* device);

// Draws `fitted` left-aligned in the box whose top-left corner is `topLeft`:
// one line on `baseline`, two lines with the second on `baseline` when the
// box holds them so, else moved up just enough for the first line to start
// at the box's top. The painter's font stays as it was.
void draw(QPainter& g, const FittedLines& fitted, qreal left, qreal top, qreal baseline);

}  // namespace sheettext
