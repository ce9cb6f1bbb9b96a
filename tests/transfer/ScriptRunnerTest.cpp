/*
 * Checks platform::ProcessScriptRunner against small shell scripts that the fixture writes into a
 * temporary folder. Each test writes a script with script() and then calls run(), compared as
 * plain output text, or execute(), whose ScriptResult carries ok(), output and exitCode. The cases
 * cover how arguments are passed, standard input for long texts, dropping the final line end,
 * refusing missing or path-like names, timeouts that also end the script's children, and an event
 * loop that keeps turning during a run. The last test shows that the scripts folder follows the
 * resources path at every call unless it is set outright.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include "FakeServices.h"
#include "ProcessScriptRunner.h"
#include "TempDir.h"

namespace {

class ScriptRunner : public ::testing::Test {
protected:
    TempDir dir;
    // The runner is built on the temporary folder's path, so every script name below resolves
    // inside dir. It is declared after dir, so dir is constructed first.
    platform::ProcessScriptRunner runner{dir.path()};

    void script(const QString& name, const QByteArray& body)
    {
        QFile f(dir.file(name));
        // ASSERT_TRUE here returns only from script(), not from the test, so a failed open lets
        // the calling test go on and fail on its own expectations.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + body);
        f.close();
        // Owner-only read, write and execute bits let the file be started as a program. The
        // shebang written above makes /bin/sh run the body.
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
};

TEST_F(ScriptRunner, EveryTextArrivesAsOneUnchangedArgument)
{
    // The script prints its argument count and then each argument in brackets, so a split, dropped
    // or altered argument shows as a different count or bracket content. For example, {"a b",
    // "-c"} must give 2, then [a b] and [-c].
    script("args", "printf '%s\\n' \"$#\"; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done\n");
    // These texts hold shell metacharacters, a leading dash, command substitutions, an empty
    // string, a line end and non-ASCII letters. Each one must arrive as exactly one argument,
    // unchanged.
    const QStringList texts = {"--x; rm -rf y", "-n", "$(touch pwned) `touch pwned2`", "",
                               "Zeile 1\nZeile 2", "Grüße & 'Anführung' \"zitiert\" ; | > *"};
    for (const QString& t : texts) {
        EXPECT_EQ(runner.run("args", {t}), "1\n[" + t + "]") << t.toStdString();
    }
    EXPECT_EQ(runner.run("args", {"a b", "-c"}), "2\n[a b]\n[-c]");
    script("owner", "printf '%s' \"$QM_OWNER_PID\"\n");
    // QM_OWNER_PID in the script's environment must equal this test process's id.
    EXPECT_EQ(runner.run("owner", {}), QString::number(QCoreApplication::applicationPid()));
    // Neither file may exist afterwards: the substitutions inside the texts must stay data.
    EXPECT_FALSE(QFileInfo::exists(dir.file("pwned")));
    EXPECT_FALSE(QFileInfo::exists(dir.file("pwned2")));
}

TEST_F(ScriptRunner, ATextLongerThanAnArgumentMayBeArrivesWholeOnStandardInput)
{
    // Linux takes at most 128 KiB in one argument; standard input has no limit.
    QString text;
    // Appends numbered lines until the UTF-8 size exceeds 3 × 131072 bytes, three times the
    // one-argument limit. Multi-byte letters, quotes, backticks and $ are mixed in.
    for (int i = 0; text.toUtf8().size() <= 3 * 131072; ++i)
        text += QStringLiteral("%1. Zoë übt „fleißig“; `rm` $x\n").arg(i);
    // The script copies its standard input into the file named by $1 and prints that name, so both
    // the output and the file's content can be checked.
    script("reads", "cat > \"$1\"; printf '%s' \"$1\"\n");
    const platform::ScriptResult result = runner.execute("reads", {dir.file("got")}, text);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.output, dir.file("got"));
    QFile got(dir.file("got"));
    ASSERT_TRUE(got.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(got.readAll()), text);

    // A script that never reads its input still ends normally, and so do we.
    script("ignores", "echo done\n");
    EXPECT_EQ(runner.run("ignores", {}), "done");
    // A script that exits without reading its long input must still give ok() and its own output.
    const platform::ScriptResult ignored = runner.execute("ignores", {}, text);
    EXPECT_TRUE(ignored.ok());
    EXPECT_EQ(ignored.output, "done");

    // Without input a script reads an empty standard input, never the test's.
    script("empty", "wc -c\n");
    // wc -c counts the bytes it reads, and 0 shows an empty input. trimmed() drops the padding and
    // line end that wc prints.
    EXPECT_EQ(runner.run("empty", {}).trimmed(), "0");
}

TEST_F(ScriptRunner, ReturnsOutputWithoutOnlyTheFinalLineEnd)
{
    script("out", "printf '%s' \"$1\"\n");
    // printf adds no line end, so the output is the argument itself. Only one final \n is removed,
    // as "a\n\n" becoming "a\n" shows.
    EXPECT_EQ(runner.run("out", {"QMMb\n"}), "QMMb");
    EXPECT_EQ(runner.run("out", {"a\n\n"}), "a\n");
    EXPECT_EQ(runner.run("out", {"soffice.bin"}), "soffice.bin");
    EXPECT_EQ(runner.run("out", {""}), "");
}

TEST_F(ScriptRunner, MissingOrUnsafeScriptNamesGiveEmptyResult)
{
    script("ok", "echo ok\n");
    EXPECT_EQ(runner.run("ok", {}), "ok");
    EXPECT_EQ(runner.run("missing", {}), "");
    // A name that leads out of the scripts folder, and an empty name, give an empty result just as
    // a missing script does.
    EXPECT_EQ(runner.run("../ok", {}), "");
    EXPECT_EQ(runner.run("", {}), "");
}

TEST_F(ScriptRunner, AHangingScriptIsKilledWithItsChildrenAndControlReturns)
{
    // The script starts a child that would outlive it and writes the child's id.
    script("hang", "sleep 30 &\necho $! > \"$1\"\nwait\n");
    // With a 400 ms timeout, run must come back empty in well under 3 s, far short of the 30 s
    // sleep.
    runner.setTimeoutMs(400);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(runner.run("hang", {dir.file("child")}), "");
    EXPECT_LT(clock.elapsed(), 3000);

    QFile pidFile(dir.file("child"));
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    const QString childPid = QString::fromLatin1(pidFile.readAll()).trimmed();
    ASSERT_FALSE(childPid.isEmpty());
    // Killed children vanish once reaped by init; give that a moment.
    QElapsedTimer wait;
    wait.start();
    // Polls every 20 ms for up to 2 s until /proc/<pid> is gone. A state of Z just after the
    // closing parenthesis in stat marks a process that has exited but is not yet reaped, and that
    // counts as ended.
    while (QFileInfo::exists("/proc/" + childPid) && wait.elapsed() < 2000) {
        QFile stat("/proc/" + childPid + "/stat");
        if (stat.open(QIODevice::ReadOnly) && stat.readAll().contains(") Z "))
            break;  // a zombie is dead already
        QThread::msleep(20);
    }
    QFile stat("/proc/" + childPid + "/stat");
    const bool alive = stat.open(QIODevice::ReadOnly) && !stat.readAll().contains(") Z ");
    EXPECT_FALSE(alive) << "child " << childPid.toStdString() << " still runs";
}

TEST_F(ScriptRunner, OurEventLoopKeepsRunningWhileAScriptRuns)
{
    script("slow", "sleep 0.4\necho done\n");
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(20);
    EXPECT_EQ(runner.run("slow", {}), "done");
    // Over the 0.4 s sleep a 20 ms timer could fire about 20 times; at least 5 ticks show this
    // thread's events were handled while run waited.
    EXPECT_GE(ticks, 5);
}

TEST(ScriptRunnerFolder, ScriptsComeFromTheResourcesFolderLookedUpAtEachRun)
{
    fakes::Paths paths;
    platform::ProcessScriptRunner runner(paths);
    paths.resources = "/first";
    // scriptsFolder() reads paths.resources again on every call and appends /scripts/linux.
    // setScriptsFolder then replaces that lookup with a fixed folder.
    EXPECT_EQ(runner.scriptsFolder(), "/first/scripts/linux");
    paths.resources = "/second";
    EXPECT_EQ(runner.scriptsFolder(), "/second/scripts/linux");
    runner.setScriptsFolder("/tests/scripts");
    EXPECT_EQ(runner.scriptsFolder(), "/tests/scripts");
}

}  // namespace
