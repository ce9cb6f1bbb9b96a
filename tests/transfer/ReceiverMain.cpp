// A stand-in for the teacher's word processor in the end-to-end transfer test
// and the transfer benchmark.
//
//   qm_receiver <file> [<clipboard text>]
//     One window with a text area. Every change of its text is written to
//     <file>; "ready" on standard output says that the window is active and
//     the text area has the keyboard focus. With a clipboard text it first
//     puts that text on the clipboard, with a second format of its own
//     (application/x-qm-receiver), as any other program might.
//   qm_receiver --windows <n>
//     Just <n> windows that stand around, as other programs' windows do.
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <vector>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;

    if (QString::fromLocal8Bit(argv[1]) == QLatin1String("--windows")) {
        const int count = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 0;
        std::vector<std::unique_ptr<QLabel>> windows;
        for (int i = 0; i < count; ++i) {
            windows.push_back(std::make_unique<QLabel>(QStringLiteral("Fenster %1").arg(i + 1)));
            windows.back()->setWindowTitle(QStringLiteral("Anderes Programm %1").arg(i + 1));
            windows.back()->setGeometry(20 + 10 * i, 20 + 10 * i, 200, 80);
            windows.back()->show();
        }
        std::puts("ready");
        std::fflush(stdout);
        return app.exec();
    }

    const QString outputPath = QString::fromLocal8Bit(argv[1]);
    if (argc > 2) {
        auto* data = new QMimeData;
        data->setText(QString::fromLocal8Bit(argv[2]));
        data->setData(QStringLiteral("application/x-qm-receiver"), QByteArray("eigenes Format"));
        QGuiApplication::clipboard()->setMimeData(data);
    }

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
