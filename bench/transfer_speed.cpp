// How long the hand-over takes: from the start of App::TransferSentence until
// the text stands in the target's window, with few and with many other
// windows open. Runs under an X server of its own (Xvfb with openbox) with the
// test receiver as the target; not a test, it only prints the times.
//
//   bench/transfer_speed.sh     (builds, then runs build/bench/transfer_speed)

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "App.h"
#include "FakeServices.h"
#include "HandedOver.h"
#include "ProcessScriptRunner.h"
#include "QtServices.h"
#include "X11Session.h"

namespace {

// Returns an empty string when the file cannot be opened, for example before the receiver has
// written it. The wait in main then simply polls again.
QString fileText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Runs our event loop until `done` holds or `ms` have passed.
template <typename F>
bool waitFor(F done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    // `done` is checked before the clock, so a condition that already holds returns true even when
    // `ms` is 0.
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        // Handles at most about 1 ms of events per pass, then sleeps 200 µs. The loop stays
        // responsive without spinning the processor.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        QThread::usleep(200);
    }
    return true;
}

// Starts the program and waits up to 10 s for "ready" in its standard output. The output is
// gathered across reads, so a word split over two reads is still found. Returns false if the
// program did not start within 5 s or never wrote "ready".
bool startAndWaitReady(QProcess& process, const QString& program, const QStringList& args)
{
    process.start(program, args);
    if (!process.waitForStarted(5000))
        return false;
    QString out;
    return waitFor(
        [&] {
            out += QString::fromUtf8(process.readAllStandardOutput());
            return out.contains(QLatin1String("ready"));
        },
        10000);
}

void stop(QProcess& process)
{
    // Asks the process to end first and kills it only if it is still running after 3 s.
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    // Set before QApplication and App are constructed, so both see the temporary home and config
    // folders.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
    if (const QString missing = x11::Session::missingTools(); !missing.isEmpty()) {
        std::fprintf(stderr, "transfer_speed: %s\n", qPrintable(missing));
        return 1;
    }
    x11::Session x;
    if (!x.start(QSize(1024, 768))) {
        std::fprintf(stderr, "transfer_speed: %s\n", qPrintable(x.error()));
        return 1;
    }
    ::setenv("DISPLAY", x.display().toLocal8Bit().constData(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
    // Makes Qt use the X server started above, whose DISPLAY was just set, rather than Wayland.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication qapp(argc, argv);
    QTemporaryDir dir;

    platform::Services services = platform::makeQtServices();
    // Fake dialogs keep a log, which is printed when a text never arrives. 701 casts back to this
    // type.
    services.dialogs = std::make_unique<fakes::Dialogs>();
    services.scripts = std::make_unique<platform::ProcessScriptRunner>(QStringLiteral(QM_LINUX_SCRIPTS));
    App app(std::move(services));
    app.setPrefs(std::make_unique<PreferencesClass>());

    QPlainTextEdit own;
    own.setWindowTitle(QStringLiteral("Quillmark"));
    own.show();
    waitFor([&] { return own.isVisible(); }, 5000);
    // Returns false when the own window has not become active within 5 s; main then exits with 1.
    auto activateOwn = [&] {
        x.xdotool({"windowactivate", QString::number(own.winId())});
        return waitFor([&] { return own.isActiveWindow(); }, 5000);
    };

    // The other programs' windows come from a receiver under another name.
    const QString others = dir.filePath(QStringLiteral("anderes_programm"));
    // The receiver binary, run again under another file name.
    QFile::link(QStringLiteral(QM_RECEIVER), others);

    const int runs = 15;
    std::printf("%-34s %8s %8s %8s\n", "transfer (15 runs each)", "median", "min", "max");
    for (const int otherWindows : {2, 30}) {
        QProcess crowd;
        if (!startAndWaitReady(crowd, others, {QStringLiteral("--windows"), QString::number(otherWindows)})) {
            std::fprintf(stderr, "transfer_speed: the other windows never showed\n");
            return 1;
        }
        // Each crowd size writes to its own file, so texts from the 2-window pass cannot satisfy
        // the 30-window checks.
        const QString received = dir.filePath(QStringLiteral("received-%1.txt").arg(otherWindows));
        QProcess receiver;
        if (!startAndWaitReady(receiver, QStringLiteral(QM_RECEIVER), {received})) {
            std::fprintf(stderr, "transfer_speed: the receiver never became active\n");
            return 1;
        }
        // Captured as the target (again when one of the other windows was
        // still coming up and took the front first).
        bool captured = false;
        // Up to three tries. Each try calls Event_Deactivate and checks whether the receiver
        // became the target process. If not, it brings forward the receiver's window found by
        // title and process id (the first match, or an empty id when none) and waits 300 ms.
        for (int attempt = 0; attempt < 3 && !captured; ++attempt) {
            app.Event_Deactivate();
            captured = app.prefs()->GetTargetProcessName() == QLatin1String("qm_receiver");
            if (!captured) {
                x.xdotool({"windowactivate", x.windows(QStringLiteral("Zeugnisformular"), receiver.processId()).value(0)});
                QThread::msleep(300);
            }
        }
        if (!captured) {
            std::fprintf(stderr, "transfer_speed: the receiver was never captured as the target\n");
            return 1;
        }
        for (const char* path : {"paste", "direct"}) {
            const bool direct = QByteArray(path) == "direct";
            app.prefs()->SetConnectionType(direct ? QStringLiteral("ConectCustom") : QStringLiteral("ConnectGeneric"));
            app.prefs()->SetTargetProcessCreator(direct ? QStringLiteral("C#+A") : QStringLiteral("qm_r"));
            std::vector<double> ms;
            for (int i = 0; i < runs; ++i) {
                if (!activateOwn())
                    return 1;
                // Path, crowd size and run index make each text unique, so the endsWith check
                // cannot be met by an earlier run's text.
                const QString text = QStringLiteral("[%1 %2 %3: René übt fleißig.]").arg(path).arg(otherWindows).arg(i);
                QElapsedTimer clock;
                clock.start();
                // The measured time runs until the received file ends with the handed-over text.
                // It includes the polling step of up to about 1.2 ms.
                app.TransferSentence(text);
                // The text arrives in its handed-over form, with one blank
                // after it.
                if (!waitFor([&] { return fileText(received).endsWith(handedOver(text)); }, 5000)) {
                    // The cast matches the type that was stored at 639.
                    const auto* dialogs = static_cast<fakes::Dialogs*>(app.services().dialogs.get());
                    std::fprintf(stderr,
                                 "transfer_speed: the text never arrived (%s run %d; active window: %s; "
                                 "messages: %s; the receiver said: %s)\n",
                                 path, i, qPrintable(x.xdotool({"getactivewindow", "getwindowname"}).trimmed()),
                                 qPrintable(dialogs->log.join(QStringLiteral(" / "))),
                                 qPrintable(QString::fromUtf8(receiver.readAllStandardOutput()).simplified()));
                    return 1;
                }
                ms.push_back(double(clock.nsecsElapsed()) / 1e6);
            }
            std::sort(ms.begin(), ms.end());
            // After sorting, ms[size / 2] is the median of an odd count: with 15 runs it is index
            // 7, the eighth value.
            std::printf("%-34s %8.1f %8.1f %8.1f\n",
                        QStringLiteral("%1 path, %2 other windows (ms)").arg(path).arg(otherWindows).toUtf8().constData(),
                        ms[ms.size() / 2], ms.front(), ms.back());
        }
        // Both processes are stopped before the next crowd size starts its own.
        stop(receiver);
        stop(crowd);
    }
    return 0;
}
