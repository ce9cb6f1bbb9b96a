/*
 * Draws two stacked bevelled halves with arrows and turns left presses into up() or down()
 * signals. A press picks a half, emits once at once, then the timer repeats the signal until
 * release. m_pressed is shared by the press, release, timer and paint code: it decides which
 * signal fires and which half is drawn sunken.
 */
#include "UpDownArrows.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

namespace ui {

UpDownArrows::UpDownArrows(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    connect(&m_repeat, &QTimer::timeout, this, [this] {
        // The first timeout comes after the 400 ms that a press starts with; from then on it
        // repeats every 60 ms, until the next press resets it to 400.
        m_repeat.setInterval(60);
        fire();
    });
}

void UpDownArrows::fire()
{
    if (m_pressed == Part::Up)
        emit up();
    else if (m_pressed == Part::Down)
        emit down();
}

void UpDownArrows::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isEnabled())
        return;
    // Split at the exact middle: with height 20, y 9.5 is the upper arrow and y 10 the lower.
    m_pressed = event->position().y() < height() / 2.0 ? Part::Up : Part::Down;
    update();
    fire();
    m_repeat.start(400);
}

void UpDownArrows::mouseReleaseEvent(QMouseEvent*)
{
    m_repeat.stop();
    m_pressed = Part::None;
    update();
}

void UpDownArrows::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int half = height() / 2;
    const QRect parts[2] = {QRect(0, 0, width(), half), QRect(0, half, width(), height() - half)};
    for (int i = 0; i < 2; ++i) {
        QStyleOptionButton face;
        face.initFrom(this);
        face.rect = parts[i];
        const bool down = (i == 0 && m_pressed == Part::Up) || (i == 1 && m_pressed == Part::Down);
        face.state |= down ? QStyle::State_Sunken : QStyle::State_Raised;
        style()->drawControl(QStyle::CE_PushButtonBevel, &face, &painter, this);
        QStyleOption arrow;
        arrow.initFrom(this);
        arrow.rect = parts[i].adjusted(2, 2, -2, -2);
        style()->drawPrimitive(i == 0 ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown, &arrow,
                               &painter, this);
    }
}

}  // namespace ui
