// The yardstick of bench/startup_speed.sh: an empty Qt main window with a
// menu bar, shown as soon as the application object exists.

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Leeres Fenster"));
    QMenu* file = window.menuBar()->addMenu(QStringLiteral("Ablage"));
    file->addAction(QStringLiteral("Beenden"), QKeySequence::Quit, &application, &QApplication::quit);
    window.resize(640, 440);
    window.show();
    return QApplication::exec();
}
