// What a walk starts ends with it, also when it is killed (as CTest does at
// its time-out): a walk in miniature starts Xvfb and openbox and is killed
// with SIGKILL; both are gone then, and so is the X server's socket. What
// else a killed test leaves lies in the build tree.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <csignal>

#include "TestHomes.h"
#include "X11Session.h"

namespace {

// The processes whose parent is `parent`: their ids and names.
QMap<qint64, QString> childrenOf(qint64 parent)
{
    QMap<qint64, QString> children;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!number || !stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold blanks and brackets.
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        const QList<QByteArray> rest = line.mid(close + 2).split(' ');
        if (close > 0 && rest.size() > 1 && rest.at(1).toLongLong() == parent)
            children.insert(pid, QString::fromLocal8Bit(line.mid(line.indexOf('(') + 1, close - line.indexOf('(') - 1)));
    }
    return children;
}

// Gone, or ended and not yet reaped by whoever took it over.
bool ended(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2, 1) == "Z";
}

TEST(WalkEnd, TheXServerAndTheWindowManagerEndWhenTheWalkIsKilled)
{
    if (const QString missing = x11::Session::missingTools(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    QProcess walk;
    walk.start(QStringLiteral(QM_WALK_CHILD), {});
    ASSERT_TRUE(walk.waitForStarted(10000));
    ASSERT_TRUE(x11::Session::waitFor(
        [&] {
            walk.waitForReadyRead(100);
            return walk.state() != QProcess::Running || walk.peek(64).startsWith("ready");
        },
        120000));
    const QByteArray ready = walk.readAllStandardOutput();
    ASSERT_TRUE(ready.startsWith("ready :")) << walk.readAllStandardError().toStdString();
    const QString socket = QStringLiteral("/tmp/.X11-unix/X") + QString::fromLatin1(ready.mid(7).trimmed());

    const QMap<qint64, QString> started = childrenOf(walk.processId());
    const QStringList names = started.values();
    ASSERT_TRUE(names.contains(QStringLiteral("Xvfb"))) << names.join(QLatin1Char(' ')).toStdString();
    ASSERT_TRUE(names.contains(QStringLiteral("openbox"))) << names.join(QLatin1Char(' ')).toStdString();

    ASSERT_EQ(::kill(pid_t(walk.processId()), SIGKILL), 0);
    ASSERT_TRUE(walk.waitForFinished(10000));
    QStringList left;
    const bool allEnded = x11::Session::waitFor(
        [&] {
            left.clear();
            for (auto it = started.begin(); it != started.end(); ++it)
                if (!ended(it.key()))
                    left << it.value();
            return left.isEmpty();
        },
        20000);
    EXPECT_TRUE(allEnded) << "still running: " << left.join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(QFile::exists(socket)) << socket.toStdString();
    // Nothing stays behind, also when this test fails.
    for (auto it = started.begin(); it != started.end(); ++it)
        if (!ended(it.key()))
            ::kill(pid_t(it.key()), SIGKILL);
}

// The test's HOME and Qt's temporary folder (where each walk's program
// gets its HOME) are folders of the build tree.
TEST(WalkEnd, TestHomesAndTemporaryFoldersLieInTheBuildTree)
{
    if (testhomes::folder().isEmpty())
        GTEST_SKIP() << "the build tree is too deep for the walks' sockets or closed to others: the system's "
                        "temporary folder serves";
    const QString homes = QDir::cleanPath(QStringLiteral(QM_TEST_BINARY_DIR "/test-homes")) + QLatin1Char('/');
    EXPECT_TRUE(QDir::homePath().startsWith(homes)) << QDir::homePath().toStdString();
    EXPECT_TRUE(QDir::tempPath().startsWith(homes)) << QDir::tempPath().toStdString();
}

}  // namespace
