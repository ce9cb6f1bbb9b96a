// A stand-in for the teacher's word processor in the end-to-end transfer test:
// one window with a text area. Every change of its text is written to the file
// given as the first argument; "ready" on standard output says that the
// window is active and the text area has the keyboard focus.
#include <QApplication>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QTimer>
#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QString outputPath = QString::fromLocal8Bit(argv[1]);

    QPlainTextEdit edit;
    edit.setWindowTitle(QStringLiteral("Zeugnisformular"));
    edit.resize(480, 200);

    auto save = [&] {
        QSaveFile file(outputPath);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(edit.toPlainText().toUtf8());
            file.commit();
        }
    };
    QObject::connect(&edit, &QPlainTextEdit::textChanged, save);
    save();

    edit.show();
    edit.raise();
    edit.activateWindow();

    bool announced = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const bool ready = edit.isActiveWindow() && edit.hasFocus();
        if (ready && !announced)
            std::puts("ready");
        if (!ready && announced)
            std::puts("inactive");
        announced = ready;
        std::fflush(stdout);
    });
    poll.start(20);
    return app.exec();
}
