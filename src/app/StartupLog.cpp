#include "StartupLog.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <atomic>
#include <ctime>

Q_LOGGING_CATEGORY(lcStartup, "quillmark.startup", QtWarningMsg)

namespace startup {

namespace {

std::atomic<qint64> g_startNs{0};

qint64 monotonicNs()
{
    timespec now = {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Milliseconds since the clock of the marks started (now, if it had not).
double msSinceStart(qint64 now)
{
    qint64 start = 0;
    if (!g_startNs.compare_exchange_strong(start, now))
        return double(now - start) / 1e6;
    return 0.0;
}

// Marks the end of a window's first painting: its paint event is followed,
// in the same pass, by those of its controls and the flush to the screen.
// The mark is an event of high priority, delivered as soon as the pass has
// ended, before whatever else the pass set off (the rest of the start).
class FirstPaintMark : public QObject {
public:
    FirstPaintMark(QWidget* window, const char* what) : QObject(window), m_what(what)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            watched->removeEventFilter(this);
            QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::HighEventPriority);
        }
        return false;
    }
    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        mark(m_what);
        deleteLater();
        return true;
    }

private:
    const char* m_what;
    bool m_seen = false;
};

}  // namespace

void markMainEntered()
{
    if (!lcStartup().isDebugEnabled())
        return;
    const qint64 now = monotonicNs();
    qCDebug(lcStartup, "%.1f ms: main entered (monotonic clock %.3f ms)", msSinceStart(now), double(now) / 1e6);
}

void mark(const char* what)
{
    if (!lcStartup().isDebugEnabled())
        return;
    qCDebug(lcStartup, "%.1f ms: %s", msSinceStart(monotonicNs()), what);
}

void markDatabaseOpen(const char* what, SqlDatabase::KeyOrigin origin)
{
    if (!lcStartup().isDebugEnabled())
        return;
    const char* key = origin == SqlDatabase::KeyOrigin::Kept      ? "key from the cache"
                      : origin == SqlDatabase::KeyOrigin::Derived ? "key derived"
                                                                  : "not encrypted";
    qCDebug(lcStartup, "%.1f ms: %s (%s)", msSinceStart(monotonicNs()), what, key);
}

void markFirstPaint(QWidget* window, const char* what)
{
    if (window && lcStartup().isDebugEnabled())
        new FirstPaintMark(window, what);
}

}  // namespace startup
