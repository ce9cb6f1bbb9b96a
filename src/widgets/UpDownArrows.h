#pragma once
// Up-down arrows: two small arrow buttons on top of each other that never
// take the focus.
//
// Events:
//   up()    the upper arrow was pressed (repeats while it is held)
//   down()  the lower arrow was pressed (repeats while it is held)

#include <QTimer>
#include <QWidget>

namespace ui {

class UpDownArrows : public QWidget {
    Q_OBJECT
public:
    explicit UpDownArrows(QWidget* parent = nullptr);

signals:
    void up();
    void down();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void fire();
    enum class Part { None, Up, Down };
    Part m_pressed = Part::None;
    QTimer m_repeat;
};

}  // namespace ui
