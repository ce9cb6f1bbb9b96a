// Saving and opening pupil documents in the conduct-grade window.

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <optional>

#include "ConductWindowFixture.h"
#include "CustomListbox.h"
#include "ExtendedEditField.h"
#include "FifoWatch.h"
#include "FileFunctions.h"
#include "FullDisk.h"
#include "LaunchArguments.h"
#include "PupilDocument.h"
#include <fcntl.h>
#include <unistd.h>

namespace {

// Tests how pupil windows (HeadRatingWindow) save, open, refuse and report pupil documents,
// driving them through a fixture with fake dialogs. Before each action that raises a dialog, a
// test queues its answers: button answers through answerWith, file names in saveAnswers. It then
// checks what the fake recorded (the dialog log, shown texts, save proposals and open folders),
// the bytes on disk, and the window's f and dirty. AV and LB are the group and criterion that most
// ratings here are set on.
const QString AV = QStringLiteral("Arbeitsverhalten");
const QString LB = QStringLiteral("Lernbereitschaft");

// Adds two helpers to the conduct-window fixture. rowsWhileAsked is never cleared here, so it
// gathers counts over a whole test.
class PupilDocumentWindowTest : public ConductWindowTest {
protected:
    // Answers the next dialog by its OK button and keeps, first, the number
    // of rows each pupil window's list showed while the dialog was up.
    void answerOkNotingRows()
    {
        answerWith("OKButton");
        // The answer answerWith just queued is moved out of the last slot. The wrapper is put back
        // into that same slot, so the order of the queued answers is kept and the real answer
        // still decides the dialog.
        auto answer = std::move(fake->dialogs->execAnswers.back());
        fake->dialogs->execAnswers.back() = [this, answer](QDialog& d) {
            // Every top-level pupil window adds one count. With one pupil window open, the list
            // holds exactly one entry per dialog.
            for (QWidget* t : QApplication::topLevelWidgets())
                if (auto* h = qobject_cast<HeadRatingWindow*>(t))
                    rowsWhileAsked << h->KatListBox->rowCount();
            return answer(d);
        };
    }
    // Filled only by the wrapper from answerOkNotingRows, in the order the dialogs came up.
    QList<int> rowsWhileAsked;

    // Opens the file `name` in the home folder (its bytes, in any encoding)
    // as the program's arguments give it, and answers what the teacher was
    // told: one message, a dialog of its own beside the pupil or a plain one.
    QString openByItsBytes(QByteArray name)
    {
        // Built as a real command line would be. The arrays are mutable because argv is char*, and
        // name.data() passes the raw bytes untouched, even when they are not valid UTF-8.
        char program[] = "quillmark";
        char* argv[] = {program, name.data(), nullptr};
        // argc is 2: the program name and one file. The home folder is the third argument.
        LaunchArguments arguments(2, argv, home.path());
        const QStringList files = arguments.files({QString::fromLocal8Bit(name)});
        EXPECT_EQ(files.size(), 1);
        // Returning early keeps files[0] from being read out of range. The empty string returned
        // then fails the caller's contains checks.
        if (files.size() != 1)
            return {};
        // An empty refusal means the argument is not turned away before the open is even tried.
        EXPECT_TRUE(LaunchArguments::refusal(files[0]).isEmpty()) << LaunchArguments::refusal(files[0]).toStdString();
        // Both records are cleared so only the messages of this one open are counted.
        shownTexts.clear();
        fake->dialogs->log.clear();
        // One OK is queued for the single message that is expected.
        answerWith("OKButton");
        app->Event_OpenDocument(files[0]);
        // Lets any work queued by Event_OpenDocument run before the dialogs are counted.
        QCoreApplication::processEvents();
        EXPECT_EQ(fake->dialogs->log.size(), 1) << fake->dialogs->log.join(" / ").toStdString();
        if (fake->dialogs->log.isEmpty())
            return {};
        // A message with its own dialog leaves its text in shownTexts; otherwise the log entry is
        // the only record of what was shown.
        return shownTexts.isEmpty() ? fake->dialogs->log[0] : shownTexts[0];
    }
};

TEST_F(PupilDocumentWindowTest, SavedPupilOpensInANewWindow)
{
    // A fresh window starts clean, so every later dirty flag comes from the edits below.
    HeadRatingWindow* w = newPupil();
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->dirty);
    // keyClicks types as the teacher would; setText sets the other field directly. Both must mark
    // the window dirty.
    QTest::keyClicks(w->PrenameEditField, "Anna");
    w->NameEditField->setText("Müller/Weiß");
    w->SexPopupMenu->setCurrentIndex(1);
    w->s->setRating(AV, LB, "2", 4);
    w->s->setRating("Sozialverhalten", "Kooperation", "7", 1);
    EXPECT_TRUE(w->dirty);
    const QString path = home.file("anna.qmkopfnoten");
    // The save dialog will be answered with this path, since the window has no file yet.
    fake->dialogs->saveAnswers.push_back(path);
    EXPECT_TRUE(w->_kFileMenuSchuelersichern_Action());
    // The log holds exactly one save dialog: a first save always asks for a name.
    EXPECT_EQ(fake->dialogs->log, QStringList({"save "}));
    EXPECT_FALSE(w->dirty);
    EXPECT_EQ(w->f, path);
    const QByteArray bytes = readFile(path);
    EXPECT_TRUE(bytes.contains("<Vorname>Anna</Vorname>"));
    EXPECT_TRUE(bytes.contains("<Name>Müller/Weiß</Name>"));
    EXPECT_TRUE(bytes.contains("<Geschlecht>1</Geschlecht>"));
    // The ratings are stored as a seven-digit string.
    EXPECT_TRUE(bytes.contains("<Kopfnoten>0200005</Kopfnoten>"));

    // Saving again writes at once, without a dialog.
    fake->dialogs->log.clear();
    QTest::keyClicks(w->PrenameEditField, "-Lena");
    // With f set, the save writes straight to that path and the log stays empty.
    EXPECT_TRUE(w->doSaveDocument());
    EXPECT_TRUE(fake->dialogs->log.isEmpty());
    EXPECT_TRUE(readFile(path).contains("<Vorname>Anna-Lena</Vorname>"));
    // The window is clean, so closing asks nothing and opening the file below must build a new
    // window.
    w->close();

    HeadRatingWindow* back = openPupil(path);
    ASSERT_TRUE(back);
    EXPECT_NE(back, w);
    EXPECT_EQ(back->PrenameEditField->text(), "Anna-Lena");
    EXPECT_EQ(back->NameEditField->text(), "Müller/Weiß");
    EXPECT_EQ(back->SexPopupMenu->currentIndex(), 1);
    EXPECT_EQ(back->s->getRating(AV, LB, "2"), 4);
    // Read with empty criterion and set arguments, unlike the check above.
    EXPECT_DOUBLE_EQ(back->s->getRating("Sozialverhalten", "", ""), 1);
    EXPECT_FALSE(back->dirty);
    EXPECT_EQ(back->f, path);

    // Save-as proposes a copy; the proposal for a new pupil replaces "/".
    EXPECT_EQ(pupildoc::copyName(back->f), "anna Kopie.qmkopfnoten");
    // The proposal is "surname, first name", with the "/" in the surname turned into "-".
    EXPECT_EQ(pupildoc::defaultName(*back->s), "Müller-Weiß, Anna-Lena.qmkopfnoten");
}

TEST_F(PupilDocumentWindowTest, AFileThatCannotBeReadIsNeverOverwritten)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* shown;  // what the teacher is told
    };
    // A cut-off document, a document whose root is not a pupil document, and an empty file.
    const Case cases[] = {
        {"kaputt.qmkopfnoten", "<QuillmarkKopfnoten><Vorname>An", "plain XML error: "},
        {"fremd.qmkopfnoten", "<Zeugnis><Vorname>Anna</Vorname></Zeugnis>", "exec OKDialog"},
        {"leer.qmkopfnoten", "", "plain XML error: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake->dialogs->log.clear();
        shownTexts.clear();
        answerWith("OKButton");
        // writeFile puts the bytes in the home folder and returns the full path.
        const QString path = writeFile(c.name, c.bytes);
        // Opened, it is told and leaves no empty window behind.
        EXPECT_EQ(openPupil(path), nullptr);
        EXPECT_EQ(pupilWindows(), 0);
        ASSERT_FALSE(fake->dialogs->log.isEmpty());
        EXPECT_TRUE(fake->dialogs->log.first().startsWith(c.shown)) << fake->dialogs->log.first().toStdString();
        // Only the foreign root gets an OK dialog with text of its own; the other two give a plain
        // XML error.
        if (QByteArray(c.shown) == "exec OKDialog") {
            EXPECT_TRUE(shownTexts.value(0).contains("Ungültiges Format"));
            EXPECT_TRUE(shownTexts.value(0).contains("Dies ist kein gültiges Schülerdokument!"));
            // The button reads "OK", without a line break after it.
            EXPECT_TRUE(shownTexts.value(0).contains("\nOK")) << shownTexts.value(0).toStdString();
            EXPECT_FALSE(shownTexts.value(0).contains("OK\r"));
        }
        // Any answer the open left unused is dropped, so the next phase starts from an empty
        // queue.
        fake->dialogs->execAnswers.clear();
        // A window that reads it all the same keeps no file to save into.
        answerWith("OKButton");
        HeadRatingWindow* w = newPupil();
        ASSERT_TRUE(w);
        // The window is bound to the file first, so the check below proves that the failed read
        // drops the binding. Otherwise a later save could write over the unreadable file.
        w->setDocumentFile(path);
        w->openDocument(path);
        fake->dialogs->execAnswers.clear();
        EXPECT_TRUE(w->f.isEmpty());
        EXPECT_EQ(w->PrenameEditField->text(), "");
        EXPECT_FALSE(w->dirty);
        // Saving asks for a file; cancelled, the unreadable file stays as it was.
        fake->dialogs->log.clear();
        // Forced dirty so the save is not skipped. With f empty it opens the save dialog; no save
        // answer is queued, so the dialog is cancelled and the call still returns true.
        w->dirty = true;
        EXPECT_TRUE(w->doSaveDocument());
        EXPECT_EQ(fake->dialogs->log, QStringList({"save "}));
        EXPECT_EQ(readFile(path), c.bytes);
        EXPECT_TRUE(w->dirty);
        // Cleared so closing does not raise the close question.
        w->dirty = false;
        w->close();
    }
}

// Whatever the reader's reason, the teacher learns which file it was and
// what it is: two files refused one after the other give two messages.
TEST_F(PupilDocumentWindowTest, AnUnreadableDocumentIsToldWithItsNameAndWhatItIs)
{
    struct Case {
        const char* name;
        // An empty QByteArray stands for an empty file; nullopt means no file is written at all.
        std::optional<QByteArray> bytes;  // none: there is no such file
        const char* fileLine;
    };
    const Case cases[] = {
        {"leer.qmkopfnoten", QByteArray(), "Datei: „leer.qmkopfnoten“ (leere Datei)"},
        {"fehlt.qmkopfnoten", std::nullopt, "Datei: „fehlt.qmkopfnoten“ (Kopfnoten-Dokument, nicht gefunden)"},
        {"kaputt.qmkopfnoten", QByteArray("<QuillmarkKopfnoten><Vorname>An"),
         "Datei: „kaputt.qmkopfnoten“ (Kopfnoten-Dokument)"},
        {"foto.qmkopfnoten", QByteArray("\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR", 16),
         "Datei: „foto.qmkopfnoten“ (Bild)"},
        {"zeugnis.qmk", QByteArray("%PDF-1.4\n1 0 obj\n<<>>\nendobj\n"), "Datei: „zeugnis.qmk“ (PDF-Dokument)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake->dialogs->log.clear();
        // The missing case builds the path without writing anything.
        const QString path = c.bytes ? writeFile(c.name, *c.bytes) : home.file(c.name);
        EXPECT_EQ(openPupil(path), nullptr);
        // Exactly one message per file: each refusal is told once.
        ASSERT_EQ(fake->dialogs->log.size(), 1);
        const QString told = fake->dialogs->log.first();
        EXPECT_TRUE(told.startsWith("plain XML error: ")) << told.toStdString();
        // The file line is the last part of the message, after a blank line.
        EXPECT_TRUE(told.endsWith(QStringLiteral("\n\n") + QString::fromUtf8(c.fileLine))) << told.toStdString();
    }
}

// A surname that begins with a point would make a hidden file, which the
// open dialog never lists: the name proposed leaves the points out.
// A document named in another encoding ("M\xfcller" in Latin-1, no UTF-8)
// that exists is opened by the bytes of its name, as the program's arguments
// give it, and the teacher is told why it opens without its file; a missing
// one is told missing, with the same reason.
TEST_F(PupilDocumentWindowTest, ADocumentNamedInAnotherEncodingOpensWithoutItsFile)
{
    Schueler anna(nullptr);
    anna.setVorname("Anna");
    anna.setName("Müller");
    QString error;
    // The document bytes come from pupildoc::write; on failure they are empty and error says why.
    const QByteArray document = pupildoc::write(anna, &error);
    ASSERT_FALSE(document.isEmpty()) << error.toStdString();
    // The folder in local 8-bit form, so it can be joined with a raw byte name.
    const QByteArray folder = QFile::encodeName(home.path());
    // The byte after "M" is not valid UTF-8 on its own.
    const QByteArray name = "M\xfcller.qmkopfnoten";
    {
        // Plain POSIX calls are used because a QString cannot hold this name. O_EXCL makes the
        // test fail rather than reuse a file left over from an earlier run.
        const int fd = ::open((folder + '/' + name).constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        // A short write fails the test, so the file holds the whole document.
        ASSERT_EQ(::write(fd, document.constData(), size_t(document.size())), document.size());
        ::close(fd);
    }
    // Qt cannot name it to remove it with the test's folder.
    const auto removed = qScopeGuard([&] { ::unlink((folder + '/' + name).constData()); });
    // First a file that exists under the odd name, then a name that is also not valid UTF-8 but
    // has no file.
    for (const bool exists : {true, false}) {
        SCOPED_TRACE(exists ? "there" : "missing");
        const QByteArray argument = exists ? name : QByteArray("Fehlt-\xe4.qmkopfnoten");
        // Windows are counted before and after, since windows from earlier passes may still be
        // open.
        const int before = pupilWindows();
        const QString told = openByItsBytes(argument);
        EXPECT_TRUE(told.contains("in einer anderen Zeichenkodierung geschrieben als der dieses Systems (UTF-8)"))
            << told.toStdString();
        // The message shows the name as the local encoding decodes it.
        EXPECT_TRUE(told.contains(QString::fromLocal8Bit(argument))) << told.toStdString();
        // The "not there" wording must appear only in the missing case.
        EXPECT_EQ(told.contains("gibt es dort nicht"), !exists) << told.toStdString();
        if (!exists) {
            // A missing file opens no window, so the remaining checks do not apply.
            EXPECT_EQ(pupilWindows(), before);
            continue;
        }
        EXPECT_TRUE(told.contains("Beim Sichern fragt Quillmark nach einem Namen")) << told.toStdString();
        ASSERT_EQ(pupilWindows(), before + 1);
        HeadRatingWindow* opened = nullptr;
        // The opened window is found by its surname among the visible pupil windows.
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* h = qobject_cast<HeadRatingWindow*>(t); h && h->isVisible() && h->NameEditField->text() == "Müller")
                opened = h;
        ASSERT_TRUE(opened);
        EXPECT_EQ(opened->PrenameEditField->text(), "Anna");
        // With no file bound, a later save asks for a new name instead of writing under one that
        // cannot be held.
        EXPECT_TRUE(opened->f.isEmpty()) << "never written back under a name it cannot hold";
    }
    // The file itself stays as it was.
    const int fd = ::open((folder + '/' + name).constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // The buffer is 16 bytes larger than the document, so any growth of the file would show as a
    // longer read.
    QByteArray back(document.size() + 16, '\0');
    const ssize_t got = ::read(fd, back.data(), size_t(back.size()));
    ::close(fd);
    // Only the bytes actually read are compared, so leftover zero bytes do not count.
    EXPECT_EQ(back.left(qsizetype(got)), document);
}

// A file of such a name is read only as far as a pupil document can go: one
// larger than that is no pupil document, even when it ends as one, and a
// pipe is never waited on. Neither opens a window.
TEST_F(PupilDocumentWindowTest, ADocumentNamedInAnotherEncodingIsReadOnlyAsFarAsAPupilGoes)
{
    Schueler anna(nullptr);
    anna.setVorname("Anna");
    QString error;
    const QByteArray document = pupildoc::write(anna, &error);
    ASSERT_FALSE(document.isEmpty()) << error.toStdString();
    // The trailing slash lets each case name be appended directly.
    const QByteArray folder = QFile::encodeName(home.path()) + '/';
    // Line ends after its root are no part of the document.
    const auto ofSize = [&document](qint64 size) { return document + QByteArray(size - document.size(), '\n'); };
    struct Case {
        QByteArray name;
        std::optional<QByteArray> bytes;  // none: a pipe
        bool opens;
    };
    // Exactly at the limit opens, one byte over is refused, and a pipe is refused.
    const Case cases[] = {
        {"Gr\xf6\xdfte.qmkopfnoten", ofSize(files::kLargestPupilDocument), true},
        {"Zu gro\xdf.qmkopfnoten", ofSize(files::kLargestPupilDocument + 1), false},
        {"R\xf6hre.qmkopfnoten", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QByteArray path = folder + c.name;
        // Holds the FIFO only in the pipe case; released() there would mean the reader opened it
        // and waited.
        std::optional<FifoWatch> pipe;
        if (c.bytes) {
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::write(fd, c.bytes->constData(), size_t(c.bytes->size())), c.bytes->size());
            ::close(fd);
        } else {
            // made() must be true, or the case would test a missing file instead of a pipe.
            ASSERT_TRUE(pipe.emplace(path).made());
        }
        // One guard per pass removes the file or FIFO, also on an ASSERT failure.
        const auto removed = qScopeGuard([&] { ::unlink(path.constData()); });
        const int before = pupilWindows();
        const QString told = openByItsBytes(c.name);
        // The refusal text appears exactly when the case must not open.
        EXPECT_EQ(told.contains("Die Datei ist kein lesbares Schülerdokument."), !c.opens) << told.toStdString();
        EXPECT_EQ(pupilWindows(), before + (c.opens ? 1 : 0));
        EXPECT_FALSE(pipe && pipe->released()) << "the reader waited on the pipe";
    }
}

TEST_F(PupilDocumentWindowTest, TheProposedNameIsNeverAHiddenFile)
{
    struct Case {
        const char* surname;
        const char* firstName;
        const char* proposed;
    };
    // Leading points are dropped, even several; a trailing point stays. With an empty surname the
    // proposal starts with ", ", and a point in the first name stays because the name no longer
    // starts with it.
    const Case cases[] = {
        {".Muster", "Anna", "Muster, Anna.qmkopfnoten"},
        {"...Weiß", "Lena", "Weiß, Lena.qmkopfnoten"},
        {"Muster.", "Anna", "Muster., Anna.qmkopfnoten"},
        {"", ".Ben", ", .Ben.qmkopfnoten"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.surname);
        HeadRatingWindow* w = newPupil();
        ASSERT_TRUE(w);
        w->NameEditField->setText(c.surname);
        w->PrenameEditField->setText(c.firstName);
        // Cleared so only this save's proposal is recorded.
        fake->dialogs->saveProposals.clear();
        EXPECT_TRUE(w->doSaveDocument());  // the dialog is cancelled
        ASSERT_EQ(fake->dialogs->saveProposals.size(), 1);
        // Only the file name is compared; the folder is not checked here.
        EXPECT_EQ(QFileInfo(fake->dialogs->saveProposals.first()).fileName(), QString::fromUtf8(c.proposed));
        w->dirty = false;
        w->close();
    }
}

TEST_F(PupilDocumentWindowTest, FailedWriteIsToldAndKeepsTheWindowDirty)
{
    HeadRatingWindow* w = newPupil();
    QTest::keyClicks(w->PrenameEditField, "Anna");
    // The subfolder does not exist, so the write must fail.
    w->f = home.file("fehlt/anna.qmkopfnoten");
    answerWith("OKButton");
    // saveDocument reports the failure as false and leaves the window dirty.
    EXPECT_FALSE(w->saveDocument());
    EXPECT_TRUE(w->dirty);
    ASSERT_EQ(shownTexts.size(), 1);
    EXPECT_TRUE(shownTexts[0].contains("Sichern fehlgeschlagen"));
    EXPECT_TRUE(shownTexts[0].contains("anna.qmkopfnoten"));

    // The close question's "Sichern" then keeps the window open.
    answerWith("ActionButton");
    answerWith("OKButton");
    // Returns true here because the window stays open.
    EXPECT_TRUE(w->Event_CancelClose());
    EXPECT_TRUE(shownTexts[1].contains("Sollen diese vor dem Schließen gesichert werden?"));
    EXPECT_TRUE(w->dirty);
}

TEST_F(PupilDocumentWindowTest, AFullDiskIsToldInGermanAndKeepsFileAndWindow)
{
    // Runs only where a small full-able disk can be mounted; otherwise the test is skipped with
    // its reason.
    const FullDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason().toStdString();
    HeadRatingWindow* w = newPupil();
    QTest::keyClicks(w->PrenameEditField, "Anna");
    const QString path = disk.file("anna.qmkopfnoten");
    fake->dialogs->saveAnswers.push_back(path);
    // The first save still fits, giving a file whose bytes must survive the failed one.
    ASSERT_TRUE(w->doSaveDocument());
    const QByteArray old = readFile(path);
    disk.fill();

    // A rating changed, Ctrl+S: nothing fits any more.
    w->s->setRating(AV, LB, "1", 5);
    // 3000 extra characters make the new document larger than the old one, so it cannot fit in the
    // old file's space. They also test cutting long names short in messages.
    w->NameEditField->insert(QString(3000, QLatin1Char('M')));
    answerWith("OKButton");
    // The shortcut goes through the same save path a teacher uses.
    QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(shownTexts.size(), 1);
    EXPECT_TRUE(shownTexts[0].contains("Sichern fehlgeschlagen"));
    EXPECT_TRUE(shownTexts[0].contains("Auf dem Datenträger ist nicht genug Platz frei.")) << shownTexts[0].toStdString();
    // The old file is unchanged: a save that fails does not truncate it.
    EXPECT_EQ(readFile(path), old);
    EXPECT_TRUE(w->dirty);

    // So Ctrl+W still asks.
    answerWith("CancelButton");
    QTest::keyClick(w, Qt::Key_W, Qt::ControlModifier);
    ASSERT_EQ(shownTexts.size(), 2);
    // The pupil named, a name this long cut short.
    EXPECT_TRUE(shownTexts[1].contains("Änderungen an „Anna MMM")) << shownTexts[1].toStdString().substr(0, 300);
    // The long surname is cut so the question stays under 500 characters and the title under 100.
    EXPECT_LT(shownTexts[1].size(), 500);
    EXPECT_LT(w->windowTitle().size(), 100);
    EXPECT_TRUE(w->isVisible());
    // Cleared so teardown closes without asking.
    w->dirty = false;
}

TEST_F(PupilDocumentWindowTest, AFileAnotherWindowHoldsIsNeverSavedOver)
{
    HeadRatingWindow* anna = newPupil();
    QTest::keyClicks(anna->PrenameEditField, "Anna");
    QTest::keyClicks(anna->NameEditField, "Muster");
    const QString annaFile = home.file("Muster, Anna.qmkopfnoten");
    fake->dialogs->saveAnswers.push_back(annaFile);
    ASSERT_TRUE(anna->doSaveDocument());
    const QByteArray annaBytes = readFile(annaFile);

    QDir().mkpath(home.file("sub"));
    // A symbolic link in a subfolder, then a hard link under a second name: both reach the same
    // file.
    ASSERT_TRUE(QFile::link(annaFile, home.file("sub/verweis.qmkopfnoten")));
    ASSERT_EQ(::link(QFile::encodeName(annaFile).constData(),
                     QFile::encodeName(home.file("zweiter Name.qmkopfnoten")).constData()),
              0);

    HeadRatingWindow* ben = newPupil();
    QTest::keyClicks(ben->PrenameEditField, "Ben");
    const QString benFile = home.file("ben.qmkopfnoten");
    fake->dialogs->saveAnswers.push_back(benFile);
    ASSERT_TRUE(ben->doSaveDocument());
    // Typed after saving, so ben is dirty from here on.
    QTest::keyClicks(ben->NameEditField, "Beispiel");
    const QByteArray benBytes = readFile(benFile);

    // The same path, the symbolic link, a ".." path typed without extension (completed to the same
    // file), and the hard link. Each is refused.
    for (const QString& target : {annaFile, home.file("sub/verweis.qmkopfnoten"), home.file("sub/../Muster, Anna"),
                                  home.file("zweiter Name.qmkopfnoten")}) {
        SCOPED_TRACE(target.toStdString());
        shownTexts.clear();
        answerWith("OKButton");
        fake->dialogs->saveAnswers.push_back(target);
        // Refused before writing: ben keeps his own file and stays dirty, and anna's file and
        // window are untouched.
        EXPECT_FALSE(ben->doSaveAsDocument());
        ASSERT_EQ(shownTexts.size(), 1);
        EXPECT_TRUE(shownTexts[0].contains("Sichern nicht möglich"));
        // The message names the pupil whose window holds the file.
        EXPECT_TRUE(shownTexts[0].contains("„Anna Muster“")) << shownTexts[0].toStdString();
        EXPECT_EQ(readFile(annaFile), annaBytes);
        EXPECT_EQ(readFile(benFile), benBytes);
        EXPECT_EQ(ben->f, benFile);
        EXPECT_TRUE(ben->dirty);
        EXPECT_EQ(anna->f, annaFile);
        EXPECT_EQ(anna->s->getVorname(), "Anna");
    }
    // A file of its own is still written.
    fake->dialogs->saveAnswers.push_back(home.file("Beispiel, Ben.qmkopfnoten"));
    EXPECT_TRUE(ben->doSaveAsDocument());
    EXPECT_TRUE(readFile(home.file("Beispiel, Ben.qmkopfnoten")).contains("<Name>Beispiel</Name>"));
    EXPECT_EQ(readFile(annaFile), annaBytes);
    // Both are cleared so teardown closes without questions.
    anna->dirty = ben->dirty = false;
}

TEST_F(PupilDocumentWindowTest, AFileChangedOnDiskIsOverwrittenOnlyWhenTheTeacherSaysSo)
{
    const QString path = writeFile("anna.qmkopfnoten", "<QuillmarkKopfnoten><Vorname>Anna</Vorname>"
                                                       "</QuillmarkKopfnoten>");
    HeadRatingWindow* w = openPupil(path);
    ASSERT_TRUE(w);
    QTest::keyClicks(w->NameEditField, "Muster");
    // A colleague saves the same pupil from another computer.
    const QByteArray theirs = "<QuillmarkKopfnoten><Vorname>Anna</Vorname><Name>Kollegin</Name>"
                              "</QuillmarkKopfnoten>";
    // Changes the file behind the open window, as another computer would.
    writeFile("anna.qmkopfnoten", theirs);

    // Cancel on the overwrite question leaves the other version on disk and the window dirty.
    answerWith("CancelButton");
    EXPECT_FALSE(w->saveDocument());
    ASSERT_EQ(shownTexts.size(), 1);
    EXPECT_TRUE(shownTexts[0].contains("„anna.qmkopfnoten“ für „Anna Muster“ wurde inzwischen geändert."))
        << shownTexts[0].toStdString();
    EXPECT_TRUE(shownTexts[0].contains("Überschreiben"));
    EXPECT_EQ(readFile(path), theirs);
    EXPECT_TRUE(w->dirty);

    // "ActionButton" chooses to overwrite.
    answerWith("ActionButton");
    EXPECT_TRUE(w->saveDocument());
    EXPECT_EQ(shownTexts.size(), 2);
    EXPECT_TRUE(readFile(path).contains("<Name>Muster</Name>"));
    EXPECT_FALSE(w->dirty);

    // Saved by this window, the file is ours again: no question.
    QTest::keyClicks(w->NameEditField, "-Meier");
    EXPECT_TRUE(w->saveDocument());
    EXPECT_EQ(shownTexts.size(), 2);
}

TEST_F(PupilDocumentWindowTest, DialogsStartInTheFolderOfPupilDocumentsAndTypedNamesGetTheExtension)
{
    const QString documents = home.file("Dokumente");
    QDir().mkpath(documents);
    // The fake paths decide where the dialogs start; the working directory is set apart so a wrong
    // fallback would show.
    fake->paths->documents = documents;
    fake->paths->working = home.file("build/demo");

    HeadRatingWindow* w = newPupil();
    QTest::keyClicks(w->PrenameEditField, "Lena");
    QTest::keyClicks(w->NameEditField, "Schmidt");
    // A name typed without extension.
    fake->dialogs->saveAnswers.push_back(documents + "/Lena Schmidt");
    ASSERT_TRUE(w->doSaveDocument());
    // The first proposal lies in the documents folder and has the form "surname, first name".
    EXPECT_EQ(fake->dialogs->saveProposals, QStringList({documents + "/Schmidt, Lena.qmkopfnoten"}));
    // The extension is added to the typed name, and no file without it is made.
    EXPECT_EQ(w->f, documents + "/Lena Schmidt.qmkopfnoten");
    EXPECT_TRUE(readFile(w->f).contains("<Vorname>Lena</Vorname>"));
    EXPECT_FALSE(QFile::exists(documents + "/Lena Schmidt"));
    EXPECT_FALSE(w->dirty);

    // Save-as into another folder: that folder is the one used last.
    const QString klasse = home.file("Klasse 4b");
    QDir().mkpath(klasse);
    fake->dialogs->saveAnswers.push_back(klasse + "/Lena");
    ASSERT_TRUE(w->doSaveAsDocument());
    // The copy proposal keeps the current file's folder and name, with " Kopie" added.
    EXPECT_EQ(fake->dialogs->saveProposals.value(1), documents + "/Lena Schmidt Kopie.qmkopfnoten");
    EXPECT_EQ(w->f, klasse + "/Lena.qmkopfnoten");
    app->_kFileMenuSchueleroeffnen_Action();
    // The open dialog starts in the folder last saved into.
    EXPECT_EQ(fake->dialogs->openFolders, QStringList({klasse}));

    // A typed name whose completed form exists: asked before it is replaced.
    HeadRatingWindow* other = newPupil();
    QTest::keyClicks(other->PrenameEditField, "Tom");
    // writeFile returns an empty path on failure, which leaves tom empty and stops the test at the
    // next line.
    const QByteArray tom = writeFile("Klasse 4b/Tom.qmkopfnoten", "<QuillmarkKopfnoten/>").isEmpty()
                               ? QByteArray()
                               : readFile(klasse + "/Tom.qmkopfnoten");
    ASSERT_FALSE(tom.isEmpty());
    fake->dialogs->saveAnswers.push_back(klasse + "/Tom");
    answerWith("CancelButton");
    EXPECT_FALSE(other->doSaveAsDocument());
    // With no surname typed, the proposal starts with ", ".
    EXPECT_EQ(fake->dialogs->saveProposals.value(2), klasse + "/, Tom.qmkopfnoten");
    ASSERT_EQ(shownTexts.size(), 1);
    // The question names the completed file and the pupil, so the teacher sees what would be
    // replaced.
    EXPECT_TRUE(shownTexts[0].contains("„Tom.qmkopfnoten“ durch „Tom“ ersetzen?")) << shownTexts[0].toStdString();
    EXPECT_EQ(readFile(klasse + "/Tom.qmkopfnoten"), tom);
    // A cancelled replacement leaves the window without a file and still dirty.
    EXPECT_TRUE(other->f.isEmpty());
    EXPECT_TRUE(other->dirty);
    // Told to replace it, the save goes ahead.
    fake->dialogs->saveAnswers.push_back(klasse + "/Tom");
    answerWith("ActionButton");
    EXPECT_TRUE(other->doSaveAsDocument());
    EXPECT_TRUE(readFile(klasse + "/Tom.qmkopfnoten").contains("<Vorname>Tom</Vorname>"));

    // A folder that has gone: the documents folder again, never the working directory.
    w->dirty = other->dirty = false;
    w->close();
    other->close();
    // Removes the last used folder so the next open must fall back.
    ASSERT_TRUE(QDir(klasse).removeRecursively());
    app->_kFileMenuSchueleroeffnen_Action();
    // A folder that no longer exists is replaced by the documents folder, not by the working
    // directory.
    EXPECT_EQ(fake->dialogs->openFolders.value(1), documents);
}

TEST_F(PupilDocumentWindowTest, ControlCharactersInNamesBecomeSpacesAsTheyAreEntered)
{
    HeadRatingWindow* w = newPupil();
    QTest::keyClicks(w->PrenameEditField, "Anna");
    // A paste bypasses typing, so the vertical tab must be caught on insert and turned into a
    // space.
    w->PrenameEditField->insert(QStringLiteral("\vLena"));  // as a paste puts it in
    EXPECT_EQ(w->PrenameEditField->text(), "Anna Lena");
    // The cursor stays after the pasted text: 9 is the length of "Anna Lena".
    EXPECT_EQ(w->PrenameEditField->cursorPosition(), 9);
    EXPECT_EQ(w->s->getVorname(), "Anna Lena");
    w->NameEditField->insert(QStringLiteral("Mus\tter\r\n"));
    // Tab, carriage return and line feed each become one space: "Mus\tter\r\n" gives "Mus ter  "
    // with two trailing spaces.
    EXPECT_EQ(w->s->getName(), "Mus ter  ");
    EXPECT_TRUE(w->dirty);
    const QString path = home.file("anna.qmkopfnoten");
    fake->dialogs->saveAnswers.push_back(path);
    EXPECT_TRUE(w->doSaveDocument());
    EXPECT_TRUE(readFile(path).contains("<Vorname>Anna Lena</Vorname>"));
    EXPECT_FALSE(w->dirty);
}

TEST_F(PupilDocumentWindowTest, SexOutOfRangeSelectsNoRowAndIsKept)
{
    const QString path = writeFile("sex.qmkopfnoten", "<QuillmarkKopfnoten><Vorname>Kim</Vorname>"
                                                      "<Geschlecht>5</Geschlecht><Klasse>3</Klasse>"
                                                      "<Kopfnoten>1000000</Kopfnoten></QuillmarkKopfnoten>");
    HeadRatingWindow* w = openPupil(path);
    ASSERT_TRUE(w);
    // A stored sex of 5 matches no row, so no row is selected, yet the value 5 is kept and saved.
    EXPECT_EQ(w->SexPopupMenu->currentIndex(), -1);
    EXPECT_EQ(w->s->getGeschlecht(), 5);
    EXPECT_TRUE(fake->dialogs->log.isEmpty());  // seven digits for seven criteria: no warning
    EXPECT_TRUE(w->saveDocument());
    const QByteArray bytes = readFile(path);
    EXPECT_TRUE(bytes.contains("<Geschlecht>5</Geschlecht>"));
    EXPECT_TRUE(bytes.contains("<Klasse>3</Klasse>"));
    // Choosing a row sets the sex.
    w->SexPopupMenu->setCurrentIndex(0);
    EXPECT_EQ(w->s->getGeschlecht(), 0);
    EXPECT_TRUE(w->dirty);
}

TEST_F(PupilDocumentWindowTest, DigitsThatMayHaveShiftedAreToldBeforeTheRatingsShow)
{
    const QString path = writeFile("alt.qmkopfnoten",
                                   "<QuillmarkKopfnoten><Kopfnoten>12345</Kopfnoten></QuillmarkKopfnoten>");
    // The warning's OK also records how many rows the list showed at that moment.
    answerOkNotingRows();
    HeadRatingWindow* w = openPupil(path);
    ASSERT_EQ(shownTexts.size(), 1);
    EXPECT_TRUE(shownTexts[0].contains("5 Kopfnoten")) << shownTexts[0].toStdString();
    EXPECT_TRUE(shownTexts[0].contains("7 Kriterien"));
    // The five stored digits are padded with zeros to seven: "12345" gives "1234500".
    EXPECT_EQ(w->s->getKopfnotenString(), "1234500");
    // The padding alone does not make the window dirty.
    EXPECT_FALSE(w->dirty);
    // Told before the list showed any rating, and the list shows them afterwards.
    EXPECT_EQ(rowsWhileAsked, QList<int>({0}));
    EXPECT_GT(w->KatListBox->rowCount(), 0);
}

TEST_F(PupilDocumentWindowTest, ACriterionThatReadsDifferentlyHereIsNamedBeforeTheListShowsAndTheFileStays)
{
    // Saved on a catalogue in which group 2 was "Mündliche Mitarbeit".
    const QString path = writeFile(
        "anders.qmkopfnoten",
        "<QuillmarkKopfnoten><Vorname>Lena</Vorname><Kopfnoten>1200000</Kopfnoten>"
        "<KopfnotenSatzgruppen>1|2|3|4|5|6|7</KopfnotenSatzgruppen>"
        "<Kriterium Satzgruppe=\"1\">Ist neugierig</Kriterium>"
        "<Kriterium Satzgruppe=\"2\">Mündliche Mitarbeit</Kriterium></QuillmarkKopfnoten>");
    // Kept to prove the open writes nothing back.
    const QByteArray before = readFile(path);
    answerOkNotingRows();
    HeadRatingWindow* w = openPupil(path);
    ASSERT_TRUE(w);
    ASSERT_EQ(shownTexts.size(), 1);
    // Only the criterion whose text differs is named; the matching one is not.
    EXPECT_TRUE(shownTexts[0].contains("„Mündliche Mitarbeit“")) << shownTexts[0].toStdString();
    EXPECT_FALSE(shownTexts[0].contains("„Ist neugierig“"));
    EXPECT_EQ(rowsWhileAsked, QList<int>({0}));
    // The rating of group 1 stands; that of the other criterion is on no criterion.
    EXPECT_EQ(w->s->getRating(AV, LB, "1"), 5);
    EXPECT_EQ(w->s->getRating(AV, LB, "2"), 0);
    EXPECT_FALSE(w->dirty);
    // Unchanged on disk until the teacher saves; closing asks nothing.
    EXPECT_EQ(readFile(path), before);
    // The window is clean, so closing asks nothing and the file is still unchanged afterwards.
    w->close();
    EXPECT_EQ(pupilWindows(), 0);
    EXPECT_EQ(readFile(path), before);
}

TEST_F(PupilDocumentWindowTest, OpeningTheSameDocumentAgainBringsItsWindowToTheFront)
{
    HeadRatingWindow* w = newPupil();
    const QString path = home.file("eins.qmkopfnoten");
    fake->dialogs->saveAnswers.push_back(path);
    // Saves an empty pupil to make the file, then closes that window so the next open creates a
    // new one.
    w->doSaveDocument();
    w->close();
    HeadRatingWindow* first = openPupil(path);
    // Set without saving, so the check at the end shows the window was reused, not reloaded.
    first->PrenameEditField->setText("Änderung");
    // A second window makes the count 2 and the lookup must pick the right one.
    newPupil();
    EXPECT_EQ(pupilWindows(), 2);
    // A path with "./" names the same file and must bring back the same window.
    HeadRatingWindow* again = openPupil(home.path() + "/./eins.qmkopfnoten");
    EXPECT_EQ(again, first);
    EXPECT_EQ(pupilWindows(), 2);
    // A hard link is the same file under another name.
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(home.file("zwei.qmkopfnoten")).constData()),
              0);
    // The hard link is matched to the open window too, not only identical paths.
    EXPECT_EQ(openPupil(home.file("zwei.qmkopfnoten")), first);
    EXPECT_EQ(pupilWindows(), 2);
    EXPECT_EQ(first->PrenameEditField->text(), "Änderung");  // nothing lost
}

TEST_F(PupilDocumentWindowTest, EveryMessageAboutAPupilNamesThePupil)
{
    // A pupil window as the teacher fills it in; nothing typed keeps it nameless.
    const auto pupil = [this](const QString& first, const QString& last) {
        // Nothing typed leaves both fields empty, so the window stays nameless.
        HeadRatingWindow* w = newPupil();
        QTest::keyClicks(w->PrenameEditField, first);
        QTest::keyClicks(w->NameEditField, last);
        return w;
    };
    // Two digits for seven criteria, so opening the document raises the check message.
    const auto document = [this](const QString& file, const QString& first, const QString& last) {
        // Two ratings for seven criteria: told before the ratings show.
        return writeFile(file, "<QuillmarkKopfnoten><Vorname>" + first.toUtf8() + "</Vorname><Name>" + last.toUtf8()
                                   + "</Name><Kopfnoten>12</Kopfnoten></QuillmarkKopfnoten>");
    };
    using Provoke = std::function<void(const QString& first, const QString& last)>;
    struct Case {
        const char* name;
        Provoke provoke;
        const char* unnamed;  // the wording while no name is typed
        const char* named;    // with "Anna Muster" typed
    };
    // Each case provokes exactly one message, once with no name typed and once named.
    const Case cases[] = {
        {"close question",
         [&](const QString& first, const QString& last) {
             HeadRatingWindow* w = pupil(first, last);
             w->dirty = true;
             // Cancel on the close question stops the close, and the question is the one message.
             answerWith("CancelButton");
             w->close();
         },
         "Änderungen sichern?", "Änderungen an „Anna Muster“ sichern?"},
        {"file changed on disk",
         [&](const QString& first, const QString& last) {
             HeadRatingWindow* w = pupil(first, last);
             w->f = home.file("geaendert.qmkopfnoten");
             // Writes the file first so the window holds it; the second write by writeFile makes
             // it changed on disk.
             ASSERT_TRUE(w->saveDocument());
             writeFile("geaendert.qmkopfnoten", "<QuillmarkKopfnoten><Name>Kollegin</Name></QuillmarkKopfnoten>");
             answerWith("CancelButton");
             EXPECT_FALSE(w->saveDocument());
         },
         "„geaendert.qmkopfnoten“ wurde inzwischen geändert.",
         "„geaendert.qmkopfnoten“ für „Anna Muster“ wurde inzwischen geändert."},
        {"typed name completed to an existing file",
         [&](const QString& first, const QString& last) {
             // The existing file, hit by a typed name without extension.
             writeFile("vorhanden.qmkopfnoten", "<QuillmarkKopfnoten/>");
             HeadRatingWindow* w = pupil(first, last);
             fake->dialogs->saveAnswers.push_back(home.file("vorhanden"));
             answerWith("CancelButton");
             EXPECT_FALSE(w->doSaveAsDocument());
         },
         "„vorhanden.qmkopfnoten“ ersetzen?", "„vorhanden.qmkopfnoten“ durch „Anna Muster“ ersetzen?"},
        {"file held by another window",
         [&](const QString& first, const QString& last) {
             // ben saves first, so his file is held when the second window tries to save into it.
             HeadRatingWindow* ben = pupil("Ben", "");
             ben->f = home.file("ben.qmkopfnoten");
             ASSERT_TRUE(ben->saveDocument());
             HeadRatingWindow* w = pupil(first, last);
             fake->dialogs->saveAnswers.push_back(ben->f);
             answerWith("OKButton");
             EXPECT_FALSE(w->doSaveAsDocument());
         },
         "Bitte sichern Sie diesen Schüler unter einem anderen Namen.",
         "Bitte sichern Sie „Anna Muster“ unter einem anderen Namen."},
        {"write failed",
         [&](const QString& first, const QString& last) {
             HeadRatingWindow* w = pupil(first, last);
             // The folder does not exist, so the save fails and tells it.
             w->f = home.file("fehlt/x.qmkopfnoten");
             answerWith("OKButton");
             EXPECT_FALSE(w->saveDocument());
         },
         "Der Schüler konnte nicht in „x.qmkopfnoten“ gesichert werden",
         "„Anna Muster“ konnte nicht in „x.qmkopfnoten“ gesichert werden"},
        {"opened from a document for another catalogue",
         [&](const QString& first, const QString& last) {
             answerWith("OKButton");
             EXPECT_TRUE(openPupil(document("zwei.qmkopfnoten", first, last)));
         },
         "Kopfnoten prüfen", "Kopfnoten von „Anna Muster“ prüfen"},
        {"brought back from a recovery copy",
         [&](const QString& first, const QString& last) {
             HeadRatingWindow* w = newPupil();
             answerWith("OKButton");
             QFile copy(document("kopie.qmkopfnoten", first, last));
             ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
             // Restored from the copy's bytes, which raises the same check message as opening the
             // file.
             EXPECT_TRUE(w->restoreRecoveryCopy(copy.readAll(), QString(), {}));
         },
         "Kopfnoten prüfen", "Kopfnoten von „Anna Muster“ prüfen"},
        {"hand-over with nothing selected",
         [&](const QString& first, const QString& last) {
             HeadRatingWindow* w = pupil(first, last);
             answerWith("ActionButton");
             // Nothing is selected, so the hand-over is told and stops.
             w->DoTransfer();
         },
         "Keine Kriterien ausgewählt", "Keine Kriterien für „Anna Muster“ ausgewählt"},
        {"hand-over of an unrated criterion",
         [&](const QString& first, const QString& last) {
             HeadRatingWindow* w = pupil(first, last);
             // Expands group row 1 and selects row 3, a criterion with no rating.
             w->KatListBox->setExpanded(1, true);
             w->KatListBox->rowItem(3)->setSelected(true);
             answerWith("ActionButton");
             w->DoTransfer();
         },
         "Nichts zu übernehmen", "Für „Anna Muster“ nichts zu übernehmen"},
        {"hand-over of a criterion without a Du sentence",
         [&](const QString& first, const QString& last) {
             // Du mode makes the hand-over look for the Du sentences, which the update below
             // removed for group 3.
             app->prefs()->SetUseDu(true);
             HeadRatingWindow* w = pupil(first, last);
             // The rating is set so the criterion is not the unrated case; it then fails only for
             // the missing sentence.
             w->s->setRating(AV, LB, "3", 2);
             w->KatListBox->setExpanded(1, true);
             w->KatListBox->rowItem(4)->setSelected(true);
             answerWith("ActionButton");
             w->DoTransfer();
             // Restored so later cases run in the default mode.
             app->prefs()->SetUseDu(false);
         },
         "dieses Kriterium wird nicht übernommen.", "dieses Kriterium wird für „Anna Muster“ nicht übernommen."},
    };
    // Clears the Du sentences of group 3 before any case runs; the last case relies on this. A
    // target process is also set for the hand-over cases.
    ASSERT_TRUE(app->sentenceDatabase()->execute("UPDATE Kopfnotensaetze SET DuSatz = '' WHERE Satzgruppennr = 3"));
    app->prefs()->SetTargetProcessname("Writer");
    for (const Case& c : cases) {
        for (const bool named : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (named ? ", named" : ", no name"));
            shownTexts.clear();
            c.provoke(named ? "Anna" : "", named ? "Muster" : "");
            // Every queued answer was used, so the message really asked.
            EXPECT_TRUE(fake->dialogs->execAnswers.empty()) << "not asked";
            ASSERT_EQ(shownTexts.size(), 1);
            EXPECT_TRUE(shownTexts[0].contains(QString::fromUtf8(named ? c.named : c.unnamed)))
                << shownTexts[0].toStdString();
            // Leftovers are cleared, every visible pupil window is closed clean, and the files are
            // removed, so the next pass starts fresh.
            fake->dialogs->execAnswers.clear();
            fake->dialogs->saveAnswers.clear();
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* h = qobject_cast<HeadRatingWindow*>(top); h && h->isVisible()) {
                    h->dirty = false;
                    h->close();
                }
            for (const char* file : {"geaendert.qmkopfnoten", "vorhanden.qmkopfnoten", "ben.qmkopfnoten"})
                QFile::remove(home.file(file));
        }
    }
}

}  // namespace
