// The real program on a machine without SQLCipher: the library is hidden from
// the program by an empty file mounted over it, in a user and mount namespace
// of the program's own (unshare), so that only this start misses it.

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <dlfcn.h>

#include "SqliteLibrary.h"
#include "WalkTest.h"

namespace {

class MissingLibraryWalk : public WalkTest {};

QByteArray fileHash(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                       : QByteArray();
}

// The visible windows of the process other than the main window.
QStringList boxesOf(const x11::Session& x, qint64 pid)
{
    QStringList boxes;
    const QStringList ours = x.xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                        QStringLiteral("--all"), QStringLiteral("--pid"), QString::number(pid),
                                        QStringLiteral("--class"), QStringLiteral("^quillmark$")})
                                 .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& w : ours) {
        if (!x.title(w).startsWith(QLatin1String("Quillmark - ")) && x.geometry(w).width() > 1)
            boxes << w;
    }
    return boxes;
}

// The message box that shows next, brought to the front; empty when none does.
QString nextBox(const x11::Session& x, qint64 pid, const QString& previous = QString())
{
    QString box;
    x11::Session::waitFor(
        [&] {
            const QStringList boxes = boxesOf(x, pid);
            box = boxes.isEmpty() || boxes.first() == previous ? QString() : boxes.first();
            return !box.isEmpty();
        },
        20000);
    if (!box.isEmpty())
        x.activate(box);
    return box;
}

}  // namespace

// The start tells which library is missing, asks for no other database (it
// would fail the same way), ends, and leaves the database file as it was.
TEST_F(MissingLibraryWalk, WithoutSQLCipherTheLibraryIsToldAndTheProgramEnds)
{
    QProcess probe;
    probe.start(QStringLiteral("unshare"), {QStringLiteral("-rm"), QStringLiteral("true")});
    if (!probe.waitForFinished(10000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        GTEST_SKIP() << "no user namespaces here (unshare -rm)";

    // The file the dynamic linker finds under the program's library name.
    const SqliteLibrary& library = sqliteLibrary();
    ASSERT_TRUE(library.loaded()) << library.problem.toStdString();
    Dl_info info{};
    ASSERT_NE(::dladdr(reinterpret_cast<void*>(library.sqlite3_open_v2), &info), 0);
    const QString libraryFile = QFileInfo(QFile::decodeName(info.dli_fname)).canonicalFilePath();
    ASSERT_FALSE(libraryFile.isEmpty());

    x11::Program program(x);
    ASSERT_TRUE(program.writePreferences());
    const QString database = program.demoFolder() + QStringLiteral("/Rodazizizaroveverid2010.avo");
    const QByteArray before = fileHash(database);
    const QString empty = program.home() + QStringLiteral("/leer.so");
    {
        QFile f(empty);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    QProcess quillmark;
    // The teacher's folders as the program's own starts have them.
    QProcessEnvironment environment = x.environment();
    environment.insert(QStringLiteral("HOME"), program.home());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), program.home() + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), program.home());
    environment.insert(QStringLiteral("TMPDIR"), program.home());
    quillmark.setProcessEnvironment(environment);
    quillmark.setWorkingDirectory(program.demoFolder());
    quillmark.setProcessChannelMode(QProcess::MergedChannels);
    quillmark.start(QStringLiteral("unshare"),
                    {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"),
                     QStringLiteral("mount --bind \"$1\" \"$2\" && exec \"$3\""), QStringLiteral("sh"), empty,
                     libraryFile, QStringLiteral(QM_TEST_BINARY_DIR "/quillmark")});
    ASSERT_TRUE(quillmark.waitForStarted(5000));

    const QString told = nextBox(x, quillmark.processId());
    ASSERT_FALSE(told.isEmpty()) << quillmark.readAll().toStdString();
    EXPECT_TRUE(x.saveScreenshot(told, x11::shotPath(QStringLiteral("missing-sqlcipher-message"))));
    x.key(QStringLiteral("Return"));
    // Then the start's own message that there is no database, not the chooser.
    const QString notFound = nextBox(x, quillmark.processId(), told);
    ASSERT_FALSE(notFound.isEmpty()) << quillmark.readAll().toStdString();
    EXPECT_FALSE(x.title(notFound).startsWith(QStringLiteral("Datenbank auswählen"))) << "a chooser shows";
    x.key(QStringLiteral("Return"));

    ASSERT_TRUE(quillmark.waitForFinished(15000));
    EXPECT_EQ(quillmark.exitStatus(), QProcess::NormalExit) << quillmark.readAll().toStdString();
    EXPECT_EQ(fileHash(database), before);
}
