#pragma once
// A bevel button: an icon and an optional caption on a bevelled face, as a
// push button or a toggle, with an optional background colour and an
// optional attached pop-up menu.
//
// Icon placement: centred, or at the left edge with an offset (the caption
// then stands right of the icon). A caption without an icon is centred.
//
// Events:
//   clicked(bool checked)   (QAbstractButton) a click; a toggle flips first.
//   pressed(), released()   (QAbstractButton) the mouse went down / up.
//   menuRowChosen(text)     with a menu (setHasMenu(true)), a press opens it
//                           below the button; choosing a row emits its text.
//                           Closing the menu without a choice emits nothing.
// The menu's rows are added, marked and read by the program
// (addMenuRow, setMenuRowChecked, menuRowText...); popupMenu() is the QMenu.

#include <QAbstractButton>
#include <QColor>
#include <QPoint>

class QMenu;

namespace ui {

class BevelButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class IconPlacement { Centered, LeftEdge };

    explicit BevelButton(QWidget* parent = nullptr);

    void setToggle(bool toggle) { setCheckable(toggle); }
    void setIconPlacement(IconPlacement placement, const QPoint& offset = QPoint());
    // An invalid colour means the platform's button face.
    void setBackground(const QColor& color);
    QColor background() const { return m_background; }

    void setHasMenu(bool hasMenu);
    bool hasMenu() const { return m_hasMenu; }
    void addMenuRow(const QString& text);
    void addMenuSeparator();
    void removeAllMenuRows();
    int menuRowCount() const;
    QString menuRowText(int row) const;
    void setMenuRowChecked(int row, bool checked);
    bool isMenuRowChecked(int row) const;
    QMenu* popupMenu() const { return m_menu; }

    QSize sizeHint() const override;

signals:
    void menuRowChosen(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QAction* menuAction(int row) const;

    IconPlacement m_placement = IconPlacement::Centered;
    QPoint m_offset;
    QColor m_background;
    bool m_hasMenu = false;
    QMenu* m_menu;
};

}  // namespace ui
