#pragma once
// The single-line text field and the multi-line text area of the windows.
//
// ui::TextField (QLineEdit)
//   - setMaxTypedLength(n): the user cannot type or paste beyond n characters;
//     text set by code (setText) is never cut. 0 means no limit.
//   - setKeyHook(hook): every key press goes to the hook first; when it
//     returns true the key is taken and the field does nothing with it.
//   - signals: textChanged(QString) (QLineEdit's, also for text set by code:
//     the change handling of the original control), focusLost().
//
// ui::TextArea (QTextEdit, styled text, lines wrapped, vertical scroll bar)
//   - the Tab key moves the focus on (never inserts a tab character);
//   - text()/setText() read and write the plain text;
//   - setKeyHook(hook) and focusLost() as for TextField; textChanged() is
//     QTextEdit's and fires for text set by code too.
//
// The own menu (right-click) of both names its entries with the words of the
// menu bar's "Bearbeiten" menu.

#include <QLineEdit>
#include <QTextEdit>
#include <functional>

class QKeyEvent;

namespace ui {

// A key handler run before the control's own handling; true takes the key.
using KeyHook = std::function<bool(QKeyEvent*)>;

class TextField : public QLineEdit {
    Q_OBJECT
public:
    explicit TextField(QWidget* parent = nullptr);

    void setMaxTypedLength(int length) { m_maxTyped = length; }
    void setKeyHook(KeyHook hook) { m_keyHook = std::move(hook); }

signals:
    void focusLost();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // How many characters may still be typed in place of the selection.
    int room() const;
    // Inserts as much of `text` as the limit allows.
    void insertLimited(const QString& text);

    int m_maxTyped = 0;
    KeyHook m_keyHook;
};

// A multi-line text area: Tab moves the focus on, and while it has the focus
// the menu item "Alles auswählen" (Ctrl+A) selects its whole text.
class TextArea : public QTextEdit {
    Q_OBJECT
public:
    explicit TextArea(QWidget* parent = nullptr);

    QString text() const { return toPlainText(); }
    void setText(const QString& text) { setPlainText(text); }
    void setKeyHook(KeyHook hook) { m_keyHook = std::move(hook); }

signals:
    void focusLost();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;

private:
    KeyHook m_keyHook;
};

}  // namespace ui
