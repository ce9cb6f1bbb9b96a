// The files a start is given: a file named like one of Qt's options is kept
// from Qt and opened, "--" ends the options, and a "file:" address of this
// computer stands for its local file.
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

}  // namespace
