// A second start hands its files (or a request for the main window) to the
// running program.
#include <QSignalSpy>
#include <QElapsedTimer>
#include <QUuid>
#include <atomic>
#include <thread>

#include "SingleInstance.h"
#include "ShellFixture.h"

namespace {

bool waitUntil(const std::function<bool()>& done, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QTest::qWait(10);
    return done();
}

QString uniqueName()
{
    return "quillmark-test-" + QUuid::createUuid().toString(QUuid::Id128);
}

// The second start runs in a thread of its own: it waits for the answer of
// the running program, which needs this thread's event loop.
bool forwardFromSecondStart(const QString& name, const QStringList& files)
{
    std::atomic<int> result{-1};
    std::thread second([&] {
        SingleInstance client(name);
        result = client.forwardToRunning(files, 3000) ? 1 : 0;
    });
    waitUntil([&] { return result != -1; });
    second.join();
    return result == 1;
}

TEST(SingleInstance, SecondStartForwardsItsFilesOrAsksForTheMainWindow)
{
    const QString name = uniqueName();
    SingleInstance running(name);
    ASSERT_TRUE(running.listen());
    QSignalSpy opened(&running, &SingleInstance::openRequested);
    QSignalSpy shown(&running, &SingleInstance::showRequested);

    const QStringList files = {"/home/anna/Schüler/Jürgen Weiß.qmkopfnoten", "/tmp/a b.rbd"};
    EXPECT_TRUE(forwardFromSecondStart(name, files));
    EXPECT_TRUE(waitUntil([&] { return opened.count() == 2; }));
    ASSERT_EQ(opened.count(), 2);
    EXPECT_EQ(opened.at(0).at(0).toString(), files[0]);
    EXPECT_EQ(opened.at(1).at(0).toString(), files[1]);
    EXPECT_EQ(shown.count(), 0);

    EXPECT_TRUE(forwardFromSecondStart(name, {}));
    EXPECT_TRUE(waitUntil([&] { return shown.count() == 1; }));
}

TEST(SingleInstance, WithoutARunningProgramTheStartRunsItself)
{
    const QString name = uniqueName();
    SingleInstance first(name);
    EXPECT_FALSE(first.forwardToRunning({"/tmp/x.qmk"}, 200));
    EXPECT_TRUE(first.listen());
}

}  // namespace
