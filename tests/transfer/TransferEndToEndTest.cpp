// The real transfer under X11. The test starts its own X server (Xvfb, on a
// display number it picks itself) with openbox, a receiver program standing
// in for the word processor, and App with the real clipboard and the real
// Linux scripts. It captures the receiver as the target when it becomes
// active, switches back to a window of our own and transfers a formed
// sentence, which must arrive in the receiver's text area unchanged.
// Skips only where Xvfb, openbox, xdotool or xprop is missing.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QPlainTextEdit>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "App.h"
#include "FakeServices.h"
#include "ProcessScriptRunner.h"
#include "QtServices.h"
#include "Scripts.h"

extern char** environ;

static void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

bool onPath(const std::string& tool)
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        const size_t end = dirs.find(':', start);
        const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!dir.empty() && ::access((dir + "/" + tool).c_str(), X_OK) == 0)
            return true;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return false;
}

// A helper process of the test (X server, window manager), ended with the object.
class Child {
public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { stop(); }

    bool spawn(const std::vector<std::string>& args)
    {
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int rc = posix_spawnp(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0)
            m_pid = -1;
        return m_pid > 0;
    }

    bool running()
    {
        return m_pid > 0 && ::waitpid(m_pid, nullptr, WNOHANG) == 0;
    }

    void stop()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGTERM);
        for (int i = 0; i < 100; ++i) {
            if (::waitpid(m_pid, nullptr, WNOHANG) != 0) {
                m_pid = -1;
                return;
            }
            ::usleep(20000);
        }
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
};

// Starts Xvfb on a display number it chooses itself (-displayfd); the number
// or an empty text.
std::string startXvfb(Child& xvfb)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    const bool started = xvfb.spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-nolisten", "tcp",
                                     "-screen", "0", "1024x768x24"});
    ::close(fds[1]);
    std::string number;
    if (started) {
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        while (::poll(&p, 1, 10000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
    }
    ::close(fds[0]);
    return number;
}

// The output of a fixed command line of the test itself.
std::string commandOutput(const char* command)
{
    std::string out;
    if (FILE* f = ::popen(command, "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, f))
            out += buf;
        ::pclose(f);
    }
    return out;
}

bool waitForWindowManager()
{
    for (int i = 0; i < 250; ++i) {
        if (commandOutput("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null").find("window id")
            != std::string::npos)
            return true;
        ::usleep(40000);
    }
    return false;
}

// Runs xdotool with fixed arguments; its output, or empty after 5 s.
QString xdotool(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QString fileText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// One X session for the whole program: Xvfb, openbox, our QApplication on it,
// App with the real clipboard and the Linux scripts (the paste script wrapped,
// see below), and a window of our own.
class TransferEndToEnd : public ::testing::Test {
protected:
    static inline std::string s_skip;
    static inline std::string s_failure;
    static inline bool s_germanKeys = false;  // a German keyboard layout, as a teacher's desktop has
    static inline Child* s_xvfb = nullptr;
    static inline Child* s_openbox = nullptr;
    static inline QTemporaryDir* s_dir = nullptr;
    static inline QApplication* s_qapp = nullptr;
    static inline App* s_app = nullptr;
    static inline QPlainTextEdit* s_own = nullptr;  // shows any stray paste
    static inline int s_argc = 1;
    static inline char s_name[] = "transfer_e2e";
    static inline char* s_argv[] = {s_name, nullptr};

    static void SetUpTestSuite()
    {
        for (const char* tool : {"Xvfb", "openbox", "xdotool", "xprop"}) {
            if (!onPath(tool)) {
                s_skip = std::string(tool) + " is not installed (Debian packages xvfb, openbox, xdotool, x11-utils)";
                return;
            }
        }
        s_xvfb = new Child;
        const std::string display = startXvfb(*s_xvfb);
        if (display.empty()) {
            s_failure = "Xvfb did not start";
            return;
        }
        ::setenv("DISPLAY", (":" + display).c_str(), 1);
        ::unsetenv("WAYLAND_DISPLAY");
        s_openbox = new Child;
        if (!s_openbox->spawn({"openbox"}) || !waitForWindowManager()) {
            s_failure = "openbox did not start";
            return;
        }
        // Typed text comes through reliably where its characters are on the
        // keyboard layout (see setSelectionRT65).
        s_germanKeys = onPath("setxkbmap") && std::system("setxkbmap de >/dev/null 2>&1") == 0;
        qputenv("QT_QPA_PLATFORM", "xcb");
        s_qapp = new QApplication(s_argc, s_argv);

        // The real scripts, but the paste script returns only once the
        // receiver has the text: the receiver takes it from our clipboard while
        // the script still runs, which fails unless our event loop serves it
        // meanwhile.
        s_dir = new QTemporaryDir;
        const QString scriptsFolder = s_dir->filePath(QStringLiteral("scripts"));
        QDir().mkpath(scriptsFolder);
        const QDir real(QStringLiteral(QM_LINUX_SCRIPTS));
        for (const QString& script : real.entryList(QDir::Files)) {
            if (script != QLatin1String("setSelectionWithPaste"))
                QFile::link(real.filePath(script), scriptsFolder + "/" + script);
        }
        QFile wrapper(scriptsFolder + "/setSelectionWithPaste");
        if (!wrapper.open(QIODevice::WriteOnly)) {
            s_failure = "cannot write the wrapped paste script";
            return;
        }
        wrapper.write("#!/bin/sh\nbefore=$(cat \"$QM_TEST_RECEIVED\")\n\"" + real.filePath("setSelectionWithPaste").toUtf8()
                      + "\" \"$1\" || exit\n"
                        "[ -n \"$1\" ] || exit 0\n"
                        "i=0\n"
                        "while [ \"$(cat \"$QM_TEST_RECEIVED\")\" = \"$before\" ] && [ $i -lt 80 ]; do\n"
                        "    sleep 0.05; i=$((i+1))\n"
                        "done\n");
        wrapper.close();
        wrapper.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        platform::Services services = platform::makeQtServices();
        services.dialogs = std::make_unique<fakes::Dialogs>();  // nothing modal may block
        services.scripts = std::make_unique<platform::ProcessScriptRunner>(scriptsFolder);
        s_app = new App(std::move(services));

        s_own = new QPlainTextEdit;
        s_own->setWindowTitle(QStringLiteral("Quillmark"));
        s_own->resize(300, 100);
        s_own->show();
        if (!QTest::qWaitForWindowExposed(s_own, 5000))
            s_failure = "our own window never showed";
    }

    static void TearDownTestSuite()
    {
        delete s_own;
        delete s_app;
        delete s_qapp;
        delete s_dir;
        delete s_openbox;
        delete s_xvfb;
    }

    void SetUp() override
    {
        if (!s_skip.empty())
            GTEST_SKIP() << s_skip;
        ASSERT_TRUE(s_failure.empty()) << s_failure;
        received = s_dir->filePath(QString::fromLatin1(
            ::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".txt");
        qputenv("QM_TEST_RECEIVED", received.toUtf8());
        s_app->pPrefs = std::make_unique<PreferencesClass>();
    }

    void TearDown() override
    {
        if (receiver.state() != QProcess::NotRunning) {
            receiver.terminate();
            if (!receiver.waitForFinished(3000)) {
                receiver.kill();
                receiver.waitForFinished(3000);
            }
        }
    }

    App& app() { return *s_app; }
    platform::ScriptRunner& scripts() { return *s_app->services().scripts; }

    bool activateOwnWindow()
    {
        xdotool({"windowactivate", QString::number(s_own->winId())});
        return QTest::qWaitFor([&] { return s_own->isActiveWindow(); }, 5000);
    }

    bool receiverActive()
    {
        receiverOutput += QString::fromUtf8(receiver.readAllStandardOutput());
        return receiverOutput.trimmed().endsWith(QLatin1String("ready"));
    }

    // Starts the receiver (under another program name when given, through a
    // link of that name) and waits until its window is active.
    bool startReceiver(const QString& programName = QString())
    {
        QString program = QStringLiteral(QM_RECEIVER);
        if (!programName.isEmpty()) {
            program = s_dir->filePath(programName);
            QFile::remove(program);
            QFile::link(QStringLiteral(QM_RECEIVER), program);
        }
        receiverOutput.clear();
        receiver.start(program, {received});
        if (!receiver.waitForStarted(5000))
            return false;
        if (!QTest::qWaitFor([&] { return receiverActive(); }, 3000)) {
            const QString window = xdotool({"search", "--sync", "--onlyvisible", "--pid",
                                            QString::number(receiver.processId())})
                                       .section('\n', 0, 0);
            xdotool({"windowactivate", window});
        }
        return QTest::qWaitFor([&] { return receiverActive(); }, 5000);
    }

    QString received;  // the receiver's text, written at every change
    QProcess receiver;
    QString receiverOutput;
};

TEST_F(TransferEndToEnd, CapturesTheReceiverAndPastesAFormedSentenceIntoIt)
{
    // A window of our own in front: never captured.
    ASSERT_TRUE(activateOwnWindow());
    EXPECT_EQ(transfer::scripts::getFrontprocess(scripts()), "QMMb");
    app().Event_Deactivate();
    EXPECT_EQ(app().pPrefs->GetTargetProcessName(), "");

    // The receiver becomes active and is captured as the target.
    ASSERT_TRUE(startReceiver()) << "the receiver never became active";
    app().Event_Deactivate();
    EXPECT_EQ(app().pPrefs->GetTargetProcessName(), "qm_receiver");
    const QString creator = app().pPrefs->GetTargetProcessCreator();
    EXPECT_EQ(creator.size(), 4) << creator.toStdString();
    EXPECT_NE(creator, "QMMb");

    // Back to our own window, as when the teacher clicks "Übernehmen".
    ASSERT_TRUE(activateOwnWindow());
    const QString sentence = app().QM_formSentence(
        QStringLiteral("#Er/Sie# löst Aufgaben gründlich und zügig; _s Heft ist übersichtlich."), false,
        QStringLiteral("Anaïs"));
    ASSERT_EQ(sentence, QStringLiteral("Sie löst Aufgaben gründlich und zügig; Anaïs' Heft ist übersichtlich."));
    EXPECT_EQ(app().TransferSentence(sentence), 0);
    EXPECT_EQ(fileText(received), sentence);  // there before the paste script returned

    // Typed straight into the active window ("C#+A" under the custom
    // connection): a text that starts with "-" stays text.
    ASSERT_TRUE(QTest::qWaitFor([&] { return receiverActive(); }, 5000));
    app().pPrefs->SetTargetProcessCreator(QStringLiteral("C#+A"));
    app().pPrefs->SetConnectionType(QStringLiteral("ConectCustom"));
    const QString typed = QStringLiteral("--x; rm -rf y");
    app().TransferSentence(typed);
    EXPECT_TRUE(QTest::qWaitFor([&] { return fileText(received) == sentence + typed; }, 8000))
        << "received: " << fileText(received).toStdString();
}

TEST_F(TransferEndToEnd, CaptureTableOfRealPrograms)
{
    struct Case {
        const char* program;
        const char* creator;   // as getFrontprocess answers
        const char* name;      // as getFrontprocessname answers
        const char* stored;    // the target name afterwards
    } cases[] = {
        {"soffice.bin", "SOFF", "soffice.bin", "LibreOffice"},
        {"pcmanfm", "MACS", "Finder", "Alt"},  // a file manager answers as the Finder
        {"winword.exe", "MSWD", "winword.exe", "winword.exe"},
        {"abiword", "ABIW", "abiword", "abiword"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        ASSERT_TRUE(startReceiver(QString::fromLatin1(c.program))) << "the receiver never became active";
        EXPECT_EQ(transfer::scripts::getFrontprocess(scripts()), c.creator);
        EXPECT_EQ(transfer::scripts::getFrontprocessname(scripts()), c.name);
        app().pPrefs->SetTargetProcessname(QStringLiteral("Alt"));
        app().Event_Deactivate();
        EXPECT_EQ(app().pPrefs->GetTargetProcessName(), c.stored);

        if (QString::fromLatin1(c.stored) != QLatin1String("Alt")) {
            // The paste finds the program under the stored name.
            ASSERT_TRUE(activateOwnWindow());
            app().pPrefs->SetConnectionType(QStringLiteral("ConnectGeneric"));
            const QString text = QStringLiteral("Grüße an %1").arg(QString::fromLatin1(c.program));
            app().TransferSentence(text);
            EXPECT_EQ(fileText(received), text);

            if (QString::fromLatin1(c.creator) == QLatin1String("MSWD")) {
                // Word under the custom connection: typed straight into its
                // window, found by its class although we are in front.
                ASSERT_TRUE(activateOwnWindow());
                app().pPrefs->SetConnectionType(QStringLiteral("ConectCustom"));
                const QString typed = s_germanKeys ? QStringLiteral("-n Grüße für Wörter")
                                                   : QStringLiteral("-n Gruesse fuer Woerter");
                app().TransferSentence(typed);
                EXPECT_TRUE(QTest::qWaitFor([&] { return fileText(received) == text + typed; }, 8000))
                    << "received: " << fileText(received).toStdString();
                EXPECT_EQ(s_own->toPlainText(), QString());
            }
        }
        TearDown();
        QFile::remove(received);
    }
}

TEST_F(TransferEndToEnd, PasteScriptFindsTheTargetByEachOfItsNamesAndNeverPastesIntoUs)
{
    ASSERT_TRUE(startReceiver()) << "the receiver never became active";
    struct Case {
        const char* name;
        bool reaches;
    } cases[] = {
        {"qm_receiver", true},                       // its process name
        {"QM_RECEIVER", true},                       // in any case
        {"qm_receiver.desktop", true},               // its desktop entry
        {"de.example.qm_receiver.desktop", true},    // a reverse-domain desktop entry
        {"", false},                                 // no target: no keys
        {"abiword", false},                          // not running: no keys
        {"transfer_e2e", false},                     // our own program: never
    };
    QString expected;
    int n = 0;
    for (const Case& c : cases) {
        ASSERT_TRUE(activateOwnWindow());
        const QString text = QStringLiteral("[%1 %2]").arg(++n).arg(QString::fromLatin1(c.name));
        app().services().clipboard->setText(text);
        QElapsedTimer clock;
        clock.start();
        transfer::scripts::setSelectionWithPaste(scripts(), {QString::fromLatin1(c.name)});
        if (c.reaches) {
            expected += text;
            EXPECT_EQ(fileText(received), expected) << c.name;
        } else {
            EXPECT_LT(clock.elapsed(), 3000) << c.name;  // returned without waiting for a paste
            QTest::qWait(300);                           // a stray Ctrl+V would land by now
            EXPECT_EQ(fileText(received), expected) << c.name;
            EXPECT_TRUE(s_own->isActiveWindow()) << c.name;
            EXPECT_EQ(s_own->toPlainText(), QString()) << c.name;
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Never the real home folder.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
    QStandardPaths::setTestModeEnabled(true);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
