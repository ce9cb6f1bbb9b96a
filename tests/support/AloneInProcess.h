#pragma once
// Checks of what a process has loaded (a library opened at first use) hold
// only in a process where no earlier test loaded it: started directly, the
// test program runs every test in one process. Such a test runs itself again
// alone, in a process of its own, when it finds the library loaded already:
//
//     if (libraryLoaded() && !alone::inOwnProcess()) {
//         EXPECT_TRUE(alone::passesInOwnProcess());
//         return;
//     }

#include <QCoreApplication>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>
#include <utility>

namespace alone {

inline const char* const kMarker = "QM_TEST_ALONE";

// True in the process passesInOwnProcess() started.
inline bool inOwnProcess()
{
    return qEnvironmentVariableIsSet(kMarker);
}

// Runs the current test alone in a new process of this test program, with
// `environment` added to this one's (a desktop's scaling, a file to compare
// with); success when it passed there, otherwise what it printed.
inline ::testing::AssertionResult passesInOwnProcess(const QList<std::pair<QString, QString>>& environment = {})
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString filter = QStringLiteral("--gtest_filter=%1.%2")
                               .arg(QString::fromUtf8(info->test_suite_name()), QString::fromUtf8(info->name()));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kMarker), QStringLiteral("1"));
    for (const auto& [name, value] : environment)
        env.insert(name, value);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {filter});
    if (!child.waitForStarted(10000) || !child.waitForFinished(100000)) {
        child.kill();
        child.waitForFinished(3000);
        return ::testing::AssertionFailure() << "the test alone did not end";
    }
    const QByteArray output = child.readAll();
    if (child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0
        && output.contains("[  PASSED  ] 1 test."))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "alone in a process of its own:\n" << output.toStdString();
}

}  // namespace alone
