// The README's run command builds the program, never a test: run.sh is run
// with stand-ins for CMake and the program, and the builds it asks CMake for
// (by their presets in CMakePresets.json) are looked up in this build's own
// plan (ninja -t commands lists every step a target needs, whether or not it
// is built already).

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include "TempDir.h"

namespace {

bool writeFile(const QString& path, const QByteArray& text, bool executable = false)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return false;
    file.close();
    if (executable)
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    return true;
}

bool copyFile(const QString& from, const QString& to)
{
    QFile source(from);
    return source.open(QIODevice::ReadOnly) && writeFile(to, source.readAll(), true);
}

// The preset of kind `kind` ("configurePresets", "buildPresets") named
// `name` in the project's CMakePresets.json; empty when there is none.
QJsonObject preset(const QString& kind, const QString& name)
{
    QFile file(QStringLiteral(QM_TEST_SOURCE_DIR "/CMakePresets.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QJsonValue& p : QJsonDocument::fromJson(file.readAll()).object().value(kind).toArray())
        if (p.toObject().value(QStringLiteral("name")).toString() == name)
            return p.toObject();
    return {};
}

// The value of a cache variable the configure preset `name` sets, itself or
// through the presets it inherits.
QString presetCacheValue(const QString& name, const QString& variable)
{
    const QJsonObject p = preset(QStringLiteral("configurePresets"), name);
    if (p.isEmpty())
        return QString();
    const QJsonValue value = p.value(QStringLiteral("cacheVariables")).toObject().value(variable);
    if (!value.isUndefined())
        return value.toString();
    const QJsonValue inherits = p.value(QStringLiteral("inherits"));
    for (const QJsonValue& parent : inherits.isArray() ? inherits.toArray() : QJsonArray{inherits})
        if (const QString v = presetCacheValue(parent.toString(), variable); !v.isNull())
            return v;
    return QString();
}

// The configure preset of each `cmake --preset` call in the log.
QStringList configuresAskedFor(const QString& log)
{
    QStringList presets;
    for (const QString& line : log.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const qsizetype at = words.indexOf(QStringLiteral("--preset"));
        if (!words.contains(QStringLiteral("--build")) && at >= 0 && at + 1 < words.size())
            presets << words.at(at + 1);
    }
    return presets;
}

// The targets of each `cmake --build` call in the log, named with --target
// or by its build preset ("" for the default, which builds everything).
QStringList buildsAskedFor(const QString& log)
{
    QStringList builds;
    for (const QString& line : log.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (!words.contains(QStringLiteral("--build")))
            continue;
        QStringList targets;
        for (qsizetype i = words.indexOf(QStringLiteral("--target")) + 1; i > 0 && i < words.size(); ++i) {
            if (words.at(i).startsWith(QLatin1Char('-')))
                break;
            targets << words.at(i);
        }
        if (const qsizetype at = words.indexOf(QStringLiteral("--preset")); targets.isEmpty() && at >= 0) {
            const QJsonObject build = preset(QStringLiteral("buildPresets"), words.value(at + 1));
            EXPECT_FALSE(build.isEmpty()) << "no build preset " << words.value(at + 1).toStdString();
            for (const QJsonValue& target : build.value(QStringLiteral("targets")).toArray())
                targets << target.toString();
        }
        builds << targets.join(QLatin1Char(' '));
    }
    return builds;
}

TEST(RunCommand, BuildsTheProgramItsHelpersAndTheDemoDatabasesButNoTestAndShowsItsWork)
{
    TempDir dir;
    const QString root = dir.file(QStringLiteral("clone"));
    const QString bin = dir.file(QStringLiteral("bin"));
    const QString log = dir.file(QStringLiteral("cmake.log"));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/scripts")));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/build/demo")));
    ASSERT_TRUE(QDir().mkpath(bin));
    ASSERT_TRUE(copyFile(QStringLiteral(QM_TEST_SOURCE_DIR "/run.sh"), root + QStringLiteral("/run.sh")));
    ASSERT_TRUE(copyFile(QStringLiteral(QM_TEST_SOURCE_DIR "/scripts/deps.sh"), root + QStringLiteral("/scripts/deps.sh")));
    // CMake notes its arguments and talks as it does while configuring.
    ASSERT_TRUE(writeFile(bin + QStringLiteral("/cmake"),
                          "#!/bin/sh\nprintf '%s\\n' \"$*\" >> \"$QM_CMAKE_LOG\"\n"
                          "case \"$1\" in -S|--preset) echo '-- Configuring done';; esac\n",
                          true));
    ASSERT_TRUE(writeFile(bin + QStringLiteral("/dpkg-query"), "#!/bin/sh\nprintf 'install ok installed'\n", true));
    ASSERT_TRUE(writeFile(root + QStringLiteral("/build/quillmark"), "#!/bin/sh\necho 'the program started'\n", true));

    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PATH"), bin + QLatin1Char(':') + environment.value(QStringLiteral("PATH")));
    environment.insert(QStringLiteral("QM_CMAKE_LOG"), log);
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QStringLiteral("sh"), {root + QStringLiteral("/run.sh")});
    ASSERT_TRUE(run.waitForFinished(30000));
    const QString output = QString::fromUtf8(run.readAll());
    ASSERT_EQ(run.exitCode(), 0) << output.toStdString();
    // The teacher sees CMake at work, then the program.
    EXPECT_TRUE(output.contains(QStringLiteral("-- Configuring done"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("the program started"))) << output.toStdString();

    QFile logFile(log);
    ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
    const QStringList builds = buildsAskedFor(QString::fromUtf8(logFile.readAll()));
    ASSERT_FALSE(builds.isEmpty());

    // Every step of those builds, as this build folder would take them.
    QStringList steps;
    for (const QString& targets : builds) {
        QProcess ninja;
        ninja.start(QStringLiteral("ninja"), QStringList{QStringLiteral("-C"), QStringLiteral(QM_TEST_BINARY_DIR),
                                                         QStringLiteral("-t"), QStringLiteral("commands")}
                                                 + targets.split(QLatin1Char(' '), Qt::SkipEmptyParts));
        ASSERT_TRUE(ninja.waitForFinished(30000));
        ASSERT_EQ(ninja.exitCode(), 0) << targets.toStdString() << ": " << ninja.readAllStandardError().toStdString();
        steps += QString::fromUtf8(ninja.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    const auto makes = [&steps](const QString& pattern) {
        const QRegularExpression re(pattern);
        QStringList found;
        for (const QString& step : steps)
            if (re.match(step).hasMatch())
                found << step.left(200);
        return found;
    };
    EXPECT_FALSE(makes(QStringLiteral("\\s-o\\s+quillmark(\\s|$)")).isEmpty()) << "the program is not built";
    EXPECT_FALSE(makes(QStringLiteral("\\s-o\\s+\\S*quillmark-x11(\\s|$)")).isEmpty()) << "the X11 helper is not built";
    EXPECT_FALSE(makes(QStringLiteral("build_demo_db")).isEmpty()) << "the demo databases are not built";
    // Nothing of the tests or the benchmarks: no object, no program.
    const QStringList testSteps = makes(QStringLiteral("\\s-o\\s+(tests|bench)/"));
    EXPECT_TRUE(testSteps.isEmpty()) << testSteps.size() << " steps, e.g. " << testSteps.value(0).toStdString();
}

}  // namespace

namespace {

TEST(RunCommand, HandsTheProgramDocumentsNamedRelativeToTheFolderItWasCalledFrom)
{
    TempDir dir;
    const QString root = dir.file(QStringLiteral("clone"));
    const QString bin = dir.file(QStringLiteral("bin"));
    const QString teacher = dir.file(QStringLiteral("Zeugnisse"));
    for (const QString& folder : {root + QStringLiteral("/scripts"), root + QStringLiteral("/build/demo"), bin, teacher})
        ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(copyFile(QStringLiteral(QM_TEST_SOURCE_DIR "/run.sh"), root + QStringLiteral("/run.sh")));
    ASSERT_TRUE(copyFile(QStringLiteral(QM_TEST_SOURCE_DIR "/scripts/deps.sh"), root + QStringLiteral("/scripts/deps.sh")));
    ASSERT_TRUE(writeFile(bin + QStringLiteral("/cmake"), "#!/bin/sh\n", true));
    ASSERT_TRUE(writeFile(bin + QStringLiteral("/dpkg-query"), "#!/bin/sh\nprintf 'install ok installed'\n", true));
    // The program says, for each argument, what it is given and whether a
    // file of that name is there from where it runs.
    ASSERT_TRUE(writeFile(root + QStringLiteral("/build/quillmark"),
                          "#!/bin/sh\nfor a in \"$@\"; do if [ -f \"$a\" ]; then echo \"file $a\"; "
                          "else echo \"word $a\"; fi; done\n",
                          true));
    ASSERT_TRUE(writeFile(teacher + QStringLiteral("/Anna Muster.qmkopfnoten"), "<QuillmarkKopfnoten/>"));
    ASSERT_TRUE(QDir().mkpath(teacher + QStringLiteral("/Klasse 3")));
    ASSERT_TRUE(writeFile(teacher + QStringLiteral("/Klasse 3/Ben.qmkopfnoten"), "<QuillmarkKopfnoten/>"));

    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PATH"), bin + QLatin1Char(':') + environment.value(QStringLiteral("PATH")));
    run.setProcessEnvironment(environment);
    run.setWorkingDirectory(teacher);
    run.start(QStringLiteral("sh"), {QStringLiteral("../clone/run.sh"), QStringLiteral("Anna Muster.qmkopfnoten"),
                                     QStringLiteral("Klasse 3/Ben.qmkopfnoten"), QStringLiteral("-platform"),
                                     QStringLiteral("xcb"), teacher + QStringLiteral("/Anna Muster.qmkopfnoten")});
    ASSERT_TRUE(run.waitForFinished(30000));
    ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    QStringList told;
    for (const QString& line : QString::fromUtf8(run.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("file ")) || line.startsWith(QStringLiteral("word ")))
            told << line;
    EXPECT_EQ(told, QStringList({QStringLiteral("file ") + teacher + QStringLiteral("/Anna Muster.qmkopfnoten"),
                                 QStringLiteral("file ") + teacher + QStringLiteral("/Klasse 3/Ben.qmkopfnoten"),
                                 QStringLiteral("word -platform"), QStringLiteral("word xcb"),
                                 QStringLiteral("file ") + teacher + QStringLiteral("/Anna Muster.qmkopfnoten")}));
}

}  // namespace

namespace {

// What apt-get was asked to install (the words after "install" that are no
// option), from the stand-in's log of its calls.
QStringList installsAskedFor(const QString& log)
{
    QStringList packages;
    for (const QString& line : log.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const qsizetype install = words.indexOf(QStringLiteral("install"));
        for (qsizetype i = install + 1; install >= 0 && i < words.size(); ++i)
            if (!words.at(i).startsWith(QLatin1Char('-')))
                packages << words.at(i);
    }
    return packages;
}

// A clone with run.sh and its helper script on a machine where dpkg knows no
// package: apt-get, CMake and the program are stand-ins that note their calls.
class FreshMachine : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/scripts")));
        ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/build/demo")));
        ASSERT_TRUE(QDir().mkpath(bin));
        ASSERT_TRUE(copyFile(QStringLiteral(QM_TEST_SOURCE_DIR "/run.sh"), root + QStringLiteral("/run.sh")));
        ASSERT_TRUE(copyFile(QStringLiteral(QM_TEST_SOURCE_DIR "/scripts/deps.sh"),
                             root + QStringLiteral("/scripts/deps.sh")));
        ASSERT_TRUE(writeFile(bin + QStringLiteral("/dpkg-query"),
                              "#!/bin/sh\necho \"dpkg-query: no packages found matching $4\" >&2\nexit 1\n", true));
        ASSERT_TRUE(writeFile(bin + QStringLiteral("/apt-get"), "#!/bin/sh\nprintf '%s\\n' \"$*\" >> \"$QM_APT_LOG\"\n",
                              true));
        ASSERT_TRUE(writeFile(bin + QStringLiteral("/id"), "#!/bin/sh\necho 0\n", true));
        ASSERT_TRUE(writeFile(bin + QStringLiteral("/cmake"), "#!/bin/sh\nprintf '%s\\n' \"$*\" >> \"$QM_CMAKE_LOG\"\n",
                              true));
        ASSERT_TRUE(writeFile(root + QStringLiteral("/build/quillmark"), "#!/bin/sh\necho 'the program started'\n", true));
    }

    // Runs `sh -c script` in the clone; its output.
    QString run(const QString& script)
    {
        QProcess shell;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PATH"), bin + QLatin1Char(':') + environment.value(QStringLiteral("PATH")));
        environment.insert(QStringLiteral("QM_APT_LOG"), aptLog);
        environment.insert(QStringLiteral("QM_CMAKE_LOG"), cmakeLog);
        shell.setProcessEnvironment(environment);
        shell.setProcessChannelMode(QProcess::MergedChannels);
        shell.setWorkingDirectory(root);
        shell.start(QStringLiteral("sh"), {QStringLiteral("-c"), script});
        if (!shell.waitForFinished(30000))
            return QStringLiteral("(did not end)");
        const QString output = QString::fromUtf8(shell.readAll());
        EXPECT_EQ(shell.exitCode(), 0) << output.toStdString();
        return output;
    }

    static QString read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    TempDir dir;
    const QString root = dir.file(QStringLiteral("clone"));
    const QString bin = dir.file(QStringLiteral("bin"));
    const QString aptLog = dir.file(QStringLiteral("apt.log"));
    const QString cmakeLog = dir.file(QStringLiteral("cmake.log"));
};

// What the program needs to build and to run (its X11 platform plugin, Qt's
// German texts, its fonts, SQLCipher, libcups, xcb with XTEST for the X11
// helper), and what only the tests need (their X server and tools, the test
// libraries, the CUPS scheduler and PDF printer, the PDF and desktop-file
// tools).
const QStringList kProgramPackages = {
    QStringLiteral("cmake"),           QStringLiteral("ninja-build"),      QStringLiteral("qt6-base-dev"),
    QStringLiteral("qt6-qpa-plugins"), QStringLiteral("qt6-translations-l10n"), QStringLiteral("fonts-dejavu-core"),
    QStringLiteral("libsqlcipher-dev"), QStringLiteral("libssl-dev"),      QStringLiteral("libcups2-dev"),
    QStringLiteral("libxcb-xtest0-dev")};
const QStringList kTestPackages = {
    QStringLiteral("libgtest-dev"),    QStringLiteral("libgmock-dev"),     QStringLiteral("libbenchmark-dev"),
    QStringLiteral("xvfb"),            QStringLiteral("openbox"),          QStringLiteral("xdotool"),
    QStringLiteral("x11-utils"),       QStringLiteral("x11-apps"),         QStringLiteral("x11-xkb-utils"),
    QStringLiteral("poppler-utils"),   QStringLiteral("cups"),             QStringLiteral("printer-driver-cups-pdf"),
    QStringLiteral("desktop-file-utils")};

TEST_F(FreshMachine, RunShAsksAptOnlyForTheProgramsPackagesAndConfiguresWithoutTheTests)
{
    const QString output = run(QStringLiteral("sh ./run.sh"));
    EXPECT_TRUE(output.contains(QStringLiteral("the program started"))) << output.toStdString();

    const QStringList asked = installsAskedFor(read(aptLog));
    for (const QString& package : kProgramPackages)
        EXPECT_TRUE(asked.contains(package)) << package.toStdString() << " is not installed";
    for (const QString& package : kTestPackages)
        EXPECT_FALSE(asked.contains(package)) << package.toStdString() << " (a test tool) is installed";

    // The configuration leaves the tests out.
    const QStringList configures = configuresAskedFor(read(cmakeLog));
    ASSERT_EQ(configures.size(), 1) << read(cmakeLog).toStdString();
    EXPECT_EQ(presetCacheValue(configures.first(), QStringLiteral("QM_BUILD_TESTS")), QStringLiteral("OFF"))
        << configures.first().toStdString();
}

// run.sh after test.sh: the tree test.sh configured with the tests is built
// as it is, by the program's targets. Configured for the program alone, it
// would lose the tests' targets, and the next test.sh would configure it
// back and build again.
TEST_F(FreshMachine, RunShBuildsATreeConfiguredWithTheTestsAsItIs)
{
    ASSERT_TRUE(writeFile(root + QStringLiteral("/build/CMakeCache.txt"), "QM_BUILD_TESTS:BOOL=ON\n"));
    const QString output = run(QStringLiteral("sh ./run.sh"));
    EXPECT_TRUE(output.contains(QStringLiteral("the program started"))) << output.toStdString();
    const QString log = read(cmakeLog);
    EXPECT_TRUE(configuresAskedFor(log).isEmpty()) << log.toStdString();
    EXPECT_EQ(buildsAskedFor(log), QStringList{QStringLiteral("quillmark quillmark-x11 demo_databases")})
        << log.toStdString();
}

TEST_F(FreshMachine, TestShAsksAptForTheProgramsPackagesAndTheTests)
{
    run(QStringLiteral(". ./scripts/deps.sh && QM_ROOT=\"$PWD\" && qm_install_test_deps && qm_configure default"));
    const QStringList asked = installsAskedFor(read(aptLog));
    for (const QString& package : kProgramPackages + kTestPackages)
        EXPECT_TRUE(asked.contains(package)) << package.toStdString() << " is not installed";
    const QStringList configures = configuresAskedFor(read(cmakeLog));
    ASSERT_EQ(configures.size(), 1) << read(cmakeLog).toStdString();
    EXPECT_EQ(presetCacheValue(configures.first(), QStringLiteral("QM_BUILD_TESTS")), QStringLiteral("ON"))
        << configures.first().toStdString();
}

}  // namespace
