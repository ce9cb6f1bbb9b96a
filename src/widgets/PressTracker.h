#pragma once
// Tells a click on a button from a long press that drags a text out.
//
// A press shows the button down and blinks it once shortly after; it is then
// told apart by time, without a blocking loop:
//   - released inside the button before the hold time: one click (clicked());
//   - released outside the button, or the window going away: nothing;
//   - still held when the hold time runs out: the button shows released and
//     the text from the text function is dragged out (TextDrag.h); the
//     release that ends the drag never clicks.
// The waits go through the Clock service and the held button is confirmed
// through the InputState service, so tests script a press with fakes. The
// tracker takes over the button's own mouse handling (press, release, move,
// double-click); the button's clicked() signal then never fires for the
// mouse: connect to the tracker's.

#include <QObject>
#include <QPointer>
#include <functional>

class QAbstractButton;

namespace platform {
class Clock;
class Drags;
class InputState;
struct Services;
}  // namespace platform

namespace ui {

class PressTracker : public QObject {
    Q_OBJECT
public:
    // Milliseconds after the press: the blink, and the time-out that turns
    // a held press into a drag.
    static constexpr int kBlinkOff = 10;
    static constexpr int kBlinkOn = 20;
    static constexpr int kHoldTime = 430;

    using TextFunction = std::function<QString()>;

    // Watches `button` (becomes its child); `dragText` gives the text a long
    // press drags out, asked for only when the drag starts.
    PressTracker(QAbstractButton* button, platform::InputState& input, platform::Clock& clock,
                 platform::Drags& drags, TextFunction dragText);
    PressTracker(QAbstractButton* button, platform::Services& services, TextFunction dragText);

    enum class State { Idle, Pressed, Dragging };
    State state() const { return m_state; }

signals:
    // A press released inside the button before the hold time.
    void clicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void press();
    void release(bool inside);
    void cancel();
    void holdTimedOut();
    void showDown(bool down);

    QPointer<QAbstractButton> m_button;
    platform::InputState& m_input;
    platform::Clock& m_clock;
    platform::Drags& m_drags;
    TextFunction m_dragText;
    State m_state = State::Idle;
    // Counts presses, so the waits of an earlier press do nothing.
    quint64 m_press = 0;
};

}  // namespace ui
