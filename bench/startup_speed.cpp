// How long a later start takes (preferences present, the demo database in
// the working folder) until the main window is mapped, against an empty Qt
// main window with a menu bar. Runs under an X server of its own (Xvfb with
// openbox); the two programs take turns, so that the load of a shared machine
// weighs on both alike. Not a test, it only prints the times.
//
//   bench/startup_speed.sh [--session-bus] [--first-start] [rounds [build folder]]
//
// A later start finds the database's key kept in the cache folder by an
// earlier one (the unmeasured first start fills it); --first-start measures
// starts that find no key kept and derive it.
//
// (builds, then runs build/bench/startup_speed; another build folder, e.g.
// of an older version, has its quillmark and demo databases measured instead;
// --session-bus gives both programs a session bus of the benchmark's own, as
// a desktop has, where without it libdbus first tries to start one)
//
// A window counts as mapped when the window manager maps the frame it puts
// around it: from then on it is on the screen.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <vector>

#include <poll.h>
#include <xcb/xcb.h>

#include "X11Session.h"

namespace {

// Waits for the next window mapped on the root window (a frame of openbox);
// false after `timeoutMs`.
bool waitForMap(xcb_connection_t* connection, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
            free(event);
            if (mapped)
                return true;
        }
        const int left = timeoutMs - int(clock.elapsed());
        if (left <= 0 || xcb_connection_has_error(connection))
            return false;
        pollfd fd{xcb_get_file_descriptor(connection), POLLIN, 0};
        ::poll(&fd, 1, left);
    }
}

void drain(xcb_connection_t* connection)
{
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection))
        free(event);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2)
                                       : QStringLiteral("?");
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    // --session-bus: both programs find a session bus of their own, as on a
    // desktop; without it they find none, as under a bare X server.
    const bool withSessionBus = args.removeAll(QStringLiteral("--session-bus")) > 0;
    // --first-start: every start of Quillmark with an empty cache folder.
    const bool firstStart = args.removeAll(QStringLiteral("--first-start")) > 0;
    QTemporaryDir keptCache;
    const int rounds = !args.isEmpty() ? std::max(1, args.at(0).toInt()) : 9;
    const QString binaryDir = args.size() > 1 ? args.at(1) : QStringLiteral(QM_BINARY_DIR);
    const QString emptyWindow = QStringLiteral(QM_EMPTY_WINDOW);

    QProcess bus;
    QString busAddress;
    if (withSessionBus) {
        bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                  QStringLiteral("--print-address=1")});
        if (bus.waitForStarted(5000))
            while (!bus.canReadLine() && bus.waitForReadyRead(5000)) {
            }
        busAddress = QString::fromLocal8Bit(bus.readLine()).trimmed();
        if (busAddress.isEmpty()) {
            std::fprintf(stderr, "no session bus: dbus-daemon did not start\n");
            return 1;
        }
    }

    x11::Session x;
    if (const QString missing = x11::Session::missingTools(); !missing.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(missing));
        return 1;
    }
    if (!x.start()) {
        std::fprintf(stderr, "%s\n", qPrintable(x.error()));
        return 1;
    }
    xcb_connection_t* connection = xcb_connect(qPrintable(x.display()), nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "no connection to %s\n", qPrintable(x.display()));
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);

    // One start: the time from the start of the process until its window is
    // mapped, in ms; -1 when it never showed.
    const auto timeStart = [&](bool quillmark) -> double {
        x11::Program program(x, binaryDir, 0);  // a fresh HOME each time
        QProcess process;
        if (quillmark && !program.writePreferences())
            return -1;
        QProcessEnvironment environment = x.environment();
        environment.insert(QStringLiteral("HOME"), program.home());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), program.home() + QStringLiteral("/.config"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), program.home());
        environment.insert(QStringLiteral("XDG_CACHE_HOME"),
                           firstStart ? program.home() + QStringLiteral("/.cache") : keptCache.path());
        environment.insert(QStringLiteral("TMPDIR"), program.home());
        if (withSessionBus)
            environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
        else
            environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(program.demoFolder());
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        drain(connection);
        QElapsedTimer clock;
        clock.start();
        process.start(quillmark ? binaryDir + QStringLiteral("/quillmark") : emptyWindow, {});
        const bool shown = waitForMap(connection, 30000);
        const double ms = clock.nsecsElapsed() / 1e6;
        process.kill();
        process.waitForFinished(5000);
        x11::Session::sleepMs(100);  // the window manager lets go of the frame
        drain(connection);
        return shown ? ms : -1;
    };

    // One start of each first, unmeasured: the files are in the page cache.
    timeStart(false);
    timeStart(true);

    const QString loadBefore = loadAverage();
    std::vector<double> empty, ours;
    for (int i = 0; i < rounds; ++i) {
        // Alternating, and which goes first alternates too.
        const bool ourFirst = i % 2;
        for (int k = 0; k < 2; ++k) {
            const bool quillmark = (k == 0) == ourFirst;
            const double ms = timeStart(quillmark);
            if (ms < 0) {
                std::fprintf(stderr, "%s never showed its window\n", quillmark ? "quillmark" : "empty window");
                return 1;
            }
            (quillmark ? ours : empty).push_back(ms);
        }
    }
    const double e = median(empty), q = median(ours);
    std::printf("starts until the main window is mapped, median of %d alternating starts each (%s; %s):\n",
                rounds, qPrintable(binaryDir), withSessionBus ? "a session bus" : "no session bus");
    std::printf("  empty Qt main window with a menu bar: %6.1f ms (%.1f to %.1f)\n", e,
                *std::min_element(empty.begin(), empty.end()), *std::max_element(empty.begin(), empty.end()));
    std::printf("  quillmark, preferences present, %s: %6.1f ms (%.1f to %.1f)\n",
                firstStart ? "no key kept " : "key kept    ", q,
                *std::min_element(ours.begin(), ours.end()), *std::max_element(ours.begin(), ours.end()));
    std::printf("  ratio: %.2f\n", q / e);
    std::printf("  load average (1, 5, 15 min) before: %s, after: %s; %d cores\n", qPrintable(loadBefore),
                qPrintable(loadAverage()), QThread::idealThreadCount());
    xcb_disconnect(connection);
    if (withSessionBus) {
        bus.kill();
        bus.waitForFinished(5000);
    }
    return 0;
}
