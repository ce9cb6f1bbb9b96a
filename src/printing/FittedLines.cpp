#include "FittedLines.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

namespace sheettext {

namespace {

qreal sizeOf(const QFont& font)
{
    return font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
}

QFont sized(QFont font, qreal size)
{
    if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, int(size)));
    else
        font.setPointSizeF(size);
    return font;
}

// Pixel sizes are whole: they shrink by one, point sizes by half a point.
qreal step(const QFont& font)
{
    return font.pixelSize() > 0 ? 1.0 : 0.5;
}

QFontMetricsF metrics(const QFont& font, const QPaintDevice* device)
{
    return device ? QFontMetricsF(font, device) : QFontMetricsF(font);
}

// The two lines whose wider one is narrowest, broken at a blank; none when
// the text has no blank.
QStringList splitInTwo(const QString& text, const QFontMetricsF& m)
{
    QStringList best;
    qreal bestWidth = 0;
    for (qsizetype at = text.indexOf(QLatin1Char(' ')); at >= 0; at = text.indexOf(QLatin1Char(' '), at + 1)) {
        const QString first = text.left(at).trimmed();
        const QString second = text.mid(at + 1).trimmed();
        if (first.isEmpty() || second.isEmpty())
            continue;
        const qreal width = std::max(m.horizontalAdvance(first), m.horizontalAdvance(second));
        if (best.isEmpty() || width < bestWidth) {
            best = {first, second};
            bestWidth = width;
        }
    }
    return best;
}

}  // namespace

FittedLines fit(const QFont& font, const QString& text, const Limits& limits, const QPaintDevice* device)
{
    const qreal start = sizeOf(font);
    const qreal unit = step(font);

    // One line, from the given size down.
    for (qreal size = start; size >= limits.smallestOneLine - 1e-9; size -= unit) {
        const QFont f = sized(font, size);
        if (metrics(f, device).horizontalAdvance(text) <= limits.width)
            return {f, {text}, false};
        if (size - unit < limits.smallestOneLine - 1e-9)
            break;
    }

    // Two lines, as large as the box lets them be.
    const qreal smallest = std::min(limits.smallestTwoLines, start);
    for (qreal size = start; size >= smallest - 1e-9; size -= unit) {
        const QFont f = sized(font, size);
        const QFontMetricsF m = metrics(f, device);
        if (m.ascent() + m.lineSpacing() + m.descent() > limits.height)
            continue;
        const QStringList lines = splitInTwo(text, m);
        if (lines.size() == 2 && m.horizontalAdvance(lines[0]) <= limits.width &&
            m.horizontalAdvance(lines[1]) <= limits.width)
            return {f, lines, false};
    }

    // Cut: on two lines when the box holds two at the smallest size (the
    // first as full as whole words make it, the second cut), else on one;
    // the rest after "…".
    FittedLines fitted;
    const QFont small = sized(font, smallest);
    const QFontMetricsF m = metrics(small, device);
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() >= 2 && m.ascent() + m.lineSpacing() + m.descent() <= limits.height) {
        qsizetype taken = 1;
        while (taken < words.size() - 1 &&
               m.horizontalAdvance(words.mid(0, taken + 1).join(QLatin1Char(' '))) <= limits.width)
            ++taken;
        const QString first = words.mid(0, taken).join(QLatin1Char(' '));
        const QString rest = words.mid(taken).join(QLatin1Char(' '));
        fitted = {small,
                  {m.elidedText(first, Qt::ElideRight, limits.width), m.elidedText(rest, Qt::ElideRight, limits.width)},
                  true};
    } else {
        const QFont one = sized(font, std::min(limits.smallestOneLine, start));
        fitted = {one, {metrics(one, device).elidedText(text, Qt::ElideRight, limits.width)}, true};
    }
    return fitted;
}

void draw(QPainter& g, const FittedLines& fitted, qreal left, qreal top, qreal baseline)
{
    const QFont saved = g.font();
    g.setFont(fitted.font);
    if (fitted.lines.size() == 1) {
        g.drawText(QPointF(left, baseline), fitted.lines[0]);
    } else if (fitted.lines.size() == 2) {
        const QFontMetricsF m(fitted.font, g.device());
        qreal first = baseline - m.lineSpacing();
        if (first - m.ascent() < top)
            first = top + m.ascent();
        g.drawText(QPointF(left, first), fitted.lines[0]);
        g.drawText(QPointF(left, first + m.lineSpacing()), fitted.lines[1]);
    }
    g.setFont(saved);
}

}  // namespace sheettext
