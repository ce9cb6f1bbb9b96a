/*
 * Computes where a result bar's fill, segment outlines and labels lie, then paints from that
 * geometry alone, so the list cell and the printed sheet share one layout. Callers may adjust the
 * geometry, such as label baselines, between geometry() and paint().
 */
#include "RatingBar.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace ratingbar {

QString label(int segment)
{
    static const QString labels[] = {QStringLiteral("ubf"), QStringLiteral("bfr"), QStringLiteral("gut"),
                                     QStringLiteral("sgt")};
    return segment >= 0 && segment < 4 ? labels[segment] : QString();
}

Geometry geometry(Style style, const QRect& box, double value, int count)
{
    Geometry bar;
    bar.fillColor = QColor(0, 255, 0);
    bar.labelColor = QColor(51, 51, 51);
    const bool cell = style == Style::ListCell;
    bar.outlineColor = cell ? QColor(136, 136, 136) : QColor(204, 204, 204);
    bar.fillArc = cell ? 4 : 3;
    bar.outlineArc = bar.fillArc;
    // Without a segment to divide by, only the colours and arcs are set.
    if (count < 1)
        return bar;

    const int x = box.x();
    const int y = box.y();
    // The list cell always splits into four segments, whatever count is.
    const int s = std::max(0, (box.width() - 9) / (cell ? 4 : count));
    bar.segmentWidth = s;

    // Whole percent, so the fill moves in steps of one percent.
    double percent = value * 100.0 / count;
    if (std::isfinite(value) && !std::isfinite(percent))
        percent = value > 0 ? 100.0 : 0.0;  // a finite value too large to scale: a full or an empty bar
    percent = std::isfinite(percent) ? std::clamp(std::trunc(percent), 0.0, 100.0) : 0.0;
    // Multiplying in 64 bits keeps percent × s × count from overflowing an int. Example: value 2.5
    // of count 4 in a 409-wide box gives s 100, percent 62.5 truncated to 62, and fill width 62 ×
    // 100 × 4 / 100 = 248.
    const int fillWidth = int(qint64(percent) * s * count / 100);
    const int fillHeight = cell ? box.height() - 6 : box.height() - 9;
    if (fillWidth > 0 && fillHeight > 0)
        bar.fill = cell ? QRect(x + 3, y + 3, fillWidth, fillHeight) : QRect(x + 3, y + 2, fillWidth, fillHeight);

    const int outlineHeight = cell ? box.height() - 6 : box.height() - 7;
    for (int i = 0; i < count; ++i) {
        if (outlineHeight > 0 && s > 0)
            bar.outlines.append(QRect(x + 3 + i * s, cell ? y + 3 : y + 1, s, outlineHeight));
        const QString text = label(i);
        if (!text.isEmpty())
            bar.labels.append({text, cell ? x + (i + 1) * s : x + 9 + (i + 1) * s, cell ? y + 13 : y + 10});
    }
    return bar;
}

void paint(QPainter& painter, const Geometry& bar)
{
    // Save and restore keep the fill brush and outline pen from leaking into the caller's painter.
    painter.save();
    if (!bar.fill.isEmpty()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(bar.fillColor);
        painter.drawRoundedRect(QRectF(bar.fill), bar.fillArc / 2.0, bar.fillArc / 2.0);
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(bar.outlineColor, 0));
    for (const QRect& outline : bar.outlines)
        painter.drawRoundedRect(QRectF(outline).adjusted(0.5, 0.5, -0.5, -0.5), bar.outlineArc / 2.0,
                                bar.outlineArc / 2.0);
    painter.restore();
    painter.setPen(bar.labelColor);
    const QFontMetricsF metrics(painter.font(), painter.device());
    for (const Label& l : bar.labels)
        painter.drawText(QPointF(l.right - metrics.horizontalAdvance(l.text), l.baseline), l.text);
}

}  // namespace ratingbar
