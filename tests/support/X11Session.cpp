#include "X11Session.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtEndian>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace x11 {

void endWithStarter(QProcess& process)
{
    const pid_t starter = ::getpid();
    process.setChildProcessModifier([starter] {
        // In the child, before it runs the program: nothing but system calls.
        // A starter that ended before this line is seen by its parent's id.
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != starter)
            ::_exit(127);
    });
}

namespace {

bool onPath(const QString& tool)
{
    return !QStandardPaths::findExecutable(tool).isEmpty();
}

// True when the lock file of display `number` names a process that lives. A
// server killed with its walk leaves its lock file; the next Xvfb on that
// display takes it over.
bool displayHeld(int number)
{
    QFile lock(QStringLiteral("/tmp/.X%1-lock").arg(number));
    if (!lock.exists())
        return false;
    if (!lock.open(QIODevice::ReadOnly))
        return true;
    bool isNumber = false;
    const qint64 pid = lock.read(64).trimmed().toLongLong(&isNumber);
    if (!isNumber || pid <= 0)
        return true;  // being written, or not Xvfb's
    return ::kill(pid_t(pid), 0) == 0 || errno != ESRCH;
}

// Decodes the output of `xwd` (a ZPixmap of 24 or 32 bits per pixel, as
// every TrueColor visual of Xvfb gives).
QImage decodeXwd(const QByteArray& data)
{
    if (data.size() < 100)
        return {};
    auto field = [&data](int index) { return qFromBigEndian<quint32>(data.constData() + 4 * index); };
    const quint32 headerSize = field(0);
    const quint32 format = field(2);  // 2 = ZPixmap
    const int width = int(field(4));
    const int height = int(field(5));
    const quint32 byteOrder = field(7);  // 0 = LSB first
    const quint32 bitsPerPixel = field(11);
    const quint32 bytesPerLine = field(12);
    const quint32 redMask = field(14), greenMask = field(15), blueMask = field(16);
    const quint32 colours = field(19);
    const qint64 offset = qint64(headerSize) + qint64(colours) * 12;
    if (format != 2 || (bitsPerPixel != 32 && bitsPerPixel != 24) || width <= 0 || height <= 0
        || offset + qint64(bytesPerLine) * height > data.size())
        return {};
    auto shiftOf = [](quint32 mask) {
        int s = 0;
        while (mask && !(mask & 1)) {
            mask >>= 1;
            ++s;
        }
        return s;
    };
    const int rs = shiftOf(redMask), gs = shiftOf(greenMask), bs = shiftOf(blueMask);
    const int bytes = int(bitsPerPixel / 8);
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const uchar* line = reinterpret_cast<const uchar*>(data.constData()) + offset + qint64(y) * bytesPerLine;
        QRgb* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const uchar* p = line + x * bytes;
            quint32 v = 0;
            for (int i = 0; i < bytes; ++i)
                v |= quint32(p[i]) << (byteOrder == 0 ? 8 * i : 8 * (bytes - 1 - i));
            out[x] = qRgb((v & redMask) >> rs, (v & greenMask) >> gs, (v & blueMask) >> bs);
        }
    }
    return image;
}

}  // namespace

Session::Session() = default;

Session::~Session()
{
    if (m_openbox) {
        m_openbox->terminate();
        if (!m_openbox->waitForFinished(2000)) {
            m_openbox->kill();
            m_openbox->waitForFinished(2000);
        }
    }
    if (m_xvfbPid > 0) {
        ::kill(m_xvfbPid, SIGTERM);
        for (int i = 0; i < 100 && ::waitpid(m_xvfbPid, nullptr, WNOHANG) == 0; ++i)
            sleepMs(20);
        if (::waitpid(m_xvfbPid, nullptr, WNOHANG) == 0) {
            ::kill(m_xvfbPid, SIGKILL);
            ::waitpid(m_xvfbPid, nullptr, 0);
        }
    }
}

void Session::endServer()
{
    if (m_xvfbPid > 0) {
        ::kill(m_xvfbPid, SIGTERM);
        bool ended = false;
        for (int i = 0; i < 500 && !ended; ++i) {
            ended = ::waitpid(m_xvfbPid, nullptr, WNOHANG) == m_xvfbPid;
            if (!ended)
                sleepMs(20);
        }
        if (!ended) {
            ::kill(m_xvfbPid, SIGKILL);
            ::waitpid(m_xvfbPid, nullptr, 0);
        }
        m_xvfbPid = -1;
    }
    if (m_openbox) {
        if (!m_openbox->waitForFinished(5000)) {
            m_openbox->kill();
            m_openbox->waitForFinished(2000);
        }
        m_openbox.reset();
    }
}

QString Session::missingTools()
{
    const struct {
        const char* tool;
        const char* package;
    } tools[] = {{"Xvfb", "xvfb"},       {"openbox", "openbox"}, {"xdotool", "xdotool"},
                 {"xprop", "x11-utils"}, {"xwd", "x11-apps"}};
    for (const auto& t : tools) {
        if (!onPath(QString::fromLatin1(t.tool)))
            return QStringLiteral("%1 is not installed (Debian package %2)")
                .arg(QString::fromLatin1(t.tool), QString::fromLatin1(t.package));
    }
    return {};
}

void Session::sleepMs(int ms)
{
    timespec t{ms / 1000, (ms % 1000) * 1000000L};
    ::nanosleep(&t, nullptr);
}

// Starts Xvfb on display `number`. True once it is ready; false with
// `taken` set when another server holds that display (Xvfb takes the lock file
// /tmp/.X<n>-lock itself and ends when it cannot), false with `taken` unset
// when Xvfb did not start or did not get ready.
bool Session::startServerOn(int number, QSize screen, bool& taken)
{
    taken = false;
    int fds[2];
    if (::pipe(fds) != 0)
        return false;
    ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    const std::string size = std::to_string(screen.width()) + "x" + std::to_string(screen.height()) + "x24";
    const std::string fd = std::to_string(fds[1]);
    // Autorepeat only after a minute: a key release that comes late on a
    // busy machine must not repeat the key. Clients connect through the
    // abstract socket, which ends with the server: no socket file in
    // /tmp/.X11-unix outlives a server killed with its walk.
    std::vector<std::string> args = {"Xvfb",     ":" + std::to_string(number), "-displayfd", fd, "-nolisten", "tcp",
                                     "-nolisten", "unix", "-ardelay", "60000", "-screen", "0", size};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    if (!onPath(QStringLiteral("Xvfb"))) {
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    // Xvfb ends with this process (as endWithStarter() does for the others).
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const pid_t starter = ::getpid();
    const pid_t pid = null < 0 ? -1 : ::fork();
    if (pid == 0) {
        // Only system calls between fork and exec: the test runs threads.
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != starter || ::dup2(null, 1) < 0 ||
            ::dup2(null, 2) < 0)
            ::_exit(127);
        ::execvp("Xvfb", argv.data());
        ::_exit(127);
    }
    if (null >= 0)
        ::close(null);
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        return false;
    }
    // Xvfb writes the display number once it takes clients; the pipe ends
    // without it when Xvfb gave up.
    std::string written;
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    bool ended = false;
    for (;;) {
        if (::poll(&p, 1, 60000) <= 0)
            break;
        const ssize_t n = ::read(fds[0], &c, 1);
        if (n <= 0) {
            ended = true;
            break;
        }
        if (c == '\n')
            break;
        written += c;
    }
    ::close(fds[0]);
    if (written.empty()) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        taken = ended;
        return false;
    }
    m_xvfbPid = pid;
    m_display = QStringLiteral(":") + QString::fromStdString(written);
    return true;
}

bool Session::startServer(QSize screen)
{
    // Displays of the walks' own range, so that they never take one a person
    // or another program of the machine expects free. Walks that run side by
    // side start at different places in it; a display whose lock file is
    // there is passed over, and one taken in the meantime is found taken by
    // Xvfb itself.
    const int offset = int(::getpid() % kDisplayCount);
    for (int i = 0; i < kDisplayCount; ++i) {
        const int number = kFirstDisplay + (offset + i) % kDisplayCount;
        if (displayHeld(number))
            continue;
        bool taken = false;
        if (startServerOn(number, screen, taken))
            return true;
        if (!taken)
            return false;
    }
    return false;
}

bool Session::waitForWindowManager()
{
    // An openbox that has ended will not come: no use waiting for it.
    bool ended = false;
    const bool managed = waitFor([&] {
        if (m_openbox->state() == QProcess::NotRunning || m_openbox->waitForFinished(0))
            return ended = true;
        return run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")}, 2000)
            .contains(QLatin1String("window id"));
    });
    return managed && !ended;
}

bool Session::start(QSize screen)
{
    if (!startServer(screen)) {
        m_error = QStringLiteral("Xvfb did not start on any display from :%1 to :%2")
                      .arg(kFirstDisplay)
                      .arg(kFirstDisplay + kDisplayCount - 1);
        return false;
    }
    // Belt and braces beside -ardelay: no key repeats at all.
    bool repeatOff = false;
    run(QStringLiteral(QM_X11_PROBE), {QStringLiteral("repeat-off")}, 10000, &repeatOff);
    if (!repeatOff) {
        m_error = QStringLiteral("the key autorepeat could not be turned off");
        return false;
    }
    // Once in a long while on a busy machine no window manager showed up
    // (the walk's set-up failed): a second openbox is started then.
    for (int attempt = 0; attempt < 2; ++attempt) {
        m_openbox = std::make_unique<QProcess>();
        endWithStarter(*m_openbox);
        m_openbox->setProcessEnvironment(environment());
        m_openbox->setStandardOutputFile(QProcess::nullDevice());
        m_openbox->setStandardErrorFile(QProcess::nullDevice());
        m_openbox->start(QStringLiteral("openbox"), {});
        if (m_openbox->waitForStarted(5000) && waitForWindowManager())
            return true;
        m_openbox->kill();
        m_openbox->waitForFinished(2000);
    }
    m_error = m_openbox->exitStatus() == QProcess::NormalExit
                  ? QStringLiteral("openbox did not start (it ended with code %1)").arg(m_openbox->exitCode())
                  : QStringLiteral("openbox did not start");
    return false;
}

QProcessEnvironment Session::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return env;
}

QString Session::run(const QString& program, const QStringList& args, int timeoutMs, bool* ok) const
{
    QProcess p;
    p.setProcessEnvironment(environment());
    p.start(program, args);
    const bool finished = p.waitForStarted(5000) && p.waitForFinished(timeoutMs);
    if (!finished) {
        p.kill();
        p.waitForFinished(2000);
    }
    if (ok)
        *ok = finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    QString out = QString::fromUtf8(p.readAllStandardOutput());
    while (out.endsWith(QLatin1Char('\n')))
        out.chop(1);
    return out;
}

QStringList Session::windows(const QString& titleRegex, qint64 pid) const
{
    QStringList args = {QStringLiteral("search"), QStringLiteral("--onlyvisible")};
    // Both conditions: xdotool's default joins them with "or".
    if (pid > 0)
        args << QStringLiteral("--all") << QStringLiteral("--pid") << QString::number(pid);
    args << QStringLiteral("--name") << titleRegex;
    return run(QStringLiteral("xdotool"), args).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString Session::waitForWindow(const QString& titleRegex, int timeoutMs, qint64 pid) const
{
    QString found;
    waitFor(
        [&] {
            const QStringList list = windows(titleRegex, pid);
            found = list.isEmpty() ? QString() : list.last();
            return !found.isEmpty();
        },
        timeoutMs);
    return found;
}

QString Session::waitForNewWindow(const QString& titleRegex, const QStringList& before, int timeoutMs,
                                  qint64 pid) const
{
    QString found;
    waitFor(
        [&] {
            for (const QString& w : windows(titleRegex, pid))
                if (!before.contains(w))
                    found = w;
            return !found.isEmpty();
        },
        timeoutMs);
    return found;
}

bool Session::waitForWindowGone(const QString& window, int timeoutMs) const
{
    return waitFor(
        [&] {
            bool ok = false;
            const QString state = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window}, 3000, &ok);
            return !ok || !state.contains(QLatin1String("IsViewable"));
        },
        timeoutMs);
}

QString Session::waitForMenu(const QString& main, int leftOf, int timeoutMs) const
{
    QString found;
    waitFor(
        [&] {
            const QStringList list = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                              QStringLiteral("--class"), QStringLiteral("^quillmark$")})
                                         .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            for (const QString& window : list) {
                if (window != main && geometry(window).x() > leftOf) {
                    found = window;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

QString Session::title(const QString& window) const
{
    return xdotool({QStringLiteral("getwindowname"), window});
}

QRect Session::geometry(const QString& window) const
{
    const QString out = xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
    QMap<QString, int> v;
    for (const QString& line : out.split(QLatin1Char('\n'))) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq > 0)
            v[line.left(eq)] = line.mid(eq + 1).toInt();
    }
    return QRect(v.value(QStringLiteral("X")), v.value(QStringLiteral("Y")), v.value(QStringLiteral("WIDTH")),
                 v.value(QStringLiteral("HEIGHT")));
}

QString Session::activeWindow() const
{
    return xdotool({QStringLiteral("getactivewindow")});
}

bool Session::activate(const QString& window, int timeoutMs) const
{
    xdotool({QStringLiteral("windowactivate"), window});
    return waitFor([&] { return activeWindow() == window; }, timeoutMs);
}

bool Session::resize(const QString& window, QSize size) const
{
    bool ok = false;
    run(QStringLiteral("xdotool"),
        {QStringLiteral("windowsize"), QStringLiteral("--sync"), window, QString::number(size.width()),
         QString::number(size.height())},
        5000, &ok);
    return ok;
}

void Session::moveMouse(const QString& window, QPoint pos) const
{
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(pos.x()),
             QString::number(pos.y())});
}

void Session::click(const QString& window, QPoint pos, int button, int repeat) const
{
    moveMouse(window, pos);
    sleepMs(60);  // the program shows no sign of having seen the pointer arrive
    xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(repeat), QStringLiteral("--delay"),
             QStringLiteral("80"), QString::number(button)});
}

void Session::drag(const QString& window, QPoint from, QPoint to) const
{
    // The pace of a hand: the program shows no sign of each motion seen.
    moveMouse(window, from);
    sleepMs(60);
    xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    for (int step = 1; step <= 10; ++step) {
        sleepMs(30);
        moveMouse(window, from + (to - from) * step / 10);
    }
    sleepMs(60);
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
}

void Session::key(const QString& keys) const
{
    xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys});
}

void Session::type(const QString& text) const
{
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("--"), text});
}

QString Session::fieldText(int timeoutMs) const
{
    const QString probe = QStringLiteral(QM_X11_PROBE);
    bool cleared = false;
    run(probe, {QStringLiteral("clear-selection")}, 5000, &cleared);
    if (!cleared)
        return QString();
    // Shift+Home, not Ctrl+A: in a window with a menu bar Ctrl+A is the menu's
    // "Alles auswählen", whose selection the field does not offer to others.
    xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("End"),
             QStringLiteral("shift+Home")});
    QString text;
    const bool read = waitFor(
        [&] {
            bool ok = false;
            text = run(probe, {QStringLiteral("selection")}, 5000, &ok);
            return ok;
        },
        timeoutMs);
    key(QStringLiteral("End"));
    return read ? text : QString();
}

bool Session::typeChecked(const QString& text, QString* held, const std::function<void()>& focus,
                          int timeoutMs) const
{
    QElapsedTimer clock;
    clock.start();
    QString now;
    do {
        if (focus)
            focus();
        // The whole text selected, so the typed one replaces it.
        xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("End"),
                 QStringLiteral("shift+Home")});
        type(text);
        now = fieldText();
        if (now == text)
            break;
    } while (clock.elapsed() < timeoutMs);
    if (held)
        *held = now;
    return now == text;
}

bool Session::setKeyboardLayout(const QString& layout) const
{
    bool ok = false;
    run(QStringLiteral("setxkbmap"), {layout}, 5000, &ok);
    return ok;
}

QImage Session::grab(const QString& window) const
{
    QProcess p;
    p.setProcessEnvironment(environment());
    QStringList args = {QStringLiteral("-silent")};
    if (window.isEmpty())
        args << QStringLiteral("-root");
    else
        args << QStringLiteral("-id") << window;
    p.start(QStringLiteral("xwd"), args);
    if (!p.waitForStarted(5000) || !p.waitForFinished(10000))
        return {};
    return decodeXwd(p.readAllStandardOutput());
}

bool Session::saveScreenshot(const QString& window, const QString& pngPath) const
{
    const QImage image = grab(window);
    return !image.isNull() && image.save(pngPath, "PNG");
}

bool Session::waitForPainted(const QString& window, const QImage& before, int quietMs, int timeoutMs) const
{
    QElapsedTimer clock;
    clock.start();
    QImage last;
    if (!before.isNull()
        && !waitFor(
            [&] {
                last = grab(window);
                return !last.isNull() && last != before;
            },
            timeoutMs))
        return false;
    QElapsedTimer still;
    still.start();
    return waitFor(
        [&] {
            const QImage now = grab(window);
            if (now.isNull() || now != last) {
                last = now;
                still.restart();
                return false;
            }
            return still.elapsed() >= quietMs;
        },
        int(qMax<qint64>(0, timeoutMs - clock.elapsed())));
}

Program::Program(Session& session, const QString& binaryDir, int)
    // A short name: the program makes its channel's socket in here.
    : m_session(session), m_binaryDir(binaryDir), m_home(QDir::tempPath() + QStringLiteral("/p-XXXXXX"))
{
}

Program::~Program()
{
    if (running()) {
        m_process->terminate();
        if (!m_process->waitForFinished(3000)) {
            m_process->kill();
            m_process->waitForFinished(3000);
        }
    }
}

QString Program::preferencesFile() const
{
    return home() + QStringLiteral("/.config/de.quillmark.qm11.prf");
}

bool Program::writePreferences(const QMap<QString, QString>& values) const
{
    QMap<QString, QString> v = {{QStringLiteral("Version"), QStringLiteral("11.5")},
                                {QStringLiteral("Connection"), QStringLiteral("ConnectGeneric")},
                                {QStringLiteral("LastClass"), QStringLiteral("1")},
                                {QStringLiteral("LinkLocked"), QStringLiteral("false")},
                                {QStringLiteral("ListFontName"), QStringLiteral("System")},
                                {QStringLiteral("ListFontSize"), QStringLiteral("13")},
                                {QStringLiteral("SentencesDBName"), QStringLiteral("Rodazizizaroveverid2010.avo")},
                                {QStringLiteral("UseDuForm"), QStringLiteral("false")}};
    for (auto it = values.begin(); it != values.end(); ++it)
        v[it.key()] = it.value();
    QDir().mkpath(home() + QStringLiteral("/.config"));
    QFile f(preferencesFile());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    for (auto it = v.begin(); it != v.end(); ++it)
        f.write((it.key() + QLatin1Char('=') + it.value() + QLatin1Char('\n')).toUtf8());
    return f.flush();
}

QMap<QString, QString> Program::preferences() const
{
    QMap<QString, QString> v;
    QFile f(preferencesFile());
    if (!f.open(QIODevice::ReadOnly))
        return v;
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    for (const QString& line : QString::fromUtf8(f.readAll()).split(lineEnd, Qt::SkipEmptyParts)) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq > 0)
            v[line.left(eq)] = line.mid(eq + 1);
    }
    return v;
}

QProcessEnvironment Program::environment() const
{
    QProcessEnvironment env = m_session.environment();
    env.insert(QStringLiteral("HOME"), home());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home() + QStringLiteral("/.config"));
    // The copies of the demo databases the program works in.
    env.insert(QStringLiteral("XDG_DATA_HOME"), home() + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home() + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home());
    // The single-instance socket lives in the temporary folder: walks that
    // run side by side must not find each other's program.
    env.insert(QStringLiteral("TMPDIR"), home());
    for (auto it = m_extraEnvironment.begin(); it != m_extraEnvironment.end(); ++it)
        env.insert(it.key(), it.value());
    return env;
}

bool Program::start(const QStringList& args, const QString& workDir)
{
    m_process = std::make_unique<QProcess>();
    endWithStarter(*m_process);
    m_process->setProcessEnvironment(environment());
    m_process->setWorkingDirectory(workDir.isEmpty() ? demoFolder() : workDir);
    // Into a file: a pipe nobody reads could fill and stall the program.
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    // Two programs of one user (two displays) each write a file of their own.
    m_outputFile = home() + (m_sameUser.isEmpty() ? QStringLiteral("/quillmark-output.txt")
                                                  : QStringLiteral("/quillmark-output-2.txt"));
    m_process->setStandardOutputFile(m_outputFile);
    m_process->start(m_binaryDir + QStringLiteral("/quillmark"), args);
    return m_process->waitForStarted(10000);
}

int Program::startSecond(const QStringList& args, int timeoutMs)
{
    QProcess second;
    second.setProcessEnvironment(environment());
    second.setWorkingDirectory(demoFolder());
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(m_binaryDir + QStringLiteral("/quillmark"), args);
    const bool ended = second.waitForStarted(10000) && second.waitForFinished(timeoutMs);
    if (!ended) {
        second.kill();
        second.waitForFinished(2000);
    }
    m_secondOutput = QString::fromLocal8Bit(second.readAll());
    if (!ended)
        return -1;
    return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1;
}

qint64 Program::pid() const
{
    return m_process ? m_process->processId() : 0;
}

bool Program::running() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

QString Program::mainWindow(int timeoutMs) const
{
    return m_session.waitForWindow(QStringLiteral("^Quillmark - Satzbausteine$"), timeoutMs, pid());
}

bool Program::quit(int timeoutMs)
{
    const QStringList ours = m_session.windows(QStringLiteral("."), pid());
    if (!ours.isEmpty())
        m_session.activate(ours.last());
    m_session.key(QStringLiteral("ctrl+q"));
    return waitForExit(timeoutMs);
}

bool Program::waitForExit(int timeoutMs)
{
    if (!m_process)
        return false;
    return m_process->state() == QProcess::NotRunning || m_process->waitForFinished(timeoutMs);
}

int Program::exitCode() const
{
    return m_process && m_process->exitStatus() == QProcess::NormalExit ? m_process->exitCode() : -1;
}

QString Program::output() const
{
    QFile f(m_outputFile);
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
}

}  // namespace x11
