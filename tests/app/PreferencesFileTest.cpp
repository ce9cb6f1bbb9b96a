// The preferences object's reading and writing rules, and the preferences
// files that App reads and saves.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <sys/stat.h>
#include <unistd.h>

#include "App.h"
#include "FakeServices.h"
#include "TempDir.h"
#include "Unprivileged.h"

namespace {

// Builds a default object and lets Read overwrite only the keys the text holds, so every assertion
// sees defaults for anything the text leaves out. The content is taken by value because
// QTextStream needs a pointer to a QString it may hold.
PreferencesClass readFrom(QString content)
{
    PreferencesClass prefs;
    QTextStream in(&content, QIODevice::ReadOnly);
    prefs.Read(in);
    return prefs;
}

// Turns one key name into its getter's value as text, so the tables below can compare everything
// as strings. Truth values go through BoolAsString and numbers through QString::number. An unknown
// name records a non-fatal failure and returns an empty string, so a misspelt name in a table
// fails instead of quietly matching an expected empty value.
QString property(const PreferencesClass& p, const QString& name)
{
    if (name == "Connection") return p.GetConnectionType();
    if (name == "LastClass") return QString::number(p.GetLastClass());
    if (name == "LinkLocked") return PreferencesClass::BoolAsString(p.GetLinkLocked());
    if (name == "TargetProcessname") return p.GetTargetProcessName();
    if (name == "TargetProcessCreator") return p.GetTargetProcessCreator();
    if (name == "ListFontName") return p.GetListFontName();
    if (name == "ListFontSize") return QString::number(p.GetListFontSize());
    if (name == "SentencesDBName") return p.GetSentencesDBName();
    if (name == "UseDuForm") return PreferencesClass::BoolAsString(p.GetUseDu());
    if (name == "Version") return p.GetVersionLastSaved();
    ADD_FAILURE() << "unknown property " << name.toStdString();
    return {};
}

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions returning
// void. A failed open is still recorded against the test, with the path.
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// ASSERT here returns from this helper only, not from the calling test. WriteOnly on a QFile
// truncates, so the file holds exactly these bytes afterwards.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// Exactly what Write produces for the values read in WritesTheTenLinesInOrder when the running
// version is 11.5. The key order is fixed, with Version first and UseDuForm last. The path with
// "=" inside shows that only the first "=" splits key from value.
const char* const kTenLines =
    "Version=11.5\n"
    "Connection=ConectCustom\n"
    "LastClass=7\n"
    "TargetProcessname=LibreOffice Writer\n"
    "TargetProcessCreator=LOWR\n"
    "LinkLocked=true\n"
    "ListFontName=DejaVu Sans\n"
    "ListFontSize=15\n"
    "SentencesDBName=/home/anna/a=b/x.avo\n"
    "UseDuForm=true\n";

}  // namespace

// Every getter of a freshly built object checked against its default, through the same property()
// mapping the reading table uses.
TEST(PreferencesClass, DefaultsOfANewObject)
{
    const PreferencesClass p;
    const std::pair<const char*, const char*> expected[] = {
        {"Connection", "ConnectGeneric"}, {"LastClass", "1"},      {"LinkLocked", "false"},
        {"TargetProcessname", ""},        {"TargetProcessCreator", ""}, {"ListFontName", "System"},
        {"ListFontSize", "13"},           {"SentencesDBName", "Rodazizizaroveverid2010.avo"},
        {"UseDuForm", "false"},           {"Version", ""},
    };
    // The name streamed after each check tells which of the ten entries failed.
    for (const auto& [name, value] : expected)
        EXPECT_EQ(property(p, name), QString::fromUtf8(value)) << name;
}

// One row per rule: a line of file content, the property it should affect, and that property's
// value as property() renders it.
TEST(PreferencesClass, ReadingRules)
{
    struct Case {
        const char* content;
        const char* property;
        const char* expected;
    };
    // Keys match regardless of case but are not trimmed, so " LastClass=4" leaves the default 1. A
    // key with no "=" counts as an empty value, not as absent. So "LastClass" alone gives 0 rather
    // than the default 1, and a bare "LinkLocked" after "LinkLocked=true" gives false. An overlong
    // number such as 99999999999 comes back as 2147483647, the largest int. A line of only "\r\n"
    // also ends reading, like an empty "\n" line.
    const Case cases[] = {
        // Connection: "ConectCustom" in any case; everything else is generic.
        {"Connection=ConectCustom", "Connection", "ConectCustom"},
        {"connection=cOnEcTcUsToM", "Connection", "ConectCustom"},
        {"Connection=ConnectCustom", "Connection", "ConnectGeneric"},
        {"Connection=ConectCustom\nConnection", "Connection", "ConnectGeneric"},
        {"Connection=", "Connection", "ConnectGeneric"},
        // Truth values: "true" in any case, anything else is false.
        {"LinkLocked=TRUE", "LinkLocked", "true"},
        {"linklocked=True", "LinkLocked", "true"},
        {"LinkLocked=1", "LinkLocked", "false"},
        {"LinkLocked=yes", "LinkLocked", "false"},
        {"LinkLocked=true\nLinkLocked", "LinkLocked", "false"},
        {"UseDuForm=tRUE", "UseDuForm", "true"},
        {"UseDuForm=true ", "UseDuForm", "false"},  // values are not trimmed
        // Numbers: the leading number, truncated; no range check.
        {"ListFontSize=12.7", "ListFontSize", "12"},
        {"LastClass=abc", "LastClass", "0"},
        {"LastClass=0", "LastClass", "0"},
        {"ListFontSize=0", "ListFontSize", "0"},
        {"LastClass=-3", "LastClass", "-3"},
        {"LastClass=99", "LastClass", "99"},
        {"LastClass=4b", "LastClass", "4"},
        {"LastClass", "LastClass", "0"},
        {"LastClass=99999999999", "LastClass", "2147483647"},
        // Texts are stored unchanged: the whole rest of the line after the first "=".
        {"SentencesDBName=/home/anna/a=b/x.avo", "SentencesDBName", "/home/anna/a=b/x.avo"},
        {"SentencesDBName==x=", "SentencesDBName", "=x="},
        {"ListFontName= DejaVu Sans ", "ListFontName", " DejaVu Sans "},
        {"TargetProcessname=LibreOffice Writer", "TargetProcessname", "LibreOffice Writer"},
        {"TARGETPROCESSCREATOR=MSWD", "TargetProcessCreator", "MSWD"},
        {"SentencesDBName=", "SentencesDBName", ""},
        {"Version=11.4", "Version", "11.4"},
        // Keys: any order, the last of two wins, unknown and blank-padded keys ignored.
        {"LastClass=3\nLastClass=5", "LastClass", "5"},
        {"Foo=bar\n=7\nLastClass=4", "LastClass", "4"},
        {" LastClass=4", "LastClass", "1"},
        {"LastClass =4", "LastClass", "1"},
        // Reading stops at the first empty line.
        {"Version=11.5\nConnection=ConectCustom\nLastClass=7\n\nTargetProcessname=Writer\nLinkLocked=true",
         "LastClass", "7"},
        {"Version=11.5\nConnection=ConectCustom\nLastClass=7\n\nTargetProcessname=Writer\nLinkLocked=true",
         "TargetProcessname", ""},
        {"Version=11.5\nConnection=ConectCustom\nLastClass=7\n\nTargetProcessname=Writer\nLinkLocked=true",
         "LinkLocked", "false"},
        {"\nLastClass=7", "LastClass", "1"},
        // Old line ends: CR LF and CR alone.
        {"LastClass=4\r\nUseDuForm=true\r\n", "UseDuForm", "true"},
        {"LastClass=4\rListFontName=Arial\r", "ListFontName", "Arial"},
        {"LastClass=4\r\n\r\nListFontName=Arial", "ListFontName", "System"},
    };
    // Many rows test the same property, so the trace names the exact content that failed.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("content: ") + c.content);
        EXPECT_EQ(property(readFrom(QString::fromUtf8(c.content)), c.property), QString::fromUtf8(c.expected));
    }
}

// Only two keys are present: the other eight must keep the values DefaultsOfANewObject expects,
// and the two present must take effect.
TEST(PreferencesClass, MissingKeysKeepTheirDefaults)
{
    const PreferencesClass p = readFrom("UseDuForm=true\nLastClass=3\n");
    EXPECT_EQ(p.GetConnectionType(), QString("ConnectGeneric"));
    EXPECT_EQ(p.GetListFontName(), QString("System"));
    EXPECT_EQ(p.GetListFontSize(), 13);
    EXPECT_EQ(p.GetSentencesDBName(), QString("Rodazizizaroveverid2010.avo"));
    EXPECT_TRUE(p.GetVersionLastSaved().isEmpty());
    EXPECT_TRUE(p.GetUseDu());
    EXPECT_EQ(p.GetLastClass(), 3);
}

// The text read says Version=9.0, yet the written Version line is 11.5, the version the default
// VersionInfo reports.
TEST(PreferencesClass, WritesTheTenLinesInOrder)
{
    PreferencesClass p = readFrom("Version=9.0\nConnection=ConectCustom\nLastClass=7\n"
                                  "TargetProcessname=LibreOffice Writer\nTargetProcessCreator=LOWR\n"
                                  "LinkLocked=true\nListFontName=DejaVu Sans\nListFontSize=15\n"
                                  "SentencesDBName=/home/anna/a=b/x.avo\nUseDuForm=true\n");
    QString written;
    QTextStream out(&written);
    EXPECT_TRUE(p.Write(out, VersionInfo()));
    EXPECT_EQ(written, QString(kTenLines));  // "Version" is the running one, never the read one

    QString defaults;
    QTextStream out2(&defaults);
    // Given components 12, 3 and 1, only major and minor reach the file, as "Version=12.3".
    EXPECT_TRUE(PreferencesClass().Write(out2, VersionInfo("12.3.1", "12", "3", "1", "12.3.1")));
    EXPECT_EQ(defaults, QString("Version=12.3\nConnection=ConnectGeneric\nLastClass=1\nTargetProcessname=\n"
                                "TargetProcessCreator=\nLinkLocked=false\nListFontName=System\nListFontSize=13\n"
                                "SentencesDBName=Rodazizizaroveverid2010.avo\nUseDuForm=false\n"));
}

// The running version is 11.5. Only that exact string counts as equal: a third part, "50", a
// missing minor or a leading blank all make it unequal.
TEST(PreferencesClass, VersionTestComparesMajorMinorIgnoringCase)
{
    const VersionInfo running;
    struct Case {
        const char* saved;
        bool equal;
    };
    const Case cases[] = {{"11.5", true}, {"11.4", false}, {"", false}, {"11.5.5", false},
                          {"11.50", false}, {"11", false}, {" 11.5", false}};
    // A fresh object each round, so the saved version comes only from the setter.
    for (const Case& c : cases) {
        PreferencesClass p;
        p.SetVersionLastSaved(c.saved);
        EXPECT_EQ(p.AppVersionEqualToVersionLastSaved(running), c.equal) << c.saved;
    }
}

// ---- The files, through App -------------------------------------------------

class PreferencesFiles : public ::testing::Test {
protected:
    // The temporary directory that holds the preferences folder for each test.
    TempDir temp;
    fakes::Bundle fake;
    std::unique_ptr<App> app;
    // The preferences folder, and the files for the running version (qm11) and the one before it
    // (qm10).
    QString folder, current, previous;

    // The folder exists and is set on the paths fake before App is built from the bundle. The
    // default VersionInfo makes the running version 11.5, which the expected file contents below
    // rely on.
    void SetUp() override
    {
        folder = temp.file("config");
        QDir().mkpath(folder);
        current = folder + "/de.quillmark.qm11.prf";
        previous = folder + "/de.quillmark.qm10.prf";
        fake.paths->prefs = folder;
        app = std::make_unique<App>(fake.take());
        app->setVersionInfo(std::make_unique<VersionInfo>());
    }
};

TEST_F(PreferencesFiles, PreferencesFolderComesFromThePathsService)
{
    // The folder is returned as the paths service gives it, unchanged.
    EXPECT_EQ(app->PreferencesFolder(), folder);
}

// With neither file present, reading yields defaults, marks a first launch and creates an empty
// previous-version file. No current file exists until the first save.
TEST_F(PreferencesFiles, FirstStartCreatesAnEmptyPreviousFileAndSavesTheCurrentOne)
{
    const auto prefs = app->ReadPrefs();
    ASSERT_TRUE(prefs);
    EXPECT_TRUE(app->firstLaunchNewVersion());
    EXPECT_EQ(prefs->GetSentencesDBName(), QString("Rodazizizaroveverid2010.avo"));
    EXPECT_EQ(prefs->GetLastClass(), 1);
    ASSERT_TRUE(QFile::exists(previous));
    EXPECT_TRUE(readBytes(previous).isEmpty());
    EXPECT_FALSE(QFile::exists(current));

    prefs->SetLastClass(4);
    EXPECT_TRUE(app->SavePrefs(*prefs));
    const QStringList lines = QString::fromUtf8(readBytes(current)).split('\n');
    // A trailing line end after the tenth line makes split() return an eleventh, empty part.
    ASSERT_EQ(lines.size(), 11);  // ten lines, each with its line end
    EXPECT_EQ(lines[0], QString("Version=11.5"));
    EXPECT_EQ(lines[2], QString("LastClass=4"));
    EXPECT_TRUE(lines[10].isEmpty());
    EXPECT_TRUE(readBytes(previous).isEmpty());  // the previous file is never written
}

// The fixture's App is destroyed first, so only one App uses the fakes at a time. Reading alone
// creates the nested, not yet existing folder.
TEST_F(PreferencesFiles, MissingFolderIsCreated)
{
    const QString deeper = temp.file("fresh/.config");
    fakes::Bundle other;
    other.paths->prefs = deeper;
    app.reset();
    App fresh(other.take());
    const auto prefs = fresh.ReadPrefs();
    EXPECT_TRUE(QFile::exists(deeper + "/de.quillmark.qm10.prf"));
    EXPECT_TRUE(fresh.SavePrefs(*prefs));
    EXPECT_TRUE(QFile::exists(deeper + "/de.quillmark.qm11.prf"));
}

// With no current file, the previous version's file is read, including a UTF-8 path. It stays byte
// for byte as it was, while the save goes to the current file under the running version.
TEST_F(PreferencesFiles, OnlyThePreviousVersionsFileIsTakenOver)
{
    writeBytes(previous, "Version=10.2\nLastClass=5\nUseDuForm=true\nSentencesDBName=/srv/Sätze.avo\n");
    const auto prefs = app->ReadPrefs();
    EXPECT_TRUE(app->firstLaunchNewVersion());
    EXPECT_EQ(prefs->GetLastClass(), 5);
    EXPECT_TRUE(prefs->GetUseDu());
    EXPECT_EQ(prefs->GetSentencesDBName(), QString::fromUtf8("/srv/Sätze.avo"));
    EXPECT_FALSE(QFile::exists(current));
    EXPECT_TRUE(app->SavePrefs(*prefs));
    EXPECT_TRUE(readBytes(current).startsWith("Version=11.5\n"));
    EXPECT_EQ(readBytes(previous),
              QByteArray("Version=10.2\nLastClass=5\nUseDuForm=true\nSentencesDBName=/srv/Sätze.avo\n"));
}

// When both files exist, LastClass comes from the current file (8, not 5). Its version equals the
// running one, so it is not a first launch.
TEST_F(PreferencesFiles, TheCurrentFileWinsOverThePreviousOne)
{
    writeBytes(previous, "Version=10.2\nLastClass=5\n");
    writeBytes(current, "Version=11.5\nLastClass=8\n");
    const auto prefs = app->ReadPrefs();
    EXPECT_FALSE(app->firstLaunchNewVersion());
    EXPECT_EQ(prefs->GetLastClass(), 8);
}

// Each row is a current file's content, or nullptr for none, with the expected first-launch flag.
// Case of the key and position of the line do not matter, but an empty line before Version hides
// it.
TEST_F(PreferencesFiles, FirstLaunchFlagFollowsTheSavedVersion)
{
    struct Case {
        const char* current;  // nullptr: no current file
        bool firstLaunch;
    };
    const Case cases[] = {
        {"Version=11.5\nLastClass=2\n", false},
        {"version=11.5\n", false},
        {"LastClass=2\nVersion=11.5", false},
        {"Version=11.4\nLastClass=2\n", true},
        {"LastClass=2\n", true},
        {"", true},
        {"\nVersion=11.5\n", true},  // reading stopped before the version
        {"Version=12.0\n", true},
        {nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current ? c.current : "(no file)");
        // Both files go each round, so the previous file created by an earlier ReadPrefs cannot be
        // taken over instead.
        QFile::remove(current);
        QFile::remove(previous);
        if (c.current)
            writeBytes(current, c.current);
        // The flag is set to the opposite of the expected value first, so a pass proves ReadPrefs
        // set it and did not just leave it.
        app->setFirstLaunchNewVersion(!c.firstLaunch);
        app->ReadPrefs();
        EXPECT_EQ(app->firstLaunchNewVersion(), c.firstLaunch);
    }
}

// Setters fill every field with non-ASCII text, and a path holding "=". Saving and reading back
// must return the same nine values, plus the running version.
TEST_F(PreferencesFiles, NonAsciiValuesSurviveARoundTrip)
{
    PreferencesClass saved;
    saved.SetConnectionType("ConectCustom");
    saved.SetLastClass(10);
    saved.SetTargetProcessname(QString::fromUtf8("Textverarbeitung Größe — Ärger"));
    saved.SetTargetProcessCreator(QString::fromUtf8("ß€xy"));
    saved.SetLinkLocked(true);
    saved.SetListFontName(QString::fromUtf8("Noto Sans 日本"));
    saved.SetListFontSize(11);
    saved.SetSentencesDBName(QString::fromUtf8("/home/jürgen/Zeugnisse a=b/Sätze-Schweiz.rbd"));
    saved.SetUseDu(true);
    ASSERT_TRUE(app->SavePrefs(saved));

    const auto read = app->ReadPrefs();
    // The file just saved holds version 11.5, equal to the running one, so this is no first
    // launch.
    EXPECT_FALSE(app->firstLaunchNewVersion());
    for (const char* name : {"Connection", "LastClass", "TargetProcessname", "TargetProcessCreator", "LinkLocked",
                             "ListFontName", "ListFontSize", "SentencesDBName", "UseDuForm"})
        EXPECT_EQ(property(*read, name), property(saved, name)) << name;
    EXPECT_EQ(read->GetVersionLastSaved(), QString("11.5"));
}

// An old previous-version file with CR line ends and non-UTF-8 bytes must come back as the
// accented texts given below.
TEST_F(PreferencesFiles, MacRomanFileOfAnOldMacIsDecoded)
{
    writeBytes(previous, "Version=10.0\rListFontName=Gr\x9a\xa7" "e\rSentencesDBName=S\x8a" "tze.rbd\r");
    const auto prefs = app->ReadPrefs();
    EXPECT_EQ(prefs->GetListFontName(), QString::fromUtf8("Größe"));
    EXPECT_EQ(prefs->GetSentencesDBName(), QString::fromUtf8("Sätze.rbd"));
}

// Reading stops at the first empty line and ignores the unknown key. The save still writes all ten
// lines with defaults and the running version, dropping whatever else the file held.
TEST_F(PreferencesFiles, SavingAlwaysWritesAllTenLinesWhateverTheFileHeld)
{
    writeBytes(current, "Version=11.4\nJunk=1\n\n\nmore junk\n");
    const auto prefs = app->ReadPrefs();
    ASSERT_TRUE(app->SavePrefs(*prefs));
    EXPECT_EQ(readBytes(current),
              QByteArray("Version=11.5\nConnection=ConnectGeneric\nLastClass=1\nTargetProcessname=\n"
                         "TargetProcessCreator=\nLinkLocked=false\nListFontName=System\nListFontSize=13\n"
                         "SentencesDBName=Rodazizizaroveverid2010.avo\nUseDuForm=false\n"));
}

// A bundle with no preferences folder set. Reading still returns defaults and does not count as a
// first launch, while saving reports failure.
TEST_F(PreferencesFiles, WithoutAFolderTheDefaultsStandAndNothingIsSaved)
{
    fakes::Bundle other;  // preferences folder unknown
    app.reset();
    App noFolder(other.take());
    const auto prefs = noFolder.ReadPrefs();
    ASSERT_TRUE(prefs);
    EXPECT_FALSE(noFolder.firstLaunchNewVersion());
    EXPECT_EQ(prefs->GetLastClass(), 1);
    EXPECT_FALSE(noFolder.SavePrefs(*prefs));
}

// The file is first read with LastClass 7, then changed to 2. Each refused save must report false
// and leave the old ten lines intact.
TEST_F(PreferencesFiles, AFailedSaveIsReportedAndLeavesTheOldFileWhole)
{
    writeBytes(current, kTenLines);
    const auto prefs = app->ReadPrefs();
    prefs->SetLastClass(2);

    // A folder where the file should be: the save fails and says so.
    QFile::remove(current);
    // A directory with the file's name makes writing the file impossible.
    QDir().mkpath(current);
    EXPECT_FALSE(app->SavePrefs(*prefs));
    QDir(current).removeRecursively();

    // A folder the program may not write to. Root may write anywhere: run
    // as root (as in CI), the save is made in a child process as the
    // unprivileged user "nobody", who owns the folder.
    writeBytes(current, kTenLines);
    // Takes write permission from the folder, tries the save, then gives the permission back
    // before reading the file, so later steps and cleanup can use the folder. It is true only if
    // the save reported failure and the file is unchanged.
    const auto refusedSave = [&] {
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const bool saved = app->SavePrefs(*prefs);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return !saved && readBytes(current) == QByteArray(kTenLines);
    };
    // Permission bits do not stop root, so the refusal is only checked directly for other users.
    if (geteuid() != 0) {
        EXPECT_TRUE(refusedSave());
    } else {
        const std::optional<unprivileged::User> nobody = unprivileged::nobody();
        ASSERT_TRUE(nobody) << "no user \"nobody\" to save as";
        const uid_t uid = nobody->uid;
        const gid_t gid = nobody->gid;
        const QByteArray top = temp.path().toLocal8Bit();
        // Lets the other user pass through the temporary directory without being able to list it.
        ASSERT_EQ(::chmod(top.constData(), 0711), 0);  // nobody passes through
        // With folder and file owned by that user, the owner-only permission bits above apply to
        // it.
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), uid, gid), 0);
        ASSERT_EQ(::chown(QFile::encodeName(current).constData(), uid, gid), 0);
        // Runs in a child process. Exit 2 means the user could not be switched to; exit 1 means a
        // save went through while forbidden, or failed once allowed.
        EXPECT_EXIT(
            {
                if (!unprivileged::become(*nobody))
                    ::_exit(2);
                // The folder made writable again: the save goes through, so
                // the refusal above was for the permission alone.
                ::_exit(refusedSave() && app->SavePrefs(*prefs) ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
        // The child's successful save rewrote the shared file, so it is reset to the old ten
        // lines.
        writeBytes(current, kTenLines);
    }
    // With the folder writable again, this process's save succeeds and holds the changed
    // LastClass.
    EXPECT_TRUE(app->SavePrefs(*prefs));
    EXPECT_TRUE(readBytes(current).contains("\nLastClass=2\n"));
}

TEST_F(PreferencesFiles, CapturedNamesWithLineBreaksLeaveEveryOtherPreferenceAsItWas)
{
    // Programs may call themselves anything; the capture and the writer keep
    // every value on its own line.
    const struct {
        // The raw answer the scripts fake gives for the front program's name.
        QString reported;  // as getFrontprocessname answers
        // What the preferences must hold after capture: line breaks, the line separator and the
        // escape character are removed.
        QString stored;
    } cases[] = {
        {"x\n", "x"},
        {"\nUseDuForm=true", "UseDuForm=true"},
        {"Writer\r\nLinkLocked=true\n\nListFontName=Evil", "WriterLinkLocked=trueListFontName=Evil"},
        {QString::fromUtf8("Schreib\u2028Programm\x1b"), "SchreibProgramm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reported.toStdString());
        // A fresh preferences object each round, so no earlier capture or save carries over.
        app->setPrefs(std::make_unique<PreferencesClass>());
        PreferencesClass& prefs = *app->prefs();
        prefs.SetConnectionType("ConectCustom");
        prefs.SetLastClass(7);
        prefs.SetListFontName("DejaVu Serif");
        prefs.SetListFontSize(17);
        prefs.SetSentencesDBName("/home/anna/Zeugnisse/Sätze.avo");
        // The trailing line end of this answer is dropped, leaving "ABC".
        fake.scripts->answers["getFrontprocess"] = "ABC\n";
        fake.scripts->answers["getFrontprocessname"] = c.reported;
        app->Event_Deactivate();  // the capture, as when the teacher switches programs
        EXPECT_EQ(prefs.GetTargetProcessName(), c.stored);
        EXPECT_EQ(prefs.GetTargetProcessCreator(), "ABC");
        ASSERT_TRUE(app->SavePrefs(prefs));

        // Eleven parts mean ten lines, so no captured text added a line of its own.
        EXPECT_EQ(QString::fromUtf8(readBytes(current)).split('\n').size(), 11);
        const auto read = app->ReadPrefs();
        for (const char* name : {"Connection", "LastClass", "TargetProcessname", "TargetProcessCreator",
                                 "LinkLocked", "ListFontName", "ListFontSize", "SentencesDBName", "UseDuForm"})
            EXPECT_EQ(property(*read, name), property(prefs, name)) << name;
    }

    // A name of line ends alone is no name: the former target stays.
    fake.scripts->answers["getFrontprocessname"] = "\n\r\n";
    // This answer is only line ends, so the name captured in the last round must stay.
    app->Event_Deactivate();
    EXPECT_EQ(app->prefs()->GetTargetProcessName(), cases[3].stored);
}

// These setters store control characters as given. The writer strips CR, LF, tab, DEL and U+0085,
// so the injected "LinkLocked=true" and "UseDuForm=true" stay inside other values and both flags
// read back false.
TEST_F(PreferencesFiles, NoValueWhateverItsSourceBreaksALine)
{
    PreferencesClass saved;
    saved.SetListFontName("Sans\r\nLinkLocked=true");
    saved.SetSentencesDBName("/tmp/neu\n\nUseDuForm=true.avo");
    saved.SetTargetProcessCreator("\tMS\x7fWD\u0085");
    ASSERT_TRUE(app->SavePrefs(saved));
    EXPECT_EQ(QString::fromUtf8(readBytes(current)).split('\n').size(), 11);
    const auto read = app->ReadPrefs();
    EXPECT_FALSE(read->GetLinkLocked());
    EXPECT_FALSE(read->GetUseDu());
    EXPECT_EQ(read->GetListFontName(), "SansLinkLocked=true");
    EXPECT_EQ(read->GetSentencesDBName(), "/tmp/neuUseDuForm=true.avo");
    EXPECT_EQ(read->GetTargetProcessCreator(), "MSWD");
}

TEST_F(PreferencesFiles, AnOverlongValueNeverPushesTheOtherSettingsBeyondWhatIsRead)
{
    // A value of a megabyte (a captured window class, a pasted path) is no
    // setting: it is written as empty, and every setting after it is read back.
    const QString huge(PreferencesClass::kMaxFileSize, QLatin1Char('x'));
    // A value at the longest allowed length, made of a character that takes two bytes in UTF-8, is
    // expected back unchanged.
    const QString longest(PreferencesClass::kMaxValueLength, QChar(0x00e4));  // "ä", two bytes each
    PreferencesClass saved;
    saved.SetTargetProcessname(huge);
    saved.SetTargetProcessCreator(longest);
    saved.SetListFontName("DejaVu Serif");
    saved.SetSentencesDBName("/home/anna/Zeugnisse/Sätze.avo");
    saved.SetUseDu(true);
    ASSERT_TRUE(app->SavePrefs(saved));
    // The file stays within the size limit even though one value alone reaches it.
    EXPECT_LE(QFileInfo(current).size(), PreferencesClass::kMaxFileSize);

    const auto read = app->ReadPrefs();
    // The overlong name reads back empty, while every setting written after it still arrives.
    EXPECT_EQ(read->GetTargetProcessName(), QString());
    EXPECT_EQ(read->GetTargetProcessCreator(), longest) << "a value of the longest length is kept";
    EXPECT_EQ(read->GetListFontName(), "DejaVu Serif");
    EXPECT_EQ(read->GetSentencesDBName(), "/home/anna/Zeugnisse/Sätze.avo");
    EXPECT_TRUE(read->GetUseDu());
}
