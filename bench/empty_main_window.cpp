// The yardstick of bench/startup_speed.sh: an empty Qt main window with a
// menu bar, shown as soon as the application object exists. It writes the
// same two time marks as Quillmark, in Quillmark's form and under the same
// logging rule (QT_LOGGING_RULES="quillmark.startup.debug=true"): main
// entered, with the monotonic clock's reading, and the end of the main
// window's first painting, written by the program's own marking code.

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

#include "StartupLog.h"

int main(int argc, char* argv[])
{
    startup::markMainEntered();
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Leeres Fenster"));
    QMenu* file = window.menuBar()->addMenu(QStringLiteral("Ablage"));
    file->addAction(QStringLiteral("Beenden"), QKeySequence::Quit, &application, &QApplication::quit);
    window.resize(640, 440);
    window.show();
    startup::markFirstPaint(&window, "main window painted");
    return QApplication::exec();
}
