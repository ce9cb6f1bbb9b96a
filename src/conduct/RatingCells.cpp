#include "RatingCells.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "RatingBar.h"
#include "Schueler.h"
#include "UiKit.h"

namespace {

const QString kRatingLabels[] = {QString(), QStringLiteral("--"), QStringLiteral("-"), QStringLiteral("o"),
                                 QStringLiteral("+"), QStringLiteral("++")};

}  // namespace

RatingCell::RatingCell(int rating_, const QString& mainCat, const QString& subCat, const QString& group,
                       Schueler* notify, CustomCellListbox* owner)
    : rating(rating_), pMainCat(mainCat), pSubCat(subCat), pSGN(group), pNotifyThis(notify), pOwnerListBox(owner)
{
}

bool RatingCell::cellClick(int x, int)
{
    // Segment k runs from 3 + k × s; left of it clears, right of the last rates 5.
    const int q = pSegmentWidth > 0 ? (x - 3) / pSegmentWidth : x - 3;
    setRating(q);
    return true;
}

void RatingCell::setRating(double value)
{
    value = std::clamp(value, 0.0, 5.0);
    rating = value;
    if (pNotifyThis)
        pNotifyThis->setRating(pMainCat, pSubCat, pSGN, value);
}

void RatingCell::cellPaint(QPainter& g, int width, int height, int)
{
    QFont font = ui::systemFont(11);
    g.setFont(font);
    const int s = std::max(0, (width - 9) / 6);
    pSegmentWidth = s;
    if (s <= 2 || height <= 8)
        return;
    const QFontMetricsF metrics(font, g.device());
    const QColor outline(136, 136, 136);
    const int rated = int(rating);
    const auto segment = [&](int k, const QColor& fill) {
        g.fillRect(QRect(4 + k * s, 4, s - 2, height - 8), fill);
        g.setPen(QPen(outline, 0));
        g.setBrush(Qt::NoBrush);
        g.drawRoundedRect(QRectF(3 + k * s + 0.5, 3.5, s - 1, height - 7), 2.5, 2.5);
    };
    const auto label = [&](int k, const QColor& colour) {
        g.setPen(colour);
        const QString& text = kRatingLabels[k];
        g.drawText(QPointF(3 + k * s + (s - metrics.horizontalAdvance(text)) / 2, 13), text);
    };
    g.save();
    segment(0, QColor(204, 204, 204));
    for (int k = 1; k <= 5 && k <= rating; ++k) {
        segment(k, QColor(0, 255, 0));
        label(k, Qt::white);
    }
    if (rated > 0)
        label(std::min(rated, 5), QColor(51, 51, 51));
    for (int k = rated + 1; k <= 5; ++k) {
        segment(k, QColor(223, 255, 223));
        label(k, outline);
    }
    g.restore();
}

RatingResultCell::RatingResultCell(double value_, int max_, const QString& mainCat, const QString& subCat,
                                   CustomCellListbox* owner)
    : value(value_), max(max_), pMainCat(mainCat), pSubCat(subCat), pOwnerListBox(owner)
{
}

void RatingResultCell::cellPaint(QPainter& g, int width, int height, int)
{
    ratingbar::Geometry bar = ratingbar::geometry(ratingbar::Style::ListCell, QRect(0, 0, width, height), value, max);
    // The labels are in the list's font. Where their letters reach higher
    // than the baseline's 13 pixels (a large font), they move down as far as
    // it takes to stay whole in the row, which grows with that font; the
    // font's ascent would be too much, as it makes room for accents.
    const QFontMetricsF metrics(g.font(), g.device());
    qreal top = 0;
    for (const ratingbar::Label& l : bar.labels)
        top = std::min(top, metrics.tightBoundingRect(l.text).top());
    const int lowest = int(std::ceil(-top));
    for (ratingbar::Label& l : bar.labels)
        l.baseline = std::max(l.baseline, lowest);
    pSegmentWidth = bar.segmentWidth;
    ratingbar::paint(g, bar);
}
