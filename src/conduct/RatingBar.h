#pragma once
// The four-segment result bar ("ubf", "bfr", "gut", "sgt") with its green
// fill for a result of 0 to `count`: one geometry for every place that shows
// it, in two measures:
//   ListCell  the result cells of the criteria list (origin the cell's corner)
//   Sheet     the printed conduct-grade sheet and the bars of the hidden form
//
// The fill: p = value × 100 / count truncated to whole percent (0..100), and
// the fill width p × segmentWidth × count / 100, truncated.
//
//                  ListCell                    Sheet
// segment width    (W - 9) / 4 (any count)     (W - 9) / count
// fill             (3, 3), H - 6 high, arc 4   (x + 3, y + 2), H - 9 high, arc 3
// outlines         (136,136,136), (3 + i×s, 3),    (204,204,204), (x + 3 + i×s, y + 1),
//                  H - 6 high, arc 4           H - 7 high, arc 3
// label right end  (i + 1) × s                 x + 9 + (i + 1) × s
// label baseline   13                          y + 10
//
// Arcs are the corner ellipse's full width and height. A negative value, a
// count below 1 or a height too small for the bar draw less, never a
// negative rectangle.

#include <QColor>
#include <QList>
#include <QRect>
#include <QString>

class QPainter;

namespace ratingbar {

enum class Style { ListCell, Sheet };

struct Label {
    QString text;
    int right = 0;     // x of the text's right end
    int baseline = 0;  // y of the baseline
};

struct Geometry {
    int segmentWidth = 0;
    QRect fill;  // empty when nothing is filled
    int fillArc = 0;
    QList<QRect> outlines;
    int outlineArc = 0;
    QList<Label> labels;
    QColor fillColor;
    QColor outlineColor;
    QColor labelColor;
};

// The labels of the result scale; segment i takes field i + 1, none beyond the fourth.
QString label(int segment);

// The bar for `value` out of `count` in the box (its x and y are the origin,
// its width and height W and H).
Geometry geometry(Style style, const QRect& box, double value, int count);

// Draws a bar: the fill, all outlines, then the labels right-aligned in the
// painter's current font. Leaves the label colour as the painter's pen.
void paint(QPainter& painter, const Geometry& bar);

}  // namespace ratingbar
