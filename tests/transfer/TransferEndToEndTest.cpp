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
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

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

TEST(TransferEndToEnd, PastesIntoARealWindowUnderXvfb)
{
    for (const char* tool : {"Xvfb", "openbox", "xdotool", "xprop"}) {
        if (!onPath(tool))
            GTEST_SKIP() << tool << " is not installed (Debian packages xvfb, openbox, xdotool, x11-utils)";
    }

    Child xvfb;
    const std::string display = startXvfb(xvfb);
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    ::setenv("DISPLAY", (":" + display).c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
    Child openbox;
    ASSERT_TRUE(openbox.spawn({"openbox"}));
    ASSERT_TRUE(waitForWindowManager()) << "openbox did not start";

    qputenv("QT_QPA_PLATFORM", "xcb");
    int argc = 1;
    char name[] = "transfer_e2e";
    char* argv[] = {name, nullptr};
    QApplication qapp(argc, argv);

    // The real scripts, but the paste script returns only once the receiver
    // has the text: the receiver takes it from our clipboard while the script
    // still runs, so this fails unless our event loop serves it meanwhile.
    QTemporaryDir dir;
    const QString received = dir.filePath(QStringLiteral("received.txt"));
    const QString scriptsFolder = dir.filePath(QStringLiteral("scripts"));
    ASSERT_TRUE(QDir().mkpath(scriptsFolder));
    const QDir real(QStringLiteral(QM_LINUX_SCRIPTS));
    for (const QString& script : real.entryList(QDir::Files))
        ASSERT_TRUE(QFile::link(real.filePath(script), scriptsFolder + "/" + script));
    QFile::remove(scriptsFolder + "/setSelectionWithPaste");
    {
        QFile wrapper(scriptsFolder + "/setSelectionWithPaste");
        ASSERT_TRUE(wrapper.open(QIODevice::WriteOnly));
        wrapper.write("#!/bin/sh\n\"" + real.filePath("setSelectionWithPaste").toUtf8()
                      + "\" \"$1\" || exit\n"
                        "i=0\n"
                        "while [ ! -s \"$QM_TEST_RECEIVED\" ] && [ $i -lt 80 ]; do sleep 0.05; i=$((i+1)); done\n");
        wrapper.close();
        wrapper.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    qputenv("QM_TEST_RECEIVED", received.toUtf8());

    platform::Services services = platform::makeQtServices();
    services.dialogs = std::make_unique<fakes::Dialogs>();  // nothing modal may block
    services.scripts = std::make_unique<platform::ProcessScriptRunner>(scriptsFolder);
    App app(std::move(services));
    app.pPrefs = std::make_unique<PreferencesClass>();
    platform::ScriptRunner& scripts = *app.services().scripts;

    // A window of our own in front: never captured.
    QWidget own;
    own.setWindowTitle(QStringLiteral("Quillmark"));
    own.resize(300, 100);
    own.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&own, 5000));
    xdotool({"windowactivate", QString::number(own.winId())});
    ASSERT_TRUE(QTest::qWaitFor([&] { return own.isActiveWindow(); }, 5000));
    EXPECT_EQ(transfer::scripts::getFrontprocess(scripts), "QMMb");
    app.Event_Deactivate();
    EXPECT_EQ(app.pPrefs->GetTargetProcessName(), "");

    // The receiver becomes active and is captured as the target.
    QProcess receiver;
    QString receiverOutput;
    auto receiverActive = [&] {
        receiverOutput += QString::fromUtf8(receiver.readAllStandardOutput());
        return receiverOutput.trimmed().endsWith(QLatin1String("ready"));
    };
    receiver.start(QStringLiteral(QM_RECEIVER), {received});
    ASSERT_TRUE(receiver.waitForStarted(5000));
    if (!QTest::qWaitFor(receiverActive, 3000)) {
        const QString window = xdotool({"search", "--sync", "--onlyvisible", "--pid",
                                        QString::number(receiver.processId())}).section('\n', 0, 0);
        xdotool({"windowactivate", window});
    }
    ASSERT_TRUE(QTest::qWaitFor(receiverActive, 5000)) << "the receiver never became active";

    app.Event_Deactivate();
    EXPECT_EQ(app.pPrefs->GetTargetProcessName(), "qm_receiver");
    const QString creator = app.pPrefs->GetTargetProcessCreator();
    EXPECT_EQ(creator.size(), 4) << creator.toStdString();
    EXPECT_NE(creator, "QMMb");

    // Back to our own window, as when the teacher clicks "Übernehmen".
    xdotool({"windowactivate", QString::number(own.winId())});
    ASSERT_TRUE(QTest::qWaitFor([&] { return own.isActiveWindow(); }, 5000));

    const QString sentence = app.QM_formSentence(
        QStringLiteral("#Er/Sie# löst Aufgaben gründlich und zügig; _s Heft ist übersichtlich."), false,
        QStringLiteral("Anaïs"));
    ASSERT_EQ(sentence, QStringLiteral("Sie löst Aufgaben gründlich und zügig; Anaïs' Heft ist übersichtlich."));
    EXPECT_EQ(app.TransferSentence(sentence), 0);
    EXPECT_EQ(fileText(received), sentence);  // there before the paste script returned

    // Typed straight into the active window ("C#+A" under the custom
    // connection): a text that starts with "-" stays text.
    ASSERT_TRUE(QTest::qWaitFor(receiverActive, 5000));
    app.pPrefs->SetTargetProcessCreator(QStringLiteral("C#+A"));
    app.pPrefs->SetConnectionType(QStringLiteral("ConectCustom"));
    const QString typed = QStringLiteral("--x; rm -rf y");
    app.TransferSentence(typed);
    EXPECT_TRUE(QTest::qWaitFor([&] { return fileText(received) == sentence + typed; }, 8000))
        << "received: " << fileText(received).toStdString();

    receiver.terminate();
    if (!receiver.waitForFinished(3000)) {
        receiver.kill();
        receiver.waitForFinished(3000);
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
