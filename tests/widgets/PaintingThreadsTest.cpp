// Qt's painting threads, started ahead of a window's first paint.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "UiKit.h"

namespace {

// Threads of a Qt thread pool in this process, by the name Qt gives them.
int pooledThreads()
{
    int count = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(tasks.filePath(task + QStringLiteral("/comm")));
        if (name.open(QIODevice::ReadOnly) && name.readAll().trimmed() == "Thread (pooled)")
            ++count;
    }
    return count;
}

// Run alone (as CTest runs each case), the process has no pooled thread
// before: the painting alone must start Qt's painting threads, more than one.
TEST(PaintingThreads, AreRunningAfterwards)
{
    ui::startPaintingThreads();
    EXPECT_GE(pooledThreads(), 2);
}

}  // namespace
