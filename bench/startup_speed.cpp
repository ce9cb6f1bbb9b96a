// How long a start of Quillmark takes until its main window is mapped and
// until it is first painted, against an empty Qt main window with a menu bar.
// Runs under an X server of its own (Xvfb with openbox). Not a test, it only
// prints the times.
//
//   bench/startup_speed.sh [--session-bus] [--marks] [rounds [build folder]]
//
// Three kinds of start are measured, each against the empty window:
//   later start        the folders as an earlier start and its end left them
//                      (preferences naming the working copy of the German
//                      demo database, the database's key in the cache folder)
//   later, no SHA ext. the same with libcrypto told that the processor has no
//                      SHA extensions (OPENSSL_ia32cap), as on processors
//                      without them; only a derivation would feel it
//   no key kept        the same with an empty cache folder of its own for each
//                      start: the start after the cache was cleared, or the
//                      first one of a new installation, derives the key
// Each round starts all four once, in an order that turns from round to
// round, so that the load of a shared machine weighs on all alike; printed are
// the median of each (21 rounds unless given), the range and the ratio to
// the empty window, with the load average before and after.
//
// Every start writes its time marks (the logging category quillmark.startup;
// the empty window writes the two it has, in the same form): "main entered"
// with the monotonic clock's reading, and "main window painted" once the main
// window's first paint event and the painting and flush that follow it in the
// same pass are done, found alike in both programs. A start is ended once it
// has written that mark.
// --marks: the median of each mark is printed too, in ms from the start of
// the process.
// --session-bus: all programs find a session bus of the benchmark's own, as
// on a desktop (without one, libdbus first tries to start one).
// A second argument names another build folder (e.g. of an older version)
// whose quillmark and demo databases are measured instead.
//
// A window counts as mapped when the window manager maps the frame it puts
// around it: from then on it is on the screen. It counts as painted at its
// mark "main window painted": from then on the screen shows its controls.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include <poll.h>
#include <xcb/xcb.h>

#include "X11Session.h"

namespace {

// libcrypto's capability word of CPUID leaf 7 (after the colon), bit 29: the
// SHA extensions. "~" clears it; the first word stays as detected.
const QString kNoShaExtensions = QStringLiteral(":~0x20000000");

enum Kind { EmptyWindow, Later, LaterNoSha, NoKeyKept, KindCount };

const char* const kKindNames[KindCount] = {
    "empty Qt main window with a menu bar",
    "quillmark, later start",
    "quillmark, later start, no SHA extensions",
    "quillmark, no key kept (first start)",
};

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

// The monotonic clock, as the program's time marks read it, in ms.
double monotonicMs()
{
    timespec now = {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The time marks of one start, in ms from its launch (`launchedMs` on the
// monotonic clock), in the order written.
std::vector<std::pair<QString, double>> marksOf(const QString& output, double launchedMs)
{
    static const QRegularExpression line(QStringLiteral("^quillmark\\.startup: ([0-9.]+) ms: (.*)$"),
                                         QRegularExpression::MultilineOption);
    static const QRegularExpression clock(QStringLiteral(" \\(monotonic clock ([0-9.]+) ms\\)$"));
    std::vector<std::pair<QString, double>> marks;
    double mainAt = -1;
    for (auto it = line.globalMatch(output); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QString what = m.captured(2);
        if (const QRegularExpressionMatch c = clock.match(what); c.hasMatch()) {
            mainAt = c.captured(1).toDouble() - launchedMs;
            what.truncate(c.capturedStart());
        }
        if (mainAt >= 0)
            marks.emplace_back(what, mainAt + m.captured(1).toDouble());
    }
    return marks;
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    const bool withSessionBus = args.removeAll(QStringLiteral("--session-bus")) > 0;
    const bool withMarks = args.removeAll(QStringLiteral("--marks")) > 0;
    const int rounds = !args.isEmpty() ? std::max(1, args.at(0).toInt()) : 21;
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

    // The earlier start: it makes the working copy of the demo database and
    // keeps the key; quitting, it names the copy in the preferences. Every
    // measured start finds its folders as it left them (a start that is
    // ended by a kill changes nothing there).
    x11::Program earlier(x, binaryDir, 0);
    if (!earlier.writePreferences() || !earlier.start() || earlier.mainWindow(60000).isEmpty() ||
        !earlier.quit(60000)) {
        std::fprintf(stderr, "the earlier start failed:\n%s\n", qPrintable(earlier.output()));
        return 1;
    }
    const QString home = earlier.home();

    xcb_connection_t* connection = xcb_connect(qPrintable(x.display()), nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "no connection to %s\n", qPrintable(x.display()));
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);

    QTemporaryDir outputs;
    const QString paintedMark = QStringLiteral("main window painted");
    std::vector<QMap<QString, std::vector<double>>> marks(KindCount);
    std::vector<QStringList> markOrder(KindCount);  // as first written

    struct Times {
        double mapped = -1;   // ms from the start of the process; -1: never
        double painted = -1;  // the same; -1: no mark (an older build)
    };
    // One start: the time from the start of the process until its window is
    // mapped and until it is first painted.
    const auto timeStart = [&](Kind kind) -> Times {
        QTemporaryDir emptyCache;
        QProcessEnvironment environment = x.environment();
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"),
                           kind == NoKeyKept ? emptyCache.path() : home + QStringLiteral("/.cache"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
        environment.insert(QStringLiteral("TMPDIR"), home);
        if (kind == LaterNoSha)
            environment.insert(QStringLiteral("OPENSSL_ia32cap"), kNoShaExtensions);
        else
            environment.remove(QStringLiteral("OPENSSL_ia32cap"));
        if (withSessionBus)
            environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
        else
            environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("quillmark.startup.debug=true"));
        const QString output = outputs.filePath(QStringLiteral("output.txt"));
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(earlier.demoFolder());
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(output);
        drain(connection);
        QElapsedTimer clock;
        const double launchedMs = monotonicMs();
        clock.start();
        process.start(kind == EmptyWindow ? emptyWindow : binaryDir + QStringLiteral("/quillmark"), {});
        const bool shown = waitForMap(connection, 30000);
        const double ms = clock.nsecsElapsed() / 1e6;
        const auto written = [&] {
            QFile f(output);
            return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
        };
        if (shown)
            x11::Session::waitFor([&] { return written().contains(paintedMark); }, 5000);
        process.kill();
        process.waitForFinished(5000);
        Times times;
        for (const auto& [what, at] : marksOf(written(), launchedMs)) {
            if (!markOrder[kind].contains(what))
                markOrder[kind] << what;
            marks[kind][what].push_back(at);
            if (what == paintedMark && times.painted < 0)
                times.painted = at;
        }
        if (shown) {
            const QString mapped = QStringLiteral("(window mapped, as measured)");
            if (!markOrder[kind].contains(mapped))
                markOrder[kind] << mapped;
            marks[kind][mapped].push_back(ms);
            times.mapped = ms;
        }
        x11::Session::sleepMs(100);  // the window manager lets go of the frame
        drain(connection);
        return times;
    };

    // One start of each first, unmeasured: the files are in the page cache.
    for (int kind = 0; kind < KindCount; ++kind)
        timeStart(Kind(kind));
    for (auto& m : marks)
        m.clear();
    for (auto& o : markOrder)
        o.clear();

    const QString loadBefore = loadAverage();
    std::vector<std::vector<double>> mapped(KindCount), painted(KindCount);
    for (int i = 0; i < rounds; ++i) {
        // All four, each round beginning with the next.
        for (int k = 0; k < KindCount; ++k) {
            const Kind kind = Kind((i + k) % KindCount);
            const Times t = timeStart(kind);
            if (t.mapped < 0) {
                std::fprintf(stderr, "%s never showed its window\n", kKindNames[kind]);
                return 1;
            }
            mapped[kind].push_back(t.mapped);
            if (t.painted >= 0)
                painted[kind].push_back(t.painted);
        }
    }
    std::printf("starts until the main window is mapped and until it is first painted, median of %d rounds of "
                "alternating starts (%s; %s); ms, the range and the ratio to the empty window:\n",
                rounds, qPrintable(binaryDir), withSessionBus ? "a session bus" : "no session bus");
    std::printf("  %-42s %-30s %s\n", "", "until mapped", "until first painted");
    // Median (range) ratio, 30 characters wide.
    const auto column = [](const std::vector<double>& t, const std::vector<double>& empty, bool withRatio) {
        if (t.empty())
            return QStringLiteral("%1").arg(QStringLiteral("(no mark)"), -30);
        const double m = median(t);
        QString text = QStringLiteral("%1 (%2 to %3)")
                           .arg(m, 6, 'f', 1)
                           .arg(*std::min_element(t.begin(), t.end()), 5, 'f', 1)
                           .arg(*std::max_element(t.begin(), t.end()), 5, 'f', 1);
        text = QStringLiteral("%1").arg(text, -24);
        text += withRatio && !empty.empty() ? QStringLiteral("%1").arg(m / median(empty), 4, 'f', 2)
                                            : QStringLiteral("    ");
        return QStringLiteral("%1").arg(text, -30);
    };
    for (int kind = 0; kind < KindCount; ++kind) {
        const bool withRatio = kind != EmptyWindow;
        std::printf("  %-42s %s %s\n", kKindNames[kind],
                    qPrintable(column(mapped[kind], mapped[EmptyWindow], withRatio)),
                    qPrintable(column(painted[kind], painted[EmptyWindow], withRatio).trimmed()));
    }
    std::printf("  load average (1, 5, 15 min) before: %s, after: %s; %d cores\n", qPrintable(loadBefore),
                qPrintable(loadAverage()), QThread::idealThreadCount());
    if (withMarks) {
        for (int kind = 0; kind < KindCount; ++kind) {
            std::printf("time marks of %s, median ms from the start of the process (count):\n", kKindNames[kind]);
            // In the order of their medians; the threads' marks come between.
            std::vector<std::pair<double, QString>> byTime;
            for (const QString& what : markOrder[kind])
                byTime.emplace_back(median(marks[kind][what]), what);
            std::stable_sort(byTime.begin(), byTime.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            for (const auto& [at, what] : byTime)
                std::printf("  %7.1f  %s (%d)\n", at, qPrintable(what), int(marks[kind][what].size()));
        }
    }
    xcb_disconnect(connection);
    if (withSessionBus) {
        bus.kill();
        bus.waitForFinished(5000);
    }
    return 0;
}
