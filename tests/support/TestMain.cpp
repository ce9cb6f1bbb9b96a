// Entry point of every test program: a headless QApplication in a temporary
// HOME, so that no test can read or write the real preferences. The HOME is
// a folder of the build tree (QM_TEST_HOMES) and is Qt's temporary folder
// too: what a test killed at its time limit leaves (its HOME, the folders
// of the programs a walk starts) stays in the build tree, never in /tmp.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "TestHomes.h"

#include <cstdio>
#include <cstring>
#include <optional>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A death test's child (the program started again to run the statement
    // that must stop it) dies without cleaning up: it keeps the HOME of the
    // test that started it, which that test removes.
    bool deathTestChild = false;
    for (int i = 1; i < argc; ++i)
        deathTestChild = deathTestChild || std::strncmp(argv[i], "--gtest_internal_run_death_test", 31) == 0;
    std::optional<QTemporaryDir> home;
    if (!deathTestChild) {
        const QString homes = testhomes::folder();
        if (!homes.isEmpty()) {
            QDir().mkpath(homes);
            // Short names: sockets are made in here, and their paths are short.
            home.emplace(homes + QStringLiteral("/XXXXXX"));
        } else {
            home.emplace();
        }
        if (!home->isValid()) {
            std::fprintf(stderr, "No test home: %s\n", qPrintable(home->errorString()));
            return 1;
        }
        // Others may pass through, as through /tmp: the tests that drop root
        // (to "nobody") and the CUPS backend reach folders made in here.
        QFile::setPermissions(home->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                                QFileDevice::ExeGroup | QFileDevice::ExeOther);
        qputenv("HOME", home->path().toUtf8());
        qputenv("TMPDIR", home->path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (home->path() + "/.config").toUtf8());
        qputenv("XDG_DATA_HOME", (home->path() + "/.local/share").toUtf8());
    }
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
