#pragma once
// The one window of a class that lives at a time: made on first use, gone
// once the window is deleted or let go. A window class keeps one of these
// beside its code and answers `instance()` and `exists()` from it.

#include <QPointer>

namespace ui {

template <class Window>
class OneInstance {
public:
    // The window; when there is none, `make()` makes it (the class's own code
    // may reach a private constructor).
    template <class Make>
    Window& get(Make make)
    {
        if (!m_window)
            m_window = make();
        return *m_window;
    }
    bool exists() const { return !m_window.isNull(); }
    // The window, or null.
    Window* current() const { return m_window.data(); }
    // Unless another one came meanwhile, `window` stops being the instance
    // (it may live on until it is deleted); the next `get` makes a new one.
    void letGo(const Window* window)
    {
        if (m_window == window)
            m_window = nullptr;
    }

private:
    QPointer<Window> m_window;
};

}  // namespace ui
