// The files a start is given: a file named like one of Qt's options is kept
// from Qt and opened, "--" ends the options, and a "file:" address of this
// computer stands for its local file.
#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QUrl>
#include <gtest/gtest.h>

#include "LaunchArguments.h"
#include "TempDir.h"

namespace {

TEST(LaunchArguments, FilesNamedLikeQtOptionsAndFileAddressesAreOpened)
{
    const TempDir dir;
    for (const char* name : {"-reverse", "Anna Muster.qmkopfnoten"}) {
        QFile f(dir.file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    struct Case {
        const char* what;
        QList<QByteArray> arguments;  // after the program's name
        QStringList forQt;            // what Qt is given after the program's name
        QStringList leftByQt;         // what Qt leaves of those (it takes its options)
        QStringList files;
    };
    const QString anna = dir.file("Anna Muster.qmkopfnoten");
    const Case cases[] = {
        {"a file named like an option", {"-reverse"}, {}, {}, {dir.file("-reverse")}},
        {"an option that is no file stays Qt's", {"-style", "fusion", "-reverse"}, {"-style", "fusion"}, {},
         {dir.file("-reverse")}},
        {"a file address with an escaped blank",
         {QUrl::fromLocalFile(anna).toEncoded()},
         {QString::fromUtf8(QUrl::fromLocalFile(anna).toEncoded())},
         {QString::fromUtf8(QUrl::fromLocalFile(anna).toEncoded())},
         {anna}},
        {"files keep their order around one kept from Qt",
         {"Anna Muster.qmkopfnoten", "-reverse", "fehlt.qmk"},
         {"Anna Muster.qmkopfnoten", "fehlt.qmk"},
         {"Anna Muster.qmkopfnoten", "fehlt.qmk"},
         {anna, dir.file("-reverse"), dir.file("fehlt.qmk")}},
        {"after -- every argument is a file, named like an option or not",
         {"-style", "fusion", "--", "-style", "Anna Muster.qmkopfnoten", "-x"},
         {"-style", "fusion", "Anna Muster.qmkopfnoten"},
         {"Anna Muster.qmkopfnoten"},
         {dir.file("-style"), anna, dir.file("-x")}},
        {"a lone -- is no file", {"--"}, {}, {}, {}},
        {"a second -- is a file", {"--", "--"}, {}, {}, {dir.file("--")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QList<QByteArray> raw{"quillmark"};
        raw += c.arguments;
        std::vector<char*> argv;
        for (QByteArray& a : raw)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        LaunchArguments launch(int(raw.size()), argv.data(), dir.path());
        QStringList forQt;
        for (int i = 1; i < launch.qtArgc(); ++i)
            forQt << QString::fromLocal8Bit(launch.qtArgv()[i]);
        EXPECT_EQ(forQt, c.forQt);
        EXPECT_EQ(QString::fromLocal8Bit(launch.qtArgv()[0]), "quillmark");
        EXPECT_EQ(launch.qtArgv()[launch.qtArgc()], nullptr);
        EXPECT_EQ(launch.files(c.leftByQt), c.files);
    }
}

// Addresses as desktops give them: no host, or a name of this computer. An
// address of another computer, or one without a whole path, stays as it was
// given (no local path) and is refused, saying why.
TEST(LaunchArguments, AFileAddressOfThisComputerIsItsLocalPath)
{
    struct Case {
        QString argument;
        QString path;
        QString refusal;
    };
    const QString here = QSysInfo::machineHostName();
    const Case cases[] = {
        {"file:///home/lehrer/Zeugnisse/M%C3%BCller%2C%20Anna.qmkopfnoten",
         "/home/lehrer/Zeugnisse/Müller, Anna.qmkopfnoten", ""},
        {"FILE:///tmp/a.qmk", "/tmp/a.qmk", ""},
        {"file:/tmp/b.qmk", "/tmp/b.qmk", ""},
        {"file://localhost/tmp/a.qmk", "/tmp/a.qmk", ""},
        {"file://LocalHost/tmp/a.qmk", "/tmp/a.qmk", ""},
        {"file://127.0.0.1/tmp/a.qmk", "/tmp/a.qmk", ""},
        {"file://" + here + "/tmp/a.qmk", "/tmp/a.qmk", ""},
        {"/tmp/c.qmk", "/tmp/c.qmk", ""},
        {"d.qmk", "/arbeit/d.qmk", ""},
        {"file.qmk", "/arbeit/file.qmk", ""},
        {"file://schulserver/home/M%C3%BCller.qmkopfnoten", "file://schulserver/home/M%C3%BCller.qmkopfnoten",
         "„file://schulserver/home/Müller.qmkopfnoten“ ist eine Datei auf einem anderen Computer („schulserver“). "
         "Quillmark öffnet nur Dateien dieses Computers; kopieren Sie die Datei bitte zuerst hierher."},
        {"file:rel.qmkopfnoten", "file:rel.qmkopfnoten",
         "„file:rel.qmkopfnoten“ nennt keine Datei mit ihrem ganzen Pfad; Quillmark kann sie nicht öffnen."},
        {"file:", "file:", "„file:“ nennt keine Datei mit ihrem ganzen Pfad; Quillmark kann sie nicht öffnen."},
    };
    ASSERT_FALSE(here.isEmpty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument.toStdString());
        const QString path = LaunchArguments::pathOf(c.argument, "/arbeit");
        EXPECT_EQ(path.toStdString(), c.path.toStdString());
        EXPECT_EQ(LaunchArguments::refusal(path).toStdString(), c.refusal.toStdString());
    }
}

// An escape in an address that would make it name another file than it
// shows: a NUL, where the system's names end, or a slash inside a name. The
// address names no file and is refused, saying why; the files it would
// have opened are there.
TEST(LaunchArguments, AnAddressWhoseEscapesNameAnotherFileIsRefused)
{
    const TempDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("sub"));
    for (const char* name : {"x", "plain.db", "sub/b.qmkopfnoten", "a%2Fb.qmkopfnoten"}) {
        QFile f(dir.file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString folder = QUrl::fromLocalFile(dir.path()).toString(QUrl::FullyEncoded);
    const QString nul = "„%1“ enthält im Pfad ein Nullzeichen („%00“), das keine Datei im Namen tragen kann; "
                        "Quillmark kann sie nicht öffnen.";
    const QString slash = "„%1“ enthält im Namen einen Schrägstrich („%2F“), der Ordner und Datei trennt und in "
                          "keinem Namen stehen kann; Quillmark kann sie nicht öffnen.";
    struct Case {
        QString argument;
        QString refusal;  // %1: the address; empty: it is the path `path`
        QString path;
    };
    const Case cases[] = {
        {folder + "/x%00.qmkopfnoten", nul, ""},
        {folder + "/plain.db%00.avo", nul, ""},
        {folder + "/x%00", nul, ""},
        {"file://localhost" + folder.mid(7) + "/x%00.qmk", nul, ""},
        {folder + "/sub%2Fb.qmkopfnoten", slash, ""},
        {folder + "/sub%2fb.qmkopfnoten", slash, ""},
        {folder + "%2Fsub/b.qmkopfnoten", slash, ""},
        // A name that holds "%2F" itself is written "%252F".
        {folder + "/a%252Fb.qmkopfnoten", "", dir.file("a%2Fb.qmkopfnoten")},
        {folder + "/sub/b.qmkopfnoten", "", dir.file("sub/b.qmkopfnoten")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument.toStdString());
        const QString path = LaunchArguments::pathOf(c.argument, "/arbeit");
        const QString refusal = LaunchArguments::refusal(path);
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(path.toStdString(), c.path.toStdString());
            EXPECT_EQ(refusal, QString());
        } else {
            EXPECT_EQ(path.toStdString(), c.argument.toStdString()) << "no local path";
            const QString shown = QUrl(c.argument).toDisplayString();
            EXPECT_EQ(refusal.toStdString(), QString(c.refusal).replace("%1", shown).toStdString());
            EXPECT_FALSE(shown.contains(QChar(0)));
        }
    }
}

}  // namespace
