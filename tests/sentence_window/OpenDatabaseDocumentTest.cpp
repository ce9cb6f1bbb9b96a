// A sentence database handed over by the system goes through the preferences
// dialog; the message names it only when it opened.
#include <QDir>
#include <QFile>
#include <QAbstractButton>
#include <QLabel>
#include <QPointer>

#include "FileTypes.h"
#include "ExtendedEditField.h"
#include "HeadRatingWindow.h"
#include "PrefsDialog.h"
#include "SessionEnd.h"
#include "SentenceDbFixture.h"
#include "AppFixture.h"

namespace {

class OpenDatabaseDocumentTest : public AppFixture {
protected:
    // The fixture is built with the menu option set. Every test in it starts from the database
    // "alt.avo", which SetUp makes, stores in the preferences and opens.
    OpenDatabaseDocumentTest() : AppFixture({.menu = true}) {}
    // The config directory is created and made the prefs path before a fresh PreferencesClass is
    // installed. Anything the preferences save therefore lands in this test's own home, where
    // savedDatabaseName looks for it.
    void SetUp() override
    {
        AppFixture::SetUp();
        FileTypes::Initialize();
        PrefsDialog::registerClass();
        QDir(home.path()).mkpath("config");
        fake->paths->prefs = home.file("config");
        app->setPrefs(std::make_unique<PreferencesClass>());
        makeDatabase(home.file("alt.avo"), 1);
        app->prefs()->SetSentencesDBName(home.file("alt.avo"));
        // If "alt.avo" does not open, the test stops here, because every later check compares
        // against it as the previous database.
        ASSERT_TRUE(app->OpenSentenceDBwithName(home.file("alt.avo")));
    }
    // Writes a database holding one sentence record. bestGrade is stored in that record, so a
    // database made with 6 can be told apart from "alt.avo", which was made with 1, through
    // pBestNoteString.
    static void makeDatabase(const QString& path, int bestGrade)
    {
        SentenceDbFixture db(path);
        db.saetze("Arbeitsverhalten", "Fleiß", "Alle", bestGrade, 1, 4, 1, {"_ arbeitet gut."});
        db.close();
    }
    QString savedDatabaseName() const
    {
        // Reads the preferences file back from disk rather than asking app->prefs(), so the tests
        // check what was written and not only what is held in memory.
        QFile file(QDir(fake->paths->prefs).filePath("de.quillmark.qm11.prf"));
        // A missing file yields "(not saved)" instead of an empty name, so an expected path can
        // never match it by accident.
        if (!file.open(QIODevice::ReadOnly))
            return "(not saved)";
        QTextStream in(&file);
        PreferencesClass saved;
        saved.Read(in);
        return saved.GetSentencesDBName();
    }
};

TEST_F(OpenDatabaseDocumentTest, ADatabaseThatOpensBecomesTheSentenceDatabase)
{
    // Both extensions are tried in turn, and each round starts with the previous round's file in
    // use.
    for (const char* name : {"Schweiz.rbd", "Neu.avo"}) {
        // The log is cleared each round so that the expectation below holds only this round's
        // message.
        fake->dialogs->log.clear();
        const QString path = home.file(name);
        makeDatabase(path, 6);
        app->Event_OpenDocument(path);
        EXPECT_EQ(fake->dialogs->log,
                  QStringList({QStringLiteral("plain Aktuell verwendete Formulierungshilfen-Datenbank: \n") + name}));
        // The stored name may use native separators, so it is normalised before being compared
        // with the forward-slash path.
        EXPECT_EQ(QDir::fromNativeSeparators(app->prefs()->GetSentencesDBName()), path);
        EXPECT_EQ(QDir::fromNativeSeparators(savedDatabaseName()), path);
        ASSERT_TRUE(app->sentenceDatabase() && app->sentenceDatabase()->isOpen());
        // "6" can only come from the newly made file, since "alt.avo" holds 1.
        EXPECT_EQ(app->sentenceDatabase()->pBestNoteString, "6");
        // Runs pending deferred deletes, so a dialog closed with deleteLater is gone before
        // exists() is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(PrefsDialog::exists()) << "the dialog closes after saving";
    }
}

TEST_F(OpenDatabaseDocumentTest, AFileThatDoesNotOpenLeavesThePreviousDatabaseInUse)
{
    const QString broken = home.file("kaputt.rbd");
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 4096 bytes of 'x' make a file that exists but is not a database.
        f.write(QByteArray(4096, 'x'));
    }
    QString header;
    // The queued answer handles the next modal dialog: it records the header label's text and
    // returns 1.
    fake->dialogs->execAnswers.push_back([&](QDialog& d) {
        header = d.findChild<QLabel*>("HeaderText")->text();
        return 1;
    });
    app->Event_OpenDocument(broken);
    EXPECT_EQ(header, "Formulierungshilfen nicht gefunden!");
    // No confirmation naming a database in use may appear. The log is printed on failure.
    EXPECT_FALSE(fake->dialogs->log.join('\n').contains("Aktuell verwendete")) << fake->dialogs->log.join('\n').toStdString();
    // The in-memory name, the saved name and the open database all still point at "alt.avo".
    EXPECT_EQ(app->prefs()->GetSentencesDBName(), home.file("alt.avo"));
    EXPECT_EQ(savedDatabaseName(), home.file("alt.avo"));
    ASSERT_TRUE(app->sentenceDatabase());
    EXPECT_TRUE(app->sentenceDatabase()->isOpen());
    EXPECT_EQ(QFileInfo(app->sentenceDatabase()->databaseFile()).fileName(), "alt.avo");
}

// A database handed over while a pupil's save question is open (the
// teacher pressed Strg+W): nothing switches under the open question. The
// switch waits for her answer and goes on only once the window has closed;
// after "Abbrechen" the database in use stays, she is told so, and she is not
// asked a second time.
TEST_F(OpenDatabaseDocumentTest, ADatabaseHandedOverWhileAPupilsQuestionIsOpenWaitsForItsAnswer)
{
    // The pupil window class must be registered before _kFileMenuSNew_Action can make one.
    HeadRatingWindow::registerClass();
    const QString swiss = home.file("Schweiz.rbd");
    makeDatabase(swiss, 6);
    // Each case gives the button clicked on the save question and whether the database should have
    // changed afterwards.
    const struct {
        const char* button;
        bool switches;
    } cases[] = {{"CancelButton", false}, {"AlternateButton", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // Each round starts again from "alt.avo", both opened and stored, whatever the previous
        // round switched to.
        ASSERT_TRUE(app->OpenSentenceDBwithName(home.file("alt.avo")));
        app->prefs()->SetSentencesDBName(home.file("alt.avo"));
        app->_kFileMenuSNew_Action();
        // The new pupil window need not be the active window, so a visible HeadRatingWindow among
        // the top-level widgets is taken instead.
        auto* pupil = qobject_cast<HeadRatingWindow*>(QApplication::activeWindow());
        if (!pupil)
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* h = qobject_cast<HeadRatingWindow*>(w); h && h->isVisible())
                    pupil = h;
        ASSERT_NE(pupil, nullptr);
        const QPointer<HeadRatingWindow> guarded = pupil;
        pupil->PrenameEditField->setText("Anna");
        // Typing a prename makes the window dirty, so closing it asks the save question.
        ASSERT_TRUE(pupil->dirty);
        fake->dialogs->log.clear();
        QStringList told;
        // This first answer runs while the save question is open. It queues the hand-over behind
        // the open questions, checks that "alt.avo" is still in use at that moment, and then
        // clicks the case's button.
        fake->dialogs->execAnswers.push_back([&](QDialog& d) {
            // Handed over now, as by a second start (its files wait their turn).
            app->sessionEnd().afterQuestions("documents", [&] { app->Event_OpenDocument(swiss); });
            EXPECT_EQ(QFileInfo(app->sentenceDatabase()->databaseFile()).fileName(), "alt.avo");
            d.findChild<QAbstractButton*>(c.button)->click();
            return 0;
        });
        // The answers to what follows: the messages, read.
        for (int i = 0; i < 2; ++i)
            fake->dialogs->execAnswers.push_back([&](QDialog& d) {
                for (QLabel* l : d.findChildren<QLabel*>())
                    told << l->text();
                return 1;
            });
        // Closing raises the save question. qWait lets the queued hand-over and any messages run
        // before the checks.
        pupil->close();
        QTest::qWait(50);
        const QString all = told.join('\n');
        // Exactly one MessageDialog was executed, which is the save question, so the teacher was
        // not asked again.
        EXPECT_EQ(fake->dialogs->log.filter("exec MessageDialog").size(), 1) << "asked once: " << fake->dialogs->log.join(" | ").toStdString();
        EXPECT_EQ(QFileInfo(app->sentenceDatabase()->databaseFile()).fileName(), c.switches ? "Schweiz.rbd" : "alt.avo");
        // A window closed for the switch is gone: it is looked at through a
        // guarded pointer.
        EXPECT_EQ(!guarded.isNull() && guarded->isVisible(), !c.switches);
        // After "Abbrechen" the window is still open and dirty. An answer clicking AlternateButton
        // is queued so the second close can go through.
        if (!c.switches) {
            EXPECT_TRUE(all.contains("Datenbank nicht gewechselt!")) << all.toStdString();
            EXPECT_TRUE(all.contains("Die bisherige Datenbank „alt.avo“ bleibt in Gebrauch.")) << all.toStdString();
            fake->dialogs->execAnswers.push_back([](QDialog& d) {
                d.findChild<QAbstractButton*>("AlternateButton")->click();
                return 0;
            });
            pupil->close();
        }
        // Leftover answers are dropped so they cannot answer a dialog in the next round.
        fake->dialogs->execAnswers.clear();
        closeAllWindows();
    }
}

}  // namespace
