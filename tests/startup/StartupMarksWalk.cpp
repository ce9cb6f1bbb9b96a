// The time marks of the start (logging category quillmark.startup): asked for,
// the real program writes each milestone of its start once, in the order it
// reaches them, with the database's key first derived and then taken from the
// cache, and a second start marks its hand-over; not asked for, nothing.

#include <gtest/gtest.h>

#include <QRegularExpression>

#include "WalkTest.h"

namespace {

const QString kRulesOn = QStringLiteral("quillmark.startup.debug=true");

struct Mark {
    double ms;
    QString what;
};

// The marks in `output`, in the order they were written.
std::vector<Mark> marksIn(const QString& output)
{
    static const QRegularExpression line(QStringLiteral("^quillmark\\.startup: ([0-9.]+) ms: (.*)$"),
                                         QRegularExpression::MultilineOption);
    std::vector<Mark> marks;
    for (auto it = line.globalMatch(output); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        marks.push_back({m.captured(1).toDouble(), m.captured(2)});
    }
    return marks;
}

// The main thread's marks by name, one a line, checked to count on from the
// first. The helper and worker threads' marks ("… thread: …") come between
// them at any place; they are left out.
std::string mainThreadMarks(const QString& output)
{
    QStringList names;
    double last = 0;
    for (const Mark& m : marksIn(output)) {
        if (m.what.contains(QLatin1String("thread: ")))
            continue;
        EXPECT_GE(m.ms, last) << m.what.toStdString() << "\n" << output.toStdString();
        last = m.ms;
        names << m.what.section(QStringLiteral(" (monotonic"), 0, 0);
    }
    return names.join(QLatin1Char('\n')).toStdString();
}

std::string lines(const QStringList& names)
{
    return names.join(QLatin1Char('\n')).toStdString();
}

std::string ownStart(const QString& key)
{
    return lines({QStringLiteral("main entered"),
            QStringLiteral("helper thread started"),
            QStringLiteral("application object made"),
            QStringLiteral("event loop entered"),
            QStringLiteral("event loop started"),
            QStringLiteral("preferences read"),
            QStringLiteral("main window's controls made"),
            QStringLiteral("sentence database open (%1)").arg(key),
            QStringLiteral("main window shown"),
            QStringLiteral("main window filled"),
            QStringLiteral("main window painted"),
            QStringLiteral("helper thread joined")});
}

class StartupMarksWalk : public WalkTest {
protected:
    // Waits until the program has marked the first painting of its window.
    static bool painted(const x11::Program& program)
    {
        return x11::Session::waitFor(
            [&] { return program.output().contains(QLatin1String("main window painted")); }, 20000);
    }
};

TEST_F(StartupMarksWalk, MilestonesInOrderKeyDerivedThenKeptHandOverMarked)
{
    x11::Program program(x);
    program.setEnvironmentValue(QStringLiteral("QT_LOGGING_RULES"), kRulesOn);
    ASSERT_TRUE(program.writePreferences());

    // The first start derives the key and keeps it.
    ASSERT_TRUE(program.start());
    ASSERT_FALSE(program.mainWindow(60000).isEmpty()) << program.output().toStdString();
    ASSERT_TRUE(painted(program)) << program.output().toStdString();
    ASSERT_TRUE(program.quit(60000)) << program.output().toStdString();
    const QString first = program.output();
    EXPECT_EQ(mainThreadMarks(first), ownStart(QStringLiteral("key derived"))) << first.toStdString();
    EXPECT_TRUE(first.contains(QLatin1String("ms: worker thread: sentence database opened (key derived)")))
        << first.toStdString();
    EXPECT_TRUE(first.contains(QLatin1String("ms: helper thread: fontconfig read"))) << first.toStdString();

    // A later one finds it; a second start meanwhile hands over and ends.
    ASSERT_TRUE(program.start());
    ASSERT_FALSE(program.mainWindow(60000).isEmpty()) << program.output().toStdString();
    EXPECT_EQ(program.startSecond({}, 60000), 0) << program.secondOutput().toStdString();
    EXPECT_EQ(mainThreadMarks(program.secondOutput()),
              lines({QStringLiteral("main entered"), QStringLiteral("helper thread started"),
                     QStringLiteral("application object made"), QStringLiteral("handed over to the running program"),
                     QStringLiteral("helper thread joined")}))
        << program.secondOutput().toStdString();
    ASSERT_TRUE(painted(program)) << program.output().toStdString();
    ASSERT_TRUE(program.quit(60000)) << program.output().toStdString();
    EXPECT_EQ(mainThreadMarks(program.output()), ownStart(QStringLiteral("key from the cache")))
        << program.output().toStdString();
}

TEST_F(StartupMarksWalk, NothingWrittenUnlessAskedFor)
{
    x11::Program program(x);
    program.setEnvironmentValue(QStringLiteral("QT_LOGGING_RULES"), QString());
    ASSERT_TRUE(program.writePreferences());
    ASSERT_TRUE(program.start());
    ASSERT_FALSE(program.mainWindow(60000).isEmpty()) << program.output().toStdString();
    EXPECT_EQ(program.startSecond({}, 60000), 0) << program.secondOutput().toStdString();
    ASSERT_TRUE(program.quit(60000)) << program.output().toStdString();
    EXPECT_FALSE(program.output().contains(QLatin1String("quillmark.startup"))) << program.output().toStdString();
    EXPECT_FALSE(program.secondOutput().contains(QLatin1String("quillmark.startup")))
        << program.secondOutput().toStdString();
}

}  // namespace
