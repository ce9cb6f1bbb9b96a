// The program built with AddressSanitizer and UndefinedBehaviorSanitizer
// (the program of a build tree made with QM_SANITIZER=address): a start, a first
// name and a sentence chosen, two pupil windows, the focus moving between the
// windows, and Ctrl+Q with all of them open.
// Nothing may be reported: no error, no leak of our own memory. What lies
// inside Qt, fontconfig and the system's libraries is suppressed by
// tests/sanitizers/lsan.supp (by library, never by our own code).

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <gtest/gtest.h>

#include "WalkTest.h"

// This walk and the X11 probe it starts are built with the sanitizers as
// well: what Qt keeps to their end is no leak of the program under test,
// which is started with options of its own (sanitize() below).
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}

namespace {

const QString kPupilTitle = QStringLiteral("^Quillmark - Kopfnoten$");

class SanitizedProgramWalk : public WalkTest {
protected:
    void SetUp() override
    {
        qputenv("ASAN_OPTIONS", "detect_leaks=0");
        WalkTest::SetUp();
    }
    // The sanitizers' reports: one file per report and process in `folder`.
    static QString reports(const QString& folder)
    {
        QString all;
        for (const QFileInfo& file : QDir(folder).entryInfoList({QStringLiteral("sanitizer.*")}, QDir::Files)) {
            QFile f(file.filePath());
            if (f.open(QIODevice::ReadOnly))
                all += file.fileName() + QStringLiteral(":\n") + QString::fromLocal8Bit(f.readAll()) + "\n";
        }
        return all;
    }
    void sanitize(x11::Program& program)
    {
        const QString log = program.home() + QStringLiteral("/sanitizer");
        const QString suppressions = QStringLiteral(QM_TEST_SOURCE_DIR "/tests/sanitizers/lsan.supp");
        program.setEnvironmentValue(QStringLiteral("ASAN_OPTIONS"),
                                    // libxkbcommon-x11 hands strndup() a name that is not
                                    // terminated within the length it gives; strndup stops
                                    // there, the interceptor reads on.
                                    QStringLiteral("log_path=%1:detect_leaks=1:check_initialization_order=1:"
                                                   "intercept_strndup=0")
                                        .arg(log));
        program.setEnvironmentValue(QStringLiteral("LSAN_OPTIONS"),
                                    QStringLiteral("suppressions=%1:print_suppressions=0").arg(suppressions));
        program.setEnvironmentValue(QStringLiteral("UBSAN_OPTIONS"),
                                    QStringLiteral("log_path=%1:print_stacktrace=1").arg(log));
    }
};

TEST_F(SanitizedProgramWalk, StartPupilWindowsAndQuitReportNothing)
{
    x11::Program program(x, QStringLiteral(QM_TEST_BINARY_DIR), 0);
    sanitize(program);
    ASSERT_TRUE(program.writePreferences());
    // Sanitized, the program starts several times slower.
    ASSERT_TRUE(program.start());
    const QString main = program.mainWindow(90000);
    ASSERT_FALSE(main.isEmpty()) << program.output().toStdString();
    ASSERT_TRUE(x.activate(main));
    nameAndFirstSentence(main, QStringLiteral("Lena"));

    // Two pupil windows beside the main window.
    x.key(QStringLiteral("ctrl+n"));
    const QString first = x.waitForNewWindow(kPupilTitle, {}, 30000, program.pid());
    ASSERT_FALSE(first.isEmpty()) << program.output().toStdString();
    ASSERT_TRUE(x.activate(first));
    x.key(QStringLiteral("ctrl+n"));
    const QString second = x.waitForNewWindow(kPupilTitle, {first}, 30000, program.pid());
    ASSERT_FALSE(second.isEmpty()) << program.output().toStdString();
    ASSERT_TRUE(x.activate(second));
    // The focus moves between the windows and their fields before the end.
    ASSERT_TRUE(x.activate(first));
    x.key(QStringLiteral("Tab"));
    ASSERT_TRUE(x.activate(main));

    ASSERT_TRUE(program.quit(60000)) << program.output().toStdString();
    EXPECT_EQ(program.exitCode(), 0) << program.output().toStdString();
    EXPECT_EQ(reports(program.home()).toStdString(), "") << program.output().toStdString();
}

TEST_F(SanitizedProgramWalk, TheEndOfTheSessionWithAnUnsavedPupilReportsNothing)
{
    x11::Program program(x, QStringLiteral(QM_TEST_BINARY_DIR), 0);
    sanitize(program);
    program.setEnvironmentValue(QStringLiteral("XDG_DATA_HOME"), program.home() + QStringLiteral("/.local/share"));
    ASSERT_TRUE(program.writePreferences());
    ASSERT_TRUE(program.start());
    const QString main = program.mainWindow(90000);
    ASSERT_FALSE(main.isEmpty()) << program.output().toStdString();
    ASSERT_TRUE(x.activate(main));
    x.key(QStringLiteral("ctrl+n"));
    const QString pupil = x.waitForNewWindow(kPupilTitle, {}, 30000, program.pid());
    ASSERT_FALSE(pupil.isEmpty()) << program.output().toStdString();
    ASSERT_TRUE(x.activate(pupil));
    ASSERT_TRUE(typed(QStringLiteral("Lena")));
    x.waitForPainted(pupil);

    // SIGTERM: the windows are still open when the program takes them down.
    ASSERT_EQ(::kill(pid_t(program.pid()), SIGTERM), 0);
    ASSERT_TRUE(program.waitForExit(60000)) << program.output().toStdString();
    EXPECT_EQ(program.exitCode(), 0) << program.output().toStdString();
    EXPECT_EQ(reports(program.home()).toStdString(), "") << program.output().toStdString();
}

}  // namespace
