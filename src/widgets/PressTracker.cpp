/*
 * Turns the button's left-mouse events into a three-state machine: press() schedules the blink and
 * the hold time-out through the Clock, release() and cancel() go back to Idle, and holdTimedOut()
 * either cancels or hands a drag to the Drags service. Each end of a press bumps m_press, so
 * callbacks scheduled for an earlier press find another number and do nothing.
 */
#include "PressTracker.h"

#include <QAbstractButton>
#include <QMouseEvent>

#include "Services.h"
#include "TextDrag.h"

namespace ui {

PressTracker::PressTracker(QAbstractButton* button, platform::InputState& input, platform::Clock& clock,
                           platform::Drags& drags, TextFunction dragText)
    : QObject(button), m_button(button), m_input(input), m_clock(clock), m_drags(drags),
      m_dragText(std::move(dragText))
{
    // Filtering the button's own events lets the tracker consume presses and releases before the
    // button reacts to them.
    button->installEventFilter(this);
}

PressTracker::PressTracker(QAbstractButton* button, platform::Services& services, TextFunction dragText)
    : PressTracker(button, *services.input, *services.clock, *services.drags, std::move(dragText))
{
}

bool PressTracker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_button)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        if (m_button->isEnabled())
            press();
        // A double-click is handled as a fresh press, and the event is consumed either way so the
        // button never runs its own press handling.
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        if (m_state == State::Pressed)
            release(m_button->rect().contains(mouse->position().toPoint()));
        return true;  // also a release after a drag: never a click
    }
    case QEvent::MouseMove:
        // Moves during a press or drag are consumed so the button does not update its own pressed
        // look.
        return m_state != State::Idle;
    case QEvent::Hide:
    case QEvent::EnabledChange:
        // A press whose button hides or is disabled ends without a click.
        if (m_state == State::Pressed && (!m_button->isVisible() || !m_button->isEnabled()))
            cancel();
        return false;
    default:
        return false;
    }
}

void PressTracker::press()
{
    if (m_state == State::Dragging)
        return;
    // If the first press's time-out fires after its release and a second press, m_press is 2
    // rather than 1, so the old callback is ignored.
    const quint64 thisPress = ++m_press;
    m_state = State::Pressed;
    showDown(true);
    // Each wait acts only while this press is still being told apart.
    auto whilePressed = [this, thisPress](std::function<void()> what) {
        return [this, thisPress, what = std::move(what)] {
            if (m_press == thisPress && m_state == State::Pressed)
                what();
        };
    };
    m_clock.callAfter(kBlinkOff, this, whilePressed([this] { showDown(false); }));
    m_clock.callAfter(kBlinkOn, this, whilePressed([this] { showDown(true); }));
    m_clock.callAfter(kHoldTime, this, whilePressed([this] { holdTimedOut(); }));
}

void PressTracker::release(bool inside)
{
    ++m_press;
    m_state = State::Idle;
    showDown(false);
    if (inside)
        emit clicked();
}

void PressTracker::cancel()
{
    ++m_press;
    m_state = State::Idle;
    showDown(false);
}

void PressTracker::holdTimedOut()
{
    // No release reached the button, but the mouse may have been let go
    // where the button could not see it: then the press ends without a click.
    if (!m_input.mouseButtonDown()) {
        cancel();
        return;
    }
    m_state = State::Dragging;
    showDown(false);
    QPointer<PressTracker> self(this);
    // The text function may run code that deletes the tracker or the button, or ends the press;
    // QPointer self and the state checks below catch each case.
    const QString text = m_dragText ? m_dragText() : QString();
    // Working out the text may have shown a message meanwhile.
    if (!self || !m_button)
        return;
    if (m_state != State::Dragging || !m_input.mouseButtonDown()) {
        if (m_state == State::Dragging)
            cancel();
        return;
    }
    m_drags.drag(m_button, newDragText(text));
    if (!self)
        return;
    // Once drag() returns the press is over; bumping m_press discards any wait still queued for
    // it.
    ++m_press;
    m_state = State::Idle;
}

void PressTracker::showDown(bool down)
{
    if (!m_button)
        return;
    m_button->setDown(down);
    m_button->repaint();
}

}  // namespace ui
