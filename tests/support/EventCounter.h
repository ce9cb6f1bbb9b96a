#pragma once
// Counts the events of one type that reach an object: installed as the
// object's event filter, it lets every event through.
//
//     EventCounter paints(QEvent::Paint);
//     widget.installEventFilter(&paints);
//     ... paints.count ...

#include <QEvent>
#include <QObject>

class EventCounter : public QObject {
public:
    explicit EventCounter(QEvent::Type type) : m_type(type) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == m_type;
        return false;
    }
    int count = 0;

private:
    QEvent::Type m_type;
};
