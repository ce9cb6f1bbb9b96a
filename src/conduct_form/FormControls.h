#pragma once
// The pieces the conduct-grade form is made of: its label class, its result
// bar, the registry in which the form files every control by name and index,
// and the error that ends the making of a form.

#include <QLabel>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

#include "FormLayout.h"

namespace knform {

// A failure while the form is made or a control is looked up as a class it
// is not. Its text is technical (English) and names the control.
class FormError : public std::runtime_error {
public:
    explicit FormError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// The index every control of the form carries (kNoIndex for a single one).
qint64 controlIndex(const QObject* control);
void setControlIndex(QObject* control, qint64 index);

// "name" or "name(index)", for messages.
QString controlKey(const QString& name, qint64 index);

// The controls of one form by name and index. A single control is filed
// under its name, an array element under the array's name and the index it
// already carries. Each name stands for one single control or one array.
class ControlRegistry {
public:
    // Files `control`; false, and nothing filed, when that name and index are
    // taken or the name already stands for the other kind of control.
    bool add(const QString& name, QWidget* control);
    // The control under that name and index; nullptr when there is none.
    QWidget* find(const QString& name, qint64 index = kNoIndex) const;
    std::size_t size() const { return m_order.size(); }
    // The controls in the order they were filed.
    const std::vector<QPointer<QWidget>>& controls() const { return m_order; }

private:
    std::map<std::pair<QString, qint64>, QPointer<QWidget>> m_controls;
    std::map<QString, bool> m_isArray;
    std::vector<QPointer<QWidget>> m_order;
};

}  // namespace knform

// A label of the form's sections: its text size becomes 9 when it opens. A
// text longer than its room is shown cut with "…" (the label keeps it whole).
class KNFormText : public QLabel {
    Q_OBJECT
public:
    explicit KNFormText(QWidget* parent = nullptr);
    // The Open event, raised by the form once all its controls are made.
    void Event_Open();
    // The width the text may take from the label's left; 0 is the label's
    // width. A title leaves the room under its section's bar free.
    void setTextRoom(int room) { m_textRoom = room; }
    int textRoom() const { return m_textRoom > 0 ? m_textRoom : width(); }
    // The text as drawn.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_textRoom = 0;
};

// A result bar: a green fill for `value` out of `max`, one outlined segment
// per unit of `max`, labelled "ubf", "bfr", "gut", "sgt".
class KNRatingBarCanvas : public QWidget {
    Q_OBJECT
public:
    explicit KNRatingBarCanvas(QWidget* parent = nullptr);

    double value = 0;  // the result shown, 0 to max
    int pFontSize = 6; // pixel size of the segment labels

    // Stores the value as given and repaints the bar.
    void setValue(double newValue);
    // Stores the segment count; the bar shows it at its next paint.
    void setMax(qint64 newMax);
    qint64 max() const { return m_max; }
    // The segment width of the last paint.
    int segmentWidth() const { return m_segmentWidth; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qint64 m_max = 4;
    int m_segmentWidth = 0;
};
