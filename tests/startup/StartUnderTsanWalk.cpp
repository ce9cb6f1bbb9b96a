// The program built with ThreadSanitizer, as a teacher starts it: the main
// window shows, a second start hands over to it and ends, Ctrl+Q quits.
// Neither process may report a data race or any other fault of its threads.
// What lies inside Qt, fontconfig and D-Bus, and is theirs alone, is
// suppressed (tests/sanitizers/tsan.supp).

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "WalkTest.h"

namespace {

class StartUnderTsanWalk : public WalkTest {};

// The reports ThreadSanitizer wrote into files `prefix`.<pid>.
QString reportsIn(const QString& folder, const QString& prefix)
{
    QString all;
    for (const QString& name : QDir(folder).entryList({prefix + QStringLiteral(".*")}, QDir::Files)) {
        QFile f(folder + QLatin1Char('/') + name);
        if (f.open(QIODevice::ReadOnly))
            all += QString::fromLocal8Bit(f.readAll());
    }
    return all;
}

TEST_F(StartUnderTsanWalk, StartHandOverAndQuitReportNothing)
{
    x11::Program program(x, QStringLiteral(QM_TEST_BINARY_DIR), 0);
    const QString reports = program.home() + QStringLiteral("/tsan");
    program.setEnvironmentValue(QStringLiteral("TSAN_OPTIONS"),
                                QStringLiteral("suppressions=" QM_TSAN_SUPPRESSIONS
                                               ":log_path=%1:second_deadlock_stack=1:history_size=4")
                                    .arg(reports));
    ASSERT_TRUE(program.writePreferences());
    ASSERT_TRUE(program.start());
    // Slower under ThreadSanitizer than a plain build.
    ASSERT_FALSE(program.mainWindow(90000).isEmpty()) << program.output().toStdString();

    EXPECT_EQ(program.startSecond({}, 90000), 0) << program.secondOutput().toStdString();
    EXPECT_EQ(program.secondOutput().trimmed(),
              QStringLiteral("Quillmark läuft auf dieser Anzeige schon; sein Fenster wird gezeigt."));
    ASSERT_TRUE(program.running());

    ASSERT_TRUE(program.quit(90000)) << program.output().toStdString();
    EXPECT_EQ(program.exitCode(), 0) << program.output().toStdString();
    const QString reported = reportsIn(program.home(), QStringLiteral("tsan"));
    EXPECT_TRUE(reported.isEmpty()) << reported.toStdString();
}

}  // namespace
