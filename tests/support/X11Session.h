#pragma once
// Walks of the real program under X11, as a teacher would take them.
//
// `x11::Session` starts an X server of its own (Xvfb, on a free display of the
// walks' own range, with the key autorepeat off) with openbox, and drives it with the desktop tools (xdotool,
// xprop, xwd). `x11::Program` starts the built `quillmark` in it, in a
// temporary HOME and in the folder of the demo databases, as run.sh does.
// The test process itself stays offscreen: it only talks to the X server
// through those tools.
//
// Typical walk:
//
//     x11::Session x;
//     if (const QString missing = x11::Session::missingTools(); !missing.isEmpty())
//         GTEST_SKIP() << missing.toStdString();
//     ASSERT_TRUE(x.start()) << x.error().toStdString();
//     x11::Program program(x);
//     program.writePreferences({{"LinkLocked", "false"}});   // skips the country chooser
//     ASSERT_TRUE(program.start());
//     const QString w = x.waitForWindow("Satzbausteine");
//     x.click(w, {30, 40});
//     x.key("ctrl+u");
//     x.saveScreenshot(w, program.home() + "/main.png");
//     ASSERT_TRUE(program.quit());
//     EXPECT_EQ(program.preferences().value("LinkLocked"), "true");
//
// Window ids are xdotool's decimal ids as text. Positions are in the window's
// content area (the client window, without the frame openbox adds).

#include <QDir>
#include <QImage>
#include <QMap>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace x11 {

class Session {
public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Empty when every tool a walk needs is installed; otherwise a skip
    // reason naming the missing tool and its Debian package.
    static QString missingTools();

    // Starts Xvfb and openbox; false (see error()) when either fails.
    bool start(QSize screen = QSize(1280, 1024));
    QString error() const { return m_error; }
    // Ends the X server as a display manager or a crash of the desktop ends
    // it, with no word to the programs on it (whose connections break);
    // openbox goes with it. start() then starts a new one.
    void endServer();
    QString display() const { return m_display; }  // ":N"
    // The environment for programs on this display (DISPLAY set, Wayland
    // unset, Qt on xcb).
    QProcessEnvironment environment() const;

    // Runs a tool on this display with fixed arguments; its standard output
    // without the trailing line end, or empty after the time-out.
    QString run(const QString& program, const QStringList& args, int timeoutMs = 10000,
                bool* ok = nullptr) const;
    QString xdotool(const QStringList& args) const { return run(QStringLiteral("xdotool"), args); }

    // Visible windows whose title matches `titleRegex` (of process `pid`
    // when not 0), newest last.
    QStringList windows(const QString& titleRegex, qint64 pid = 0) const;
    // Waits for such a window; its id, or empty after the time-out.
    QString waitForWindow(const QString& titleRegex, int timeoutMs = 15000, qint64 pid = 0) const;
    // Waits for such a window that is not among `before` (a dialog or window
    // the last step opened); the newest, or empty after the time-out.
    QString waitForNewWindow(const QString& titleRegex, const QStringList& before, int timeoutMs = 20000,
                             qint64 pid = 0) const;
    bool waitForWindowGone(const QString& window, int timeoutMs = 10000) const;
    // The opened menu or pop-up of quillmark that stands right of `leftOf`
    // (screen x); its id, or empty after the time-out. A menu is a window of
    // the program's class without a title or a process id; the X session is
    // the walk's own, and no other window of the program but `main` is open.
    QString waitForMenu(const QString& main, int leftOf = -1, int timeoutMs = 15000) const;
    QString title(const QString& window) const;
    // The content area in screen coordinates.
    QRect geometry(const QString& window) const;
    QString activeWindow() const;
    // Activates the window and waits until it is the active one.
    bool activate(const QString& window, int timeoutMs = 5000) const;
    bool resize(const QString& window, QSize size) const;

    // Mouse and keyboard. `pos` is in the window's content area.
    void moveMouse(const QString& window, QPoint pos) const;
    void click(const QString& window, QPoint pos, int button = 1, int repeat = 1) const;
    void doubleClick(const QString& window, QPoint pos) const { click(window, pos, 1, 2); }
    // Presses the mouse button at `from`, moves to `to` in steps and releases.
    void drag(const QString& window, QPoint from, QPoint to) const;
    // Keys in xdotool's names, e.g. "ctrl+u", "Return", "Tab".
    void key(const QString& keys) const;
    // Types text into the focused control (ASCII and the layout's letters).
    void type(const QString& text) const;
    // What the focused single-line field holds, read back through the X
    // server: End and Shift+Home select its text, which the field offers as
    // the PRIMARY selection (taken from any earlier owner first, so that an
    // older selection is never read as this one). The cursor is left at the
    // end. Null when nothing came within `timeoutMs` (an empty field selects
    // nothing).
    QString fieldText(int timeoutMs = 5000) const;
    // Types `text` into the focused single-line field in place of what it
    // holds and reads it back; while the field holds anything else (a key
    // lost on a busy machine), selects its whole text and types again, until
    // `timeoutMs`. `focus`, when given, puts the focus into the field before
    // each try (a click on it, its mnemonic). True once the field holds
    // `text`; `held` is what it held last.
    bool typeChecked(const QString& text, QString* held = nullptr, const std::function<void()>& focus = {},
                     int timeoutMs = 30000) const;
    // Sets the keyboard layout ("de", "us"); false when setxkbmap is missing.
    bool setKeyboardLayout(const QString& layout) const;

    // A picture of one window (xwd -id; dialogs too), or of the whole screen
    // when `window` is empty. Null when it failed.
    QImage grab(const QString& window = QString()) const;
    bool saveScreenshot(const QString& window, const QString& pngPath) const;
    // Waits until the picture of `window` differs from `before` (e.g. after a
    // click that must show), then until it keeps still for `quietMs`; false
    // after the time-out. With a null `before` only the second wait.
    bool waitForPainted(const QString& window, const QImage& before = QImage(), int quietMs = 200,
                        int timeoutMs = 10000) const;

    // Waits until `condition` holds, letting nothing else run; false after
    // the time-out.
    template <class F>
    static bool waitFor(F condition, int timeoutMs = 10000);
    static void sleepMs(int ms);

    // The display numbers the walks take their X servers from.
    static constexpr int kFirstDisplay = 420;
    static constexpr int kDisplayCount = 100;

private:
    bool startServer(QSize screen);
    bool startServerOn(int number, QSize screen, bool& taken);
    bool waitForWindowManager();
    qint64 m_xvfbPid = -1;
    std::unique_ptr<QProcess> m_openbox;
    QString m_display;
    QString m_error;
};

// The built quillmark in a Session, with a temporary HOME of its own.
class Program {
public:
#ifdef QM_TEST_BINARY_DIR
    explicit Program(Session& session, const QString& binaryDir = QStringLiteral(QM_TEST_BINARY_DIR))
        : Program(session, binaryDir, 0)
    {
    }
#endif
    Program(Session& session, const QString& binaryDir, int);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    QString home() const { return m_sameUser.isEmpty() ? m_home.path() : m_sameUser; }
    // The same user as `other` (its HOME, preferences and runtime folder),
    // e.g. logged in on a second display.
    void useHomeOf(const Program& other) { m_sameUser = other.home(); }
    QString demoFolder() const { return m_binaryDir + QStringLiteral("/demo"); }
    // The program's data folder, where it keeps its working copies of the
    // demo databases.
    QString dataFolder() const { return home() + QStringLiteral("/.local/share/Quillmark"); }
    QString preferencesFile() const;
    // Writes a preferences file of the running version, so the start skips
    // the country chooser; `values` override the defaults (German demo
    // database, class level 1, link unlocked).
    bool writePreferences(const QMap<QString, QString>& values = {}) const;
    // The preferences file as key → value (empty when there is none).
    QMap<QString, QString> preferences() const;

    // An environment variable for the program's next starts (e.g. LANG for
    // the teacher's regional number format).
    void setEnvironmentValue(const QString& name, const QString& value) { m_extraEnvironment[name] = value; }

    // Starts the program with `args`, in `workDir` (default: the demo folder).
    bool start(const QStringList& args = {}, const QString& workDir = QString());
    // Starts a second instance with the same HOME (it hands its arguments to
    // the running one) and waits for it to end; its exit code, -1 on failure.
    int startSecond(const QStringList& args, int timeoutMs = 15000);
    // What the last second start printed (standard output and error).
    QString secondOutput() const { return m_secondOutput; }
    qint64 pid() const;
    bool running() const;
    // The main window ("Quillmark - Satzbausteine") once it shows.
    QString mainWindow(int timeoutMs = 60000) const;
    // Ctrl+Q in the front window of ours, then waits for the end; true when
    // the program ended by itself.
    bool quit(int timeoutMs = 15000);
    bool waitForExit(int timeoutMs = 15000);
    int exitCode() const;
    // What the program printed so far (standard output and error).
    QString output() const;

private:
    QProcessEnvironment environment() const;
    Session& m_session;
    QString m_binaryDir;
    QTemporaryDir m_home;
    QString m_sameUser;
    QString m_secondOutput;
    QString m_outputFile;
    std::unique_ptr<QProcess> m_process;
    QMap<QString, QString> m_extraEnvironment;
};

// Makes what `process` starts from now on end (SIGKILL) when the thread that
// starts it ends: the X server, the window manager, a scheduler and the
// program a walk starts go with the walk, also when CTest kills it at its
// time-out. Call it before start(), on the thread that lives as long as the
// walk (its main thread).
void endWithStarter(QProcess& process);

#ifdef QM_TEST_BINARY_DIR
// Where walks keep their screenshots for a person to look at:
// build/walk-shots/<name>.png (the folder is made when missing).
inline QString shotPath(const QString& name)
{
    const QString folder = QStringLiteral(QM_TEST_BINARY_DIR "/walk-shots");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + name + QStringLiteral(".png");
}
#endif

template <class F>
bool Session::waitFor(F condition, int timeoutMs)
{
    for (int waited = 0;; waited += 25) {
        if (condition())
            return true;
        if (waited >= timeoutMs)
            return false;
        sleepMs(25);
    }
}

}  // namespace x11
