#pragma once
// The dialogs of a window are questions of that window.
//
// While a window's save, open, page set-up or print dialog or one of its
// messages is open, that window holds a `SessionEnd::Question`: nothing
// closes it meanwhile (a database switch, a logout, "Beenden" wait for the
// answer or are refused with why). App wraps its dialogs and printing
// services once, so every dialog with a parent window holds one; a dialog
// shown without a parent for a window (the conduct-grade sheet's page
// set-up) holds one through `WindowDialog`.
//
// A dialog that closed because the program ended while it was open counts
// as cancelled: nothing is done on it.

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

#include "Services.h"
#include "SessionEnd.h"

// Held while a dialog of the window of `widget` is open; holds nothing for
// no widget.
class WindowDialog {
public:
    explicit WindowDialog(QWidget* widget);
    WindowDialog(const WindowDialog&) = delete;
    WindowDialog& operator=(const WindowDialog&) = delete;
    // The window, or none (never had one, or it is gone).
    QWidget* window() const { return m_window; }
    // False when the program ended while the dialog was open.
    bool answered() const { return !m_question || m_question->answered(); }
    // The dialog's answer may be acted on: the program goes on, and the
    // window (where there was one) is still there and shown.
    bool mayGoOn() const { return answered() && (!m_hadWindow || (m_window && m_window->isVisible())); }

private:
    QPointer<QWidget> m_window;
    bool m_hadWindow = false;
    std::optional<SessionEnd::Question> m_question;
};

namespace windowdialogs {

// `dialogs` and `printing`, each dialog holding its parent window's question.
std::unique_ptr<platform::Dialogs> holdingQuestions(std::unique_ptr<platform::Dialogs> dialogs);
std::unique_ptr<platform::Printing> holdingQuestions(std::unique_ptr<platform::Printing> printing);

}  // namespace windowdialogs
