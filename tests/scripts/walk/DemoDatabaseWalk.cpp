// Where the real program finds its sentence database, walked as a teacher
// does: through ./run.sh in a clone, where every build makes the demo
// databases anew, and as a program installed with `cmake --install` and
// started from another folder.

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include "SentenceDbFixture.h"
#include "TempDir.h"
#include "WalkTest.h"

namespace {

const QString kGerman = QStringLiteral("Rodazizizaroveverid2010.avo");

bool writeFile(const QString& path, const QByteArray& text, bool executable = false)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return false;
    file.close();
    return !executable || file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

QByteArray fileHash(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

class DemoDatabaseWalk : public WalkTest {
protected:
    // The teacher's environment: a home of the walk's own.
    QProcessEnvironment teacher(const x11::Program& program) const
    {
        QProcessEnvironment env = x.environment();
        env.insert(QStringLiteral("HOME"), program.home());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), program.home() + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), program.home() + QStringLiteral("/.local/share"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), program.home());
        env.insert(QStringLiteral("TMPDIR"), program.home());
        return env;
    }

    // The main window's actions menu: "Liste änderbar", the first row.
    void editMode(const QString& main)
    {
        x.click(main, {657 + 20, 16 + 14 + mainMenuBar(main)});
        const QString menu = x.waitForMenu(main);
        ASSERT_FALSE(menu.isEmpty()) << "the actions menu did not open";
        x.key(QStringLiteral("Down"));
        x.key(QStringLiteral("Return"));
        x.waitForWindowGone(menu);
    }
    // The first sentence row edited: F2 opens its editor (pressed again
    // when no editor showed), `text` typed in place of the sentence, Return
    // stores it. `shown` is the sentence the editor held.
    void editFirstRow(const QString& main, const QString& text, QString* shown = nullptr)
    {
        x.click(main, firstSentenceRow(main));
        x.waitForPainted(main);
        bool opened = false;
        for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
            const QImage closed = x.grab(main);
            x.key(QStringLiteral("F2"));
            opened = x.waitForPainted(main, closed, 200, 5000);
        }
        ASSERT_TRUE(opened) << "no editor opened on the row";
        if (shown)
            *shown = x.fieldText();
        ASSERT_TRUE(typed(text));
        x.key(QStringLiteral("Return"));
    }
    // ./run.sh of the clone at `root`, started from `folder`, up to its main
    // window.
    void startRunSh(QProcess& run, const QProcessEnvironment& env, const QString& folder, const QString& root,
                    QString& main)
    {
        run.setProcessEnvironment(env);
        run.setWorkingDirectory(folder);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(QStringLiteral("sh"), {root + "/run.sh"});
        ASSERT_TRUE(run.waitForStarted(5000));
        main = x.waitForWindow(QStringLiteral("Satzbausteine"), 60000, run.processId());
        ASSERT_FALSE(main.isEmpty()) << run.readAll().toStdString();
    }

    void quit(QProcess& process, const QString& main)
    {
        ASSERT_TRUE(x.activate(main));
        x.key(QStringLiteral("ctrl+q"));
        ASSERT_TRUE(process.waitForFinished(20000)) << process.readAll().toStdString();
        EXPECT_EQ(process.exitCode(), 0);
    }
};

TEST_F(DemoDatabaseWalk, ASentenceEditedThroughRunShSurvivesTheNextBuildOfTheDemoDatabase)
{
    // A clone: run.sh, its helper script and the demo sources; the program
    // built into its build/ (a copy of this build's), with stand-ins for
    // CMake, which builds the demo database anew at every build as a changed
    // source or a relinked builder makes it, and for dpkg-query.
    TempDir clone;
    x11::Program program(x);
    const QString root = clone.file(QStringLiteral("quillmark"));
    const QString bin = clone.file(QStringLiteral("bin"));
    for (const QString& folder : {root + "/scripts", root + "/build", root + "/data/de", bin})
        ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString& file : {QStringLiteral("run.sh"), QStringLiteral("scripts/deps.sh")})
        ASSERT_TRUE(QFile::copy(QStringLiteral(QM_TEST_SOURCE_DIR "/") + file, root + "/" + file));
    for (const QString& file : QDir(QStringLiteral(QM_TEST_SOURCE_DIR "/data/de")).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(QStringLiteral(QM_TEST_SOURCE_DIR "/data/de/") + file, root + "/data/de/" + file));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QM_TEST_BINARY_DIR "/quillmark"), root + "/build/quillmark"));
    ASSERT_TRUE(QFile(root + "/build/quillmark").setPermissions(QFile(root + "/build/quillmark").permissions() |
                                                                QFileDevice::ExeOwner));
    // A build by its preset runs in the clone, whose build/ it builds.
    ASSERT_TRUE(writeFile(bin + "/cmake",
                          "#!/bin/sh\n"
                          "if [ \"$1\" = --build ]; then\n"
                          "  case $2 in --preset) tree=\"$PWD/build\" ;; *) tree=$2 ;; esac\n"
                          "  exec \"" QM_BUILD_DEMO_DB "\" \"$tree/../data/de\" \"$tree/demo/Rodazizizaroveverid2010.avo\"\n"
                          "fi\n",
                          true));
    ASSERT_TRUE(writeFile(bin + "/dpkg-query", "#!/bin/sh\nprintf 'install ok installed'\n", true));
    QProcessEnvironment env = teacher(program);
    env.insert(QStringLiteral("PATH"), bin + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
    // Preferences of this version with the bare name of the German database.
    ASSERT_TRUE(program.writePreferences());
    const QString built = root + "/build/demo/" + kGerman;
    const QString copy = program.dataFolder() + "/" + kGerman;
    const QString edited = QStringLiteral("Probe der Lehrerin: _ arbeitet sorgfaeltig.");

    // First ./run.sh: the teacher rewords the first sentence of the list.
    {
        QProcess run;
        QString main;
        ASSERT_NO_FATAL_FAILURE(startRunSh(run, env, program.home(), root, main));
        ASSERT_TRUE(x.activate(main));
        x.waitForPainted(main);
        editMode(main);
        ASSERT_NO_FATAL_FAILURE(editFirstRow(main, edited));
        EXPECT_TRUE(x11::Session::waitFor([&] { return recordsHolding(copy, edited) == 1; }, 10000))
            << run.readAll().toStdString();
        x.saveScreenshot(main, x11::shotPath(QStringLiteral("run-sh-sentence-edited")));
        quit(run, main);
    }
    EXPECT_EQ(recordsHolding(built, edited), 0) << "the build's own file was edited";
    EXPECT_EQ(program.preferences().value(QStringLiteral("SentencesDBName")), copy);

    // The demo sources change (as a pull brings), and ./run.sh again: the
    // build makes its demo database anew, the teacher's sentence stays.
    const QByteArray builtBefore = fileHash(built);
    QFile sentences(root + "/data/de/saetze.txt");
    ASSERT_TRUE(sentences.open(QIODevice::ReadOnly));
    const QString source = QString::fromUtf8(sentences.readAll());
    sentences.close();
    ASSERT_TRUE(source.contains(QStringLiteral("fleißig")));
    ASSERT_TRUE(writeFile(sentences.fileName(), QString(source).replace(QStringLiteral("fleißig"), QStringLiteral("emsig")).toUtf8()));
    {
        QProcess run;
        QString main;
        ASSERT_NO_FATAL_FAILURE(startRunSh(run, env, program.home(), root, main));
        EXPECT_NE(fileHash(built), builtBefore) << "the demo database was not built anew";
        ASSERT_TRUE(x.activate(main));
        x.waitForPainted(main);
        // The row shows the reworded sentence; edited again, it is stored.
        editMode(main);
        QString shown;
        ASSERT_NO_FATAL_FAILURE(editFirstRow(main, edited + QStringLiteral(" Zwei"), &shown));
        EXPECT_EQ(shown, edited);
        EXPECT_TRUE(x11::Session::waitFor([&] { return recordsHolding(copy, edited + " Zwei") == 1; }, 10000))
            << run.readAll().toStdString();
        x.saveScreenshot(main, x11::shotPath(QStringLiteral("run-sh-sentence-kept")));
        quit(run, main);
    }
    EXPECT_EQ(recordsHolding(built, edited), 0);
}

TEST_F(DemoDatabaseWalk, TheInstalledProgramStartedElsewhereOpensTheGermanDemoDatabase)
{
    TempDir scratch;
    const QString prefix = scratch.file(QStringLiteral("prefix"));
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral("cmake"), {QStringLiteral("--install"), QStringLiteral(QM_TEST_BINARY_DIR),
                                            QStringLiteral("--prefix"), prefix});
    ASSERT_TRUE(install.waitForFinished(120000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAll().toStdString();
    const QString installed = prefix + "/share/quillmark/" + kGerman;
    const QByteArray before = fileHash(installed);
    ASSERT_FALSE(before.isEmpty()) << "the demo database was not installed";

    // The first start, in the teacher's home (no database there).
    x11::Program program(x, prefix + "/bin", 0);
    ASSERT_TRUE(program.start({}, program.home()));
    const QString chooser = x.waitForWindow(QStringLiteral("^Willkommen"), 20000, program.pid());
    ASSERT_FALSE(chooser.isEmpty()) << program.output().toStdString();
    ASSERT_TRUE(x.activate(chooser));
    x.key(QStringLiteral("Return"));  // "Deutschland", "Weiter"
    // Straight into the main window: no question for the database.
    const QString main = program.mainWindow(30000);
    ASSERT_FALSE(main.isEmpty()) << program.output().toStdString();
    EXPECT_TRUE(x.windows(QStringLiteral("^Datenbank"), program.pid()).isEmpty());
    x.saveScreenshot(main, x11::shotPath(QStringLiteral("installed-first-start")));
    ASSERT_TRUE(program.quit()) << program.output().toStdString();
    EXPECT_EQ(program.preferences().value(QStringLiteral("SentencesDBName")), program.dataFolder() + "/" + kGerman);
    EXPECT_TRUE(QFile::exists(program.dataFolder() + "/" + kGerman));
    EXPECT_EQ(fileHash(installed), before);

    // The next start, from yet another folder, opens it again at once.
    ASSERT_TRUE(program.start({}, QDir::rootPath()));
    EXPECT_FALSE(program.mainWindow(30000).isEmpty()) << program.output().toStdString();
    EXPECT_TRUE(x.windows(QStringLiteral("^(Willkommen|Datenbank)"), program.pid()).isEmpty());
    ASSERT_TRUE(program.quit()) << program.output().toStdString();
}

}  // namespace
