/*
 * Stores each form control's index as a Qt dynamic property, files controls by name and index in a
 * registry, and draws the form's fitted-text label and its result bar. add reads the index from
 * the control itself, so setControlIndex must come before filing.
 */
#include "FormControls.h"

#include <QPainter>
#include <algorithm>

#include "RatingBar.h"
#include "SheetContent.h"
#include <QVariant>

namespace knform {

namespace {
const char* const kIndexProperty = "Index";
}

qint64 controlIndex(const QObject* control)
{
    const QVariant index = control->property(kIndexProperty);
    // A control never given an index reads as a single control.
    return index.isValid() ? index.toLongLong() : kNoIndex;
}

void setControlIndex(QObject* control, qint64 index) { control->setProperty(kIndexProperty, index); }

QString controlKey(const QString& name, qint64 index)
{
    return index == kNoIndex ? name : QStringLiteral("%1(%2)").arg(name).arg(index);
}

bool ControlRegistry::add(const QString& name, QWidget* control)
{
    const qint64 index = controlIndex(control);
    const bool isArray = index != kNoIndex;
    auto kind = m_isArray.find(name);
    // A name first filed as an array refuses a single control under it, and the reverse.
    if (kind != m_isArray.end() && kind->second != isArray)
        return false;
    if (!m_controls.try_emplace({name, index}, control).second)
        return false;
    m_isArray.emplace(name, isArray);
    m_order.emplace_back(control);
    return true;
}

QWidget* ControlRegistry::find(const QString& name, qint64 index) const
{
    auto it = m_controls.find({name, index});
    // QPointer turns null once the widget is destroyed, so a deleted control also reads as absent.
    return it == m_controls.end() ? nullptr : it->second.data();
}

}  // namespace knform

KNFormText::KNFormText(QWidget* parent) : QLabel(parent) {}

QString KNFormText::shownText() const
{
    // At the label's one size, in the unit it is set in.
    const QFont shown = font();
    // QFont's pixel size is -1 when the size was set in points, so the point size is passed
    // instead.
    return knform::fitText(shown, text(), textRoom(), shown.pixelSize() > 0 ? shown.pixelSize() : shown.pointSizeF())
        .text;
}

void KNFormText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    const QRect room(contentsRect().topLeft(), QSize(std::min(textRoom(), contentsRect().width()), contentsRect().height()));
    painter.drawText(room, int(alignment()) | Qt::TextSingleLine, shownText());
}

void KNFormText::Event_Open()
{
    QFont sized = font();
    sized.setPixelSize(9);
    setFont(sized);
}

KNRatingBarCanvas::KNRatingBarCanvas(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
}

void KNRatingBarCanvas::setValue(double newValue)
{
    value = newValue;
    update();
}

void KNRatingBarCanvas::setMax(qint64 newMax) { m_max = newMax; }

void KNRatingBarCanvas::paintEvent(QPaintEvent*)
{
    // Any count above the width leaves a segment of no pixels, so the count
    // is bounded there: no bar of billions of segments, no cut-off integer.
    const qint64 widest = std::max(width() - 8, 5);
    // Width 100 allows at most 92 segments, so m_max 4 stays 4 and a huge m_max draws 92; a
    // negative one draws none.
    const int count = int(std::clamp<qint64>(m_max, 0, widest));
    const ratingbar::Geometry bar = ratingbar::geometry(ratingbar::Style::Sheet, rect(), value, count);
    // The segment width is stored before the early return, so a bar with no segments still reports
    // the width the geometry gave.
    m_segmentWidth = bar.segmentWidth;
    if (count < 1)
        return;
    QPainter painter(this);
    if (pFontSize > 0) {
        QFont labels = painter.font();
        labels.setPixelSize(pFontSize);
        painter.setFont(labels);
    }
    ratingbar::paint(painter, bar);
}
