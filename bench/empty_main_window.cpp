// The yardstick of bench/startup_speed.sh: an empty Qt main window with a
// menu bar, shown as soon as the application object exists. It writes the
// same two time marks as Quillmark, in Quillmark's form and under the same
// logging rule (QT_LOGGING_RULES="quillmark.startup.debug=true"): main
// entered, with the monotonic clock's reading, and the end of the main
// window's first painting, found the same way.

#include <QApplication>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QMenuBar>

#include <ctime>

Q_LOGGING_CATEGORY(lcStartup, "quillmark.startup", QtWarningMsg)

namespace {

qint64 monotonicNs()
{
    timespec now = {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

qint64 g_mainNs = 0;

// The window's first paint event is followed, in the same pass, by those of
// its controls and the flush to the screen; the mark, an event of high
// priority, comes as soon as the pass has ended.
class FirstPaintMark : public QObject {
public:
    explicit FirstPaintMark(QWidget* window) : QObject(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::HighEventPriority);
        }
        return false;
    }
    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        qCDebug(lcStartup, "%.1f ms: main window painted", double(monotonicNs() - g_mainNs) / 1e6);
        deleteLater();
        return true;
    }
};

}  // namespace

int main(int argc, char* argv[])
{
    if (lcStartup().isDebugEnabled()) {
        g_mainNs = monotonicNs();
        qCDebug(lcStartup, "0.0 ms: main entered (monotonic clock %.3f ms)", double(g_mainNs) / 1e6);
    }
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Leeres Fenster"));
    QMenu* file = window.menuBar()->addMenu(QStringLiteral("Ablage"));
    file->addAction(QStringLiteral("Beenden"), QKeySequence::Quit, &application, &QApplication::quit);
    window.resize(640, 440);
    window.show();
    if (lcStartup().isDebugEnabled())
        new FirstPaintMark(&window);
    return QApplication::exec();
}
