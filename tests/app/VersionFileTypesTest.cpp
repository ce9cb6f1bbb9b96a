// The version record and the registered file types.
#include <gtest/gtest.h>

#include "FileTypes.h"
#include "TextFunctions.h"
#include "VersionInfo.h"

// The version the build gives the program (CMake's project version).
TEST(VersionInfo, RunningProgram)
{
    // A default-constructed record describes the running program.
    const VersionInfo v;
    const QString version = QStringLiteral(QM_BUILD_VERSION);
    const QStringList numbers = version.split(QLatin1Char('.'));
    // A fatal assertion, so that `numbers.at(2)` below is never reached with fewer than three
    // fields.
    ASSERT_EQ(numbers.size(), 3) << version.toStdString();
    EXPECT_EQ(v.pShortVersion, version);
    EXPECT_TRUE(v.pLongVersion.startsWith(version)) << v.pLongVersion.toStdString();
    EXPECT_EQ(v.pMajorVersion, numbers.at(0).toInt());
    EXPECT_EQ(v.pMinorVersion, numbers.at(1).toInt());
    EXPECT_EQ(v.pBugFixVersion, numbers.at(2).toInt());
    // The non-release number is fixed at 70 rather than taken from the build version.
    EXPECT_EQ(v.pNonReleaseVersion, 70);
    // MajorMinor is the first two fields joined by a dot; for example "11.5.5" gives "11.5".
    EXPECT_EQ(v.MajorMinor(), numbers.at(0) + QLatin1Char('.') + numbers.at(1));
    const ProgramVersionData& d = ProgramVersionData::running();
    EXPECT_EQ(d.stage, 3);
    EXPECT_EQ(d.productName, QString("Quillmark"));
    // The about box's line.
    EXPECT_EQ(v.pShortVersion + " Build " + text::format(v.pNonReleaseVersion, "###"), version + QStringLiteral(" Build 70"));
}

TEST(VersionInfo, FromTexts)
{
    // As the update check makes it: the dotted text as long and short version,
    // its first three "."-fields as the numbers.
    struct Case {
        const char* text;
        int major, minor, fix;
    };
    // Each number field is read from its leading digits, and a field with none gives 0. So "5b"
    // gives 5, "11.5b.x" gives 11, 5 and 0, and "12.0" has no third field, so its fix number is 0.
    const Case cases[] = {
        {"11.5.5", 11, 5, 5}, {"12.0", 12, 0, 0}, {"11.10.2", 11, 10, 2},
        {"5b", 5, 0, 0},      {"x", 0, 0, 0},     {"11.5b.x", 11, 5, 0},
        {"", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString v = c.text;
        // The arguments are, in order: long version, major, minor, fix and short version, as the
        // `distinct` record below shows. nthField counts its fields from 1.
        const VersionInfo r(v, text::nthField(v, ".", 1), text::nthField(v, ".", 2), text::nthField(v, ".", 3), v);
        EXPECT_EQ(r.pMajorVersion, c.major);
        EXPECT_EQ(r.pMinorVersion, c.minor);
        EXPECT_EQ(r.pBugFixVersion, c.fix);
        // Records made from texts always carry 0 as the non-release number.
        EXPECT_EQ(r.pNonReleaseVersion, 0);
        EXPECT_EQ(r.pShortVersion, v);
        EXPECT_EQ(r.pLongVersion, v);
    }
    const VersionInfo distinct("long text", "1", "2", "3", "short");
    EXPECT_EQ(distinct.pLongVersion, QString("long text"));
    EXPECT_EQ(distinct.pShortVersion, QString("short"));
}

TEST(FileTypes, TheEightTypesInRegistrationOrder)
{
    // Holds a reference, so the test can compare identities with the entries of All().
    struct Row {
        const FileType& type;
        const char *name, *extension, *macType, *macCreator;
        bool imported;
        const char* identifier;
    };
    const Row rows[] = {
        {FileTypes::OrvaneNewdatabase(), "Orvane/newdatabase", ".rbd", "Rdb2", "????", true,
         "de.quillmark.qmman.realnewdatabase"},
        {FileTypes::OrvaneDatabase(), "Orvane/database", ".rbd", "Rdb2", "RBv2", true,
         "de.quillmark.qmman.realolddatabase"},
        {FileTypes::QMManSentenceDB(), "QMMan/SentenceDB", ".rbd", "????", "QMMb", false,
         "de.quillmark.qmman.sentencedatabase"},
        {FileTypes::ApplicationBinary(), "application/binary", "", "", "", true, ""},
        {FileTypes::QMManSchueler1XML(), "QMMan/schueler1", ".qmk", "TEXT", "QMMb", true,
         "de.quillmark.qmman.kopfnoten-old"},
        {FileTypes::ApplicationText(), "application/text", ".txt", "TEXT", "????", true, ""},
        {FileTypes::QMManSchueler2XML(), "QMMan/schueler2", ".qmkopfnoten", "TEXT", "QMMb", false,
         "de.quillmark.qmman.kopfnoten"},
        {FileTypes::Text(), "text", "", "TEXT", "R*ch", true, ""},
    };
    // Registers the types; All() is only read after this call.
    FileTypes::Initialize();
    const auto& all = FileTypes::All();
    ASSERT_EQ(all.size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        const Row& r = rows[i];
        SCOPED_TRACE(r.name);
        // All() must hold the very objects the accessors return, in this order, not copies of
        // them.
        EXPECT_EQ(&all[i], &r.type);
        EXPECT_EQ(r.type.name, QString(r.name));
        EXPECT_EQ(r.type.extension, QString(r.extension));
        EXPECT_EQ(r.type.macType, QString(r.macType));
        EXPECT_EQ(r.type.macCreator, QString(r.macCreator));
        EXPECT_TRUE(r.type.mimeType.isEmpty());
        EXPECT_EQ(r.type.imported, r.imported);
        EXPECT_TRUE(r.type.conformsTo.isEmpty());
        EXPECT_EQ(r.type.identifier, QString(r.identifier));
    }
    // File dialogs name the types in German words; documents still record
    // the type by its name.
    const QPair<const FileType&, QString> filters[] = {
        {FileTypes::QMManSchueler2XML(), "Kopfnoten-Dokument (*.qmkopfnoten)"},
        {FileTypes::ApplicationBinary(), "Programm (*)"},
        {FileTypes::ApplicationText(), "Textdatei (*.txt)"},
    };
    // The filter is a German word followed by the extension pattern; an empty extension gives
    // "(*)".
    for (const auto& [type, filter] : filters)
        EXPECT_EQ(type.dialogFilter(), filter);
}

TEST(FileTypes, TypeOfAFileByItsExtension)
{
    struct Case {
        const char* path;
        const char* type;
    };
    // Matching ignores case. The three .rbd types resolve to the first one registered, and ".avo"
    // gives the same type. Only the last suffix counts, so ".bak" matches nothing. A name made up
    // of only the extension ("/tmp/.qmk") gets no type, and neither does an empty path.
    const Case cases[] = {
        {"/home/anna/Max Muster.qmkopfnoten", "QMMan/schueler2"},
        {"/home/anna/Max.QMKOPFNOTEN", "QMMan/schueler2"},
        {"Alt.qmk", "QMMan/schueler1"},
        {"/srv/Rurizazaririvuzezoz2010-Schweiz.rbd", "Orvane/newdatabase"},  // first of the three .rbd types
        {"/srv/Rodazizizaroveverid2010.avo", "Orvane/newdatabase"},
        {"/tmp/Saetze.txt", "application/text"},
        {"/usr/bin/libreoffice", ""},
        {"/tmp/a.qmkopfnoten.bak", ""},
        {"/tmp/.qmk", ""},
        {"/tmp/x.pdf", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileTypes::TypeOfFile(c.path), QString(c.type)) << c.path;
}
