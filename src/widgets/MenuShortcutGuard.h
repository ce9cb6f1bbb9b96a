#pragma once
// Menu shortcuts come before the text controls' own key bindings.
//
// Qt's line edits and text areas claim some Ctrl keys for themselves (on
// X11 Ctrl+U deletes the line, Ctrl+W a word), and a claimed key never
// reaches the menu. Installed once on the application, the guard answers
// for every control: a key that is the shortcut of an item of the focused
// window's menu bar goes to the menu, whatever control has the focus; when
// that item is disabled the key does nothing at all.

#include <QObject>

namespace ui {

class MenuShortcutGuard : public QObject {
    Q_OBJECT
public:
    // Installs the one guard on the running application (again: no effect).
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

}  // namespace ui
