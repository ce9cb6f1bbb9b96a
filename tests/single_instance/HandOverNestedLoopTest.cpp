// Handing over a file that leads to a message box: the box's event loop runs
// while the sender disconnects and its socket is deleted. The running program
// must still be there afterwards and take every later file. Built a second
// time with AddressSanitizer (single_instance_asan_tests), where a use of
// the deleted socket is caught wherever it lands.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>

#include "EventCounter.h"
#include "SingleInstance.h"

namespace {

TEST(HandOverNestedLoop, AMessageBoxWhileTheSenderLeavesKillsNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString channel = dir.filePath("quillmark-test");
    SingleInstance running(channel);
    ASSERT_EQ(running.start({}), SingleInstance::Outcome::Owner);

    // The files are opened from a queued call of the channel's own, after
    // the socket's handler has returned; each request brings one such call.
    EventCounter queued(QEvent::MetaCall);
    running.installEventFilter(&queued);

    QStringList opened;
    std::atomic<int> sendersDone{0};
    int depth = 0, deepest = 0;
    QObject::connect(&running, &SingleInstance::openRequested, [&](const QString& path) {
        opened << path;
        if (opened.size() % 2 == 1) {
            EXPECT_EQ(queued.count, (opened.size() + 1) / 2) << "opened inside the socket's handler";
        }
        deepest = qMax(deepest, ++depth);
        // The "message box": a nested event loop that lasts until the sender
        // has had its answer and gone, and its socket has been deleted.
        const int expected = (opened.size() + 1) / 2;
        QElapsedTimer t;
        t.start();
        while (sendersDone.load() < expected && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        --depth;
    });

    for (int round = 0; round < 3; ++round) {
        std::atomic<int> result{-1};
        const QStringList files = {QStringLiteral("/tmp/kaputt%1a.qmkopfnoten").arg(round),
                                   QStringLiteral("/tmp/kaputt%1b.txt").arg(round)};
        const std::unique_ptr<QThread> sender(QThread::create([&] {
            SingleInstance second(channel);
            result = int(second.start(files, 4000));
            ++sendersDone;
        }));
        sender->start();
        QElapsedTimer t;
        t.start();
        while ((result == -1 || opened.size() < 2 * (round + 1)) && t.elapsed() < 10000)
            QTest::qWait(10);
        sender->wait();
        EXPECT_EQ(result, int(SingleInstance::Outcome::HandedOver)) << "round " << round;
    }
    EXPECT_EQ(opened, QStringList({"/tmp/kaputt0a.qmkopfnoten", "/tmp/kaputt0b.txt", "/tmp/kaputt1a.qmkopfnoten",
                                   "/tmp/kaputt1b.txt", "/tmp/kaputt2a.qmkopfnoten", "/tmp/kaputt2b.txt"}));
    EXPECT_EQ(deepest, 1);
}

}  // namespace
