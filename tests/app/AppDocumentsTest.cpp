// Files handed over by the system reach App::Event_OpenDocument.
#include "FakeWindows.h"
#include "FileTypes.h"
#include "LaunchArguments.h"
#include "AppFixture.h"
#include "TempDir.h"

#include <QFile>

namespace {

// The bytes of a literal that holds zero bytes, without its final one: the
// length comes from the literal, never from counting by hand.
template <size_t N>
QByteArray bytes(const char (&literal)[N])
{
    // N counts the zero that ends the literal, so N - 1 keeps every byte before it, embedded zero
    // bytes included, where a plain const char* constructor would stop at the first zero.
    return QByteArray(literal, qsizetype(N - 1));
}

class AppDocumentsTest : public AppFixture {
protected:
    AppDocumentsTest() : AppFixture({.menu = true}) {}
    void SetUp() override
    {
        AppFixture::SetUp();
        FileTypes::Initialize();
        app->setPrefs(std::make_unique<PreferencesClass>());
        // Every pupil window the app asks the registry for is a fake that writes its calls into
        // log, which the tests compare word for word.
        appwindows::registry().newHeadRatingWindow = [this]() -> appwindows::PupilWindow* {
            return new FakePupilWindow(log);
        };
    }
    WindowLog log;
};

TEST_F(AppDocumentsTest, PupilDocumentsOfBothKindsOpenEachInAWindowOfItsOwn)
{
    // Both extensions, the long one and an upper-case short one, must take the same path: a new
    // window, shown, then the file set and opened in that order.
    for (const QString name : {"/home/a/Jürgen.qmkopfnoten", "/home/a/alt.QMK"}) {
        log.calls.clear();
        app->Event_OpenDocument(name);
        EXPECT_EQ(log.calls.join(" | ").toStdString(),
                  QStringList({"new pupil window", "show", "f " + name, "openDocument " + name}).join(" | ").toStdString());
    }
    EXPECT_TRUE(fake->dialogs->log.isEmpty());
}

TEST_F(AppDocumentsTest, ADocumentAlreadyOpenBringsItsWindowToTheFront)
{
    app->Event_OpenDocument("/home/a/Jürgen.qmkopfnoten");
    log.calls.clear();
    // A path that goes through .. to the same file counts as the document already open, so it must
    // log nothing.
    app->Event_OpenDocument("/home/a/../a/Jürgen.qmkopfnoten");
    // The menu's open dialog is answered with that same path, which must not open a second window
    // either.
    fake->dialogs->openAnswers.push_back("/home/a/Jürgen.qmkopfnoten");
    app->_kFileMenuSchueleroeffnen_Action();
    EXPECT_TRUE(log.calls.isEmpty()) << log.calls.join(" | ").toStdString();
    // Once that window is closed, the document opens anew.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (dynamic_cast<appwindows::PupilWindow*>(w))
            w->close();
    app->Event_OpenDocument("/home/a/Jürgen.qmkopfnoten");
    EXPECT_TRUE(log.calls.contains("new pupil window"));
}

TEST_F(AppDocumentsTest, OtherFilesAreRefusedNamingTheirTypeTheFileAndWhatItIs)
{
    const TempDir dir;
    // make fails the test on a short write and returns the full path that the app is given.
    const auto make = [&dir](const char* name, const QByteArray& bytes) {
        const QString path = dir.file(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        return path;
    };
    const QByteArray zip = bytes("PK\x03\x04\x14\x00\x00\x00\x08\x00");
    const QString tail = QStringLiteral("\nQuillmark öffnet Schülerdokumente (.qmkopfnoten, .qmk) und Datenbanken mit "
                                        "Formulierungshilfen (.rbd, .avo).");
    struct Case {
        QString path;
        QString message;
    };
    // Each refusal names the type twice, in the English line and after the file name. The .docx
    // and .ods cases hold the same bytes, so their names decide their types. A file without an
    // extension is judged by its bytes. A missing file still gets its type from its name, with a
    // note that it was not found.
    const Case cases[] = {
        {make("liste.txt", "Satz\n"),
         "Can't open file of type application/text\n\nDatei: „liste.txt“ (Textdatei)"},
        {make("Zeugnis.pdf", "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<<>>\nendobj\n"),
         "Can't open file of type PDF-Dokument\n\nDatei: „Zeugnis.pdf“ (PDF-Dokument)"},
        {make("Klassenfoto.jpg", bytes("\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01\x01")),
         "Can't open file of type Bild\n\nDatei: „Klassenfoto.jpg“ (Bild)"},
        // A photo with no name that tells it.
        {make("Foto", bytes("\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR")),
         "Can't open file of type Bild\n\nDatei: „Foto“ (Bild)"},
        {make("Bericht.docx", zip), "Can't open file of type Textdokument\n\nDatei: „Bericht.docx“ (Textdokument)"},
        {make("Noten.ods", zip), "Can't open file of type Tabelle\n\nDatei: „Noten.ods“ (Tabelle)"},
        {dir.file("weg.pdf"), "Can't open file of type PDF-Dokument\n\nDatei: „weg.pdf“ (PDF-Dokument, nicht gefunden)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // The dialog log is cleared per case, so each case expects exactly one plain message: its
        // own text followed by the shared tail.
        fake->dialogs->log.clear();
        app->Event_OpenDocument(c.path);
        EXPECT_EQ(fake->dialogs->log, QStringList({"plain " + c.message + tail}));
    }
    // None of these files may reach a pupil window.
    EXPECT_TRUE(log.calls.isEmpty());
}

// Main hands every file of the start to the program as LaunchArguments reads
// it: an address of another computer or one without a whole path opens
// nothing (not a file of a similar name) and is told, naming it.
TEST_F(AppDocumentsTest, AStartArgumentThatNamesNoFileHereIsRefusedInGerman)
{
    struct Case {
        QByteArray argument;
        QString message;
    };
    const Case cases[] = {
        {"file://schulserver/home/a/M%C3%BCller.qmkopfnoten",
         "„file://schulserver/home/a/Müller.qmkopfnoten“ ist eine Datei auf einem anderen Computer („schulserver“). "
         "Quillmark öffnet nur Dateien dieses Computers; kopieren Sie die Datei bitte zuerst hierher."},
        {"file:Anna.qmkopfnoten",
         "„file:Anna.qmkopfnoten“ nennt keine Datei mit ihrem ganzen Pfad; Quillmark kann sie nicht öffnen."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument.toStdString());
        QByteArray program("quillmark");
        QByteArray argument = c.argument;
        // LaunchArguments takes argc and argv as main gets them, so the strings are writable
        // copies and the list ends with nullptr.
        char* argv[] = {program.data(), argument.data(), nullptr};
        LaunchArguments launch(2, argv, "/home/a");
        // An argument that names no local file must still come out as exactly one entry; the
        // refusal is left to Event_OpenDocument.
        const QStringList files = launch.files({QString::fromUtf8(c.argument)});
        ASSERT_EQ(files.size(), 1);
        fake->dialogs->log.clear();
        app->Event_OpenDocument(files.first());
        // The expected text shows the argument's percent escapes turned back into characters, and
        // names the other computer on its own.
        EXPECT_EQ(fake->dialogs->log.join(" | ").toStdString(), ("plain " + c.message).toStdString());
    }
    // Neither refused argument may open a pupil window.
    EXPECT_TRUE(log.calls.isEmpty()) << log.calls.join(" | ").toStdString();
}

}  // namespace
