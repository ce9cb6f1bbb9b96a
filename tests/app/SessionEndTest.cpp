// The end of the desktop session with unsaved pupils: where the session
// manager allows a question, the teacher is asked as "Beenden" asks and may
// cancel; where nothing can be asked (SIGTERM, SIGHUP), every unsaved pupil is
// kept as a recovery copy in the program's own folder, never in the teacher's
// file, and the next start brings them back, unsaved, with their files. A
// copy goes once its pupil is saved or discarded.

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSessionManager>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <csignal>

#include "AppFixture.h"
#include "ExtendedEditField.h"
#include "HeadRatingWindow.h"
#include "RecoveryCopies.h"
#include "SessionEnd.h"

// Last: its macros (Bool, Status) would clash with the headers above.
#include <X11/ICE/ICElib.h>

namespace {

class SessionEndTest : public AppFixture {
protected:
    SessionEndTest() : AppFixture({.menu = true, .prefs = true}) {}
    void SetUp() override
    {
        AppFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(openNewDatabase(home.file("s.avo"), [](SentenceDbFixture& fx) {
            fx.criterion("Arbeitsverhalten", "Sorgfalt", 1, "Arbeitet sauber")
                .criterion("Arbeitsverhalten", "Sorgfalt", 2, "Ist pünktlich");
        }));
        HeadRatingWindow::registerClass();
        app->setRecoveryFolder(home.file("daten/Wiederherstellung"));
    }
    void TearDown() override
    {
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGHUP, SIG_DFL);
        AppFixture::TearDown();
    }

    HeadRatingWindow* newPupil(const QString& first, const QString& last)
    {
        // The new window is the one that was not there before (a window
        // closed earlier may have left its address to the new one).
        const QList<HeadRatingWindow*> before = pupilWindows();
        app->_kFileMenuSNew_Action();
        HeadRatingWindow* w = nullptr;
        for (HeadRatingWindow* h : pupilWindows())
            if (!before.contains(h))
                w = h;
        EXPECT_NE(w, nullptr);
        if (w) {
            w->PrenameEditField->setText(first);
            w->NameEditField->setText(last);
        }
        return w;
    }
    static QList<HeadRatingWindow*> pupilWindows()
    {
        QList<HeadRatingWindow*> found;
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* h = qobject_cast<HeadRatingWindow*>(t); h && h->isVisible())
                found << h;
        return found;
    }
    // The copies in the folder (each with its lock file beside it).
    QStringList copiesInFolder() const
    {
        return QDir(app->recoveryFolder()).entryList({"*.qmkopie"}, QDir::Files, QDir::Name);
    }
    static QByteArray bytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // A pupil's save question ("Änderungen an „Anna Muster“ sichern?").
    static QString questionOf(QDialog& d)
    {
        for (QLabel* l : d.findChildren<QLabel*>())
            if (l->text().startsWith("Änderungen an"))
                return l->text();
        return QString();
    }
    // The next message dialog: its texts into `texts`, then `button` pressed.
    void answer(const char* button, QStringList* texts = nullptr)
    {
        fake->dialogs->execAnswers.push_back([button, texts](QDialog& d) {
            if (texts)
                for (QLabel* l : d.findChildren<QLabel*>())
                    *texts << l->text();
            if (QAbstractButton* b = d.findChild<QAbstractButton*>(button))
                b->click();
            return 0;
        });
    }

};

TEST_F(SessionEndTest, SigtermKeepsUnsavedPupilsAndTheNextStartBringsThemBack)
{
    // A pupil saved in the teacher's file, then changed; a new pupil never
    // saved; a pupil with nothing unsaved.
    HeadRatingWindow* saved = newPupil("Anna", "Muster");
    const QString annaFile = home.file("Anna.qmkopfnoten");
    saved->setDocumentFile(annaFile);
    ASSERT_TRUE(saved->saveDocument());
    const QByteArray teachersFile = bytes(annaFile);
    saved->NameEditField->setText("Muster-Berg");
    ASSERT_TRUE(saved->dirty);
    newPupil("Ben", "");
    HeadRatingWindow* clean = newPupil("Clara", "");
    clean->setDocumentFile(home.file("Clara.qmkopfnoten"));
    ASSERT_TRUE(clean->saveDocument());

    app->connectSessionEndSignals();
    ::raise(SIGTERM);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !quits.empty(); }, 5000));
    EXPECT_EQ(quits, std::vector<int>({0}));
    EXPECT_EQ(bytes(annaFile), teachersFile) << "the teacher's file is never written without the teacher";
    EXPECT_EQ(copiesInFolder().size(), 2) << "two pupils kept, the one with nothing unsaved not";

    // The program ends (and lets go of its copies); the next start brings
    // the two pupils back.
    closeAllWindows();
    app->setRecoveryFolder(app->recoveryFolder());
    ASSERT_TRUE(pupilWindows().isEmpty());
    QStringList message;
    answer("ActionButton", &message);
    app->restoreRecoveryCopies();
    ASSERT_FALSE(message.isEmpty());
    EXPECT_EQ(message.first(), "Ungesicherte Schüler wiederhergestellt");
    for (const char* line : {"\n• Anna Muster-Berg (Anna.qmkopfnoten)", "\n• Ben (noch nie gesichert)"})
        EXPECT_TRUE(message.join('\n').contains(line)) << message.join('\n').toStdString();

    const QList<HeadRatingWindow*> back = pupilWindows();
    ASSERT_EQ(back.size(), 2);
    HeadRatingWindow* anna = back[0]->f.isEmpty() ? back[1] : back[0];
    HeadRatingWindow* ben = anna == back[0] ? back[1] : back[0];
    EXPECT_EQ(anna->f, annaFile);
    EXPECT_EQ(anna->NameEditField->text(), "Muster-Berg");
    EXPECT_EQ(anna->PrenameEditField->text(), "Anna");
    EXPECT_TRUE(anna->dirty) << "still unsaved";
    EXPECT_EQ(ben->f, QString());
    EXPECT_EQ(ben->PrenameEditField->text(), "Ben");
    EXPECT_TRUE(ben->dirty);
    EXPECT_EQ(bytes(annaFile), teachersFile);

    // Saved: Anna's copy goes, and her file holds what was brought back.
    ASSERT_TRUE(anna->_kFileMenuSchuelersichern_Action());
    EXPECT_FALSE(anna->dirty);
    EXPECT_TRUE(bytes(annaFile).contains("Muster-Berg"));
    // (Deleted by the copies' worker a moment later: the save does not wait.)
    EXPECT_TRUE(QTest::qWaitFor([&] { return copiesInFolder().size() == 1; }, 5000)) << "Ben's copy stays";
    // Discarded ("Nicht sichern"): Ben's copy goes.
    answer("AlternateButton");
    EXPECT_TRUE(ben->close());
    EXPECT_TRUE(QTest::qWaitFor([&] { return QDir(app->recoveryFolder()).entryList(QDir::Files).isEmpty(); }, 5000))
        << QDir(app->recoveryFolder()).entryList(QDir::Files).join(' ').toStdString();
}

TEST_F(SessionEndTest, TheSessionManagersQuestionIsAskedAsBeendenAsksIt)
{
    HeadRatingWindow* pupil = newPupil("Anna", "Muster");
    ASSERT_TRUE(pupil->dirty);

    // "Abbrechen" cancels the logout: everything stays open.
    QStringList question;
    answer("CancelButton", &question);
    EXPECT_FALSE(app->sessionEndRequested(true));
    EXPECT_TRUE(question.contains("Änderungen an „Anna Muster“ sichern?")) << question.join('\n').toStdString();
    EXPECT_TRUE(quits.empty());
    EXPECT_TRUE(pupil->isVisible());
    EXPECT_TRUE(app->sentenceDBOpen());

    // No question allowed: the pupil is kept, nothing closes, nothing quits.
    const qsizetype dialogsBefore = fake->dialogs->log.size();
    EXPECT_TRUE(app->sessionEndRequested(false));
    EXPECT_EQ(fake->dialogs->log.size(), dialogsBefore) << "nothing is asked";
    EXPECT_TRUE(quits.empty());
    EXPECT_TRUE(pupil->isVisible());
    EXPECT_EQ(copiesInFolder().size(), 1);

    // Asked again, the teacher discards the pupil: the session may end and
    // the kept copy goes, but the program waits for the session manager's
    // last word (another program may still cancel the logout).
    answer("AlternateButton");
    EXPECT_TRUE(app->sessionEndRequested(true));
    EXPECT_TRUE(quits.empty()) << "never ended inside the commit request";
    EXPECT_FALSE(pupil->isVisible());
    EXPECT_EQ(copiesInFolder(), QStringList());
    app->connectSessionManager();  // its last word comes as the Quit event
    QEvent die(QEvent::Quit);
    QCoreApplication::sendEvent(qApp, &die);
    EXPECT_EQ(quits, std::vector<int>({0}));
    EXPECT_EQ(copiesInFolder(), QStringList());
}

// Pupils made one after another (Strg+N) and pupils brought back at a start
// each show in a place of their own, a step apart, on the screen: none hides
// another.
TEST_F(SessionEndTest, NewAndRestoredPupilsEachShowInAPlaceOfTheirOwn)
{
    const auto eachInItsOwnPlace = [](const QList<HeadRatingWindow*>& windows) {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QList<QPoint> corners;
        for (HeadRatingWindow* w : windows) {
            EXPECT_TRUE(screen.contains(w->geometry())) << w->pupilFullName().toStdString();
            EXPECT_FALSE(corners.contains(w->geometry().topLeft())) << w->pupilFullName().toStdString();
            corners << w->geometry().topLeft();
        }
    };
    for (const char* name : {"Anna", "Ben", "Clara", "Dora"})
        ASSERT_TRUE(newPupil(name, "Muster"));
    ASSERT_EQ(pupilWindows().size(), 4);
    eachInItsOwnPlace(pupilWindows());

    app->saveAtSessionEnd();
    ASSERT_EQ(copiesInFolder().size(), 4);
    closeAllWindows();
    app->setRecoveryFolder(app->recoveryFolder());
    answer("ActionButton");
    app->restoreRecoveryCopies();
    ASSERT_EQ(pupilWindows().size(), 4);
    eachInItsOwnPlace(pupilWindows());
}

// A logout whose save type is "Both": Qt hands on the commit request and then
// the save request in one go. What the teacher discarded in the commit never
// comes back; a pupil she did not have to be asked about stays open.
TEST_F(SessionEndTest, ALogoutThatSavesBothWaysKeepsNothingTheTeacherDiscarded)
{
    HeadRatingWindow* anna = newPupil("Anna", "Muster");
    HeadRatingWindow* ben = newPupil("Ben", "Kurz");
    ben->setDocumentFile(home.file("Ben.qmkopfnoten"));
    HeadRatingWindow* clara = newPupil("Clara", "Klar");
    clara->setDocumentFile(home.file("Clara.qmkopfnoten"));
    ASSERT_TRUE(clara->saveDocument());
    ASSERT_TRUE(anna->dirty && ben->dirty);
    // Each pupil's question answered by her name: Anna discarded, Ben saved.
    for (int i = 0; i < 2; ++i)
        fake->dialogs->execAnswers.push_back([](QDialog& d) {
            const bool isAnna = questionOf(d).contains("Anna");
            d.findChild<QAbstractButton*>(isAnna ? "AlternateButton" : "ActionButton")->click();
            return 0;
        });

    EXPECT_TRUE(app->sessionEndRequested(true));
    EXPECT_FALSE(anna->isVisible());
    EXPECT_FALSE(ben->isVisible());
    EXPECT_FALSE(ben->dirty) << "saved";
    EXPECT_TRUE(clara->isVisible()) << "nothing to ask about: left as she was";
    app->sessionEnd().saveStateRequest();
    EXPECT_EQ(copiesInFolder(), QStringList()) << "the discarded pupil is not kept again";
    EXPECT_TRUE(quits.empty());

    app->connectSessionManager();
    QEvent die(QEvent::Quit);
    QCoreApplication::sendEvent(qApp, &die);
    EXPECT_EQ(quits, std::vector<int>({0}));
    EXPECT_EQ(copiesInFolder(), QStringList());
    // The next start brings back nothing.
    closeAllWindows();
    app->setRecoveryFolder(app->recoveryFolder());
    const qsizetype dialogsBefore = fake->dialogs->log.size();
    app->restoreRecoveryCopies();
    EXPECT_EQ(fake->dialogs->log.size(), dialogsBefore);
    EXPECT_TRUE(pupilWindows().isEmpty());
}

// SIGTERM while "Beenden" asks about a second pupil after the teacher
// discarded the first: only the pupil still asked about is kept.
TEST_F(SessionEndTest, ASignalDuringTheQuitKeepsOnlyThePupilStillAskedAbout)
{
    newPupil("Anna", "Muster");
    newPupil("Ben", "Kurz");
    app->connectSessionEndSignals();
    QString discardedName, askedName;
    fake->dialogs->execAnswers.push_back([&](QDialog& d) {
        discardedName = questionOf(d);
        d.findChild<QAbstractButton*>("AlternateButton")->click();
        return 0;
    });
    fake->dialogs->execAnswers.push_back([&](QDialog& d) {
        askedName = questionOf(d);
        ::raise(SIGTERM);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !quits.empty(); }, 5000));
        return 0;  // the dialog closes without an answer as the program ends
    });
    app->DoQuit();
    ASSERT_EQ(quits, std::vector<int>({0}));
    ASSERT_FALSE(discardedName.isEmpty());
    ASSERT_EQ(copiesInFolder().size(), 1) << "the discarded pupil is not kept";
    const QByteArray copy = bytes(app->recoveryFolder() + '/' + copiesInFolder().first());
    const QString kept = askedName.contains("Anna") ? "<Vorname>Anna</Vorname>" : "<Vorname>Ben</Vorname>";
    EXPECT_TRUE(copy.contains(kept.toUtf8())) << copy.toStdString() << " asked: " << askedName.toStdString();
}

// "Beenden" while a pupil's save question is open (the teacher pressed
// Strg+W, then Strg+Q in another window): the program does not end without
// her answer, and goes on or not as she answers.
TEST_F(SessionEndTest, AQuitWhileAPupilsQuestionIsOpenWaitsForItsAnswer)
{
    const struct {
        const char* button;
        bool ends;
    } cases[] = {{"AlternateButton", true}, {"CancelButton", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        quits.clear();
        // Gone once it closed.
        const QPointer<HeadRatingWindow> pupil = newPupil("Anna", "Muster");
        const qsizetype dialogsBefore = fake->dialogs->log.size();
        fake->dialogs->execAnswers.push_back([&](QDialog& d) {
            EXPECT_FALSE(app->_FileQuit_Action()) << "Strg+Q is handled";
            QTest::qWait(20);
            EXPECT_TRUE(quits.empty()) << "not ended while her question is open";
            d.findChild<QAbstractButton*>(c.button)->click();
            return 0;
        });
        pupil->close();
        ASSERT_TRUE(quits.empty());
        QTest::qWait(50);
        EXPECT_EQ(quits, c.ends ? std::vector<int>({0}) : std::vector<int>()) << "after her answer";
        EXPECT_EQ(fake->dialogs->log.size(), dialogsBefore + 1) << "asked once: " << fake->dialogs->log.join(" | ").toStdString();
        EXPECT_EQ(pupil && pupil->isVisible(), !c.ends);
        closeAllWindows();
    }
}

// Where nothing may be asked, nothing is shown: preferences that cannot be
// written at SIGTERM go to standard error, and the next start tells the
// teacher.
TEST_F(SessionEndTest, PreferencesThatCannotBeWrittenAtTheEndShowNothingThenAndAreToldAtTheNextStart)
{
    // Where the preferences file should be stands a folder: it cannot be written.
    QDir(fake->paths->prefs).mkpath("de.quillmark.qm11.prf");
    app->prefs()->SetLastClass(7);
    const qsizetype dialogsBefore = fake->dialogs->log.size();
    app->connectSessionEndSignals();
    ::raise(SIGTERM);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !quits.empty(); }, 5000));
    app->Event_Close();  // as Qt's aboutToQuit would
    EXPECT_EQ(fake->dialogs->log.size(), dialogsBefore)
        << "nothing shown: " << fake->dialogs->log.join(" | ").toStdString();
    ASSERT_TRUE(QFile::exists(app->unsavedPrefsNoteFile()));

    // The next start tells her once.
    QStringList message;
    answer("ActionButton", &message);
    app->tellAboutUnsavedPrefs();
    EXPECT_TRUE(message.join('\n').contains("Die Voreinstellungen wurden zuletzt nicht gesichert."))
        << message.join('\n').toStdString();
    EXPECT_TRUE(message.join('\n').contains("de.quillmark.qm11.prf")) << message.join('\n').toStdString();
    EXPECT_FALSE(QFile::exists(app->unsavedPrefsNoteFile()));
}

// The X session manager's requests as Qt hands them on: a commit where no
// question is allowed, a save of the program's state alone (save type
// "Local"), or none at all; then its last word ("die"), which Qt gives the
// application as its Quit event.
enum class Request { CommitWithoutQuestions, SaveStateOnly, None };

class SessionManagerRequest : public SessionEndTest, public ::testing::WithParamInterface<Request> {};

TEST_P(SessionManagerRequest, ALogoutThatMayNotAskKeepsThePupilAndEndsWithoutAQuestion)
{
    // Qt's own session manager object; offscreen it allows no interaction,
    // as a logout that may not ask.
    auto* manager = qApp->findChild<QSessionManager*>();
    ASSERT_NE(manager, nullptr);
    ASSERT_FALSE(manager->allowsInteraction());
    app->connectSessionManager();
    HeadRatingWindow* pupil = newPupil("Anna", "Muster");
    ASSERT_TRUE(pupil->dirty);
    const qsizetype dialogsBefore = fake->dialogs->log.size();

    if (GetParam() == Request::CommitWithoutQuestions)
        emit qApp->commitDataRequest(*manager);
    else if (GetParam() == Request::SaveStateOnly)
        emit qApp->saveStateRequest(*manager);
    if (GetParam() != Request::None) {
        EXPECT_EQ(copiesInFolder().size(), 1) << "the pupil is kept at the request";
        EXPECT_TRUE(quits.empty()) << "the program waits for the session manager's last word";
        EXPECT_TRUE(pupil->isVisible());
    }

    QEvent die(QEvent::Quit);
    QCoreApplication::sendEvent(qApp, &die);
    EXPECT_EQ(fake->dialogs->log.size(), dialogsBefore)
        << "nothing is asked: " << fake->dialogs->log.join(" | ").toStdString();
    EXPECT_EQ(quits, std::vector<int>({0}));
    ASSERT_EQ(copiesInFolder().size(), 1) << "the pupil is kept for the next start";
    const QString copy = app->recoveryFolder() + '/' + copiesInFolder().first();
    EXPECT_TRUE(bytes(copy).contains("<Name>Muster</Name>")) << bytes(copy).toStdString();
}

// The session manager killed (or its socket gone) while the teacher works: a
// pupil changed half a second before, a class level set just before. libICE
// would end the program at once with exit(); the program ends instead as at
// SIGHUP, the pupil kept and the preferences written, nothing shown.
TEST_F(SessionEndTest, ALostSessionManagerEndsAsSighupDoesKeepingThePupilAndThePreferences)
{
    app->connectSessionManager();
    HeadRatingWindow* pupil = newPupil("Anna", "Muster");
    ASSERT_TRUE(pupil->dirty);
    QTest::qWait(500);
    ASSERT_TRUE(copiesInFolder().isEmpty()) << "kept before the end: the end is not what keeps it";
    app->prefs()->SetLastClass(6);
    const qsizetype dialogsBefore = fake->dialogs->log.size();

    // libICE calls its IO error handler when it reads the broken connection.
    const IceIOErrorHandler handler = IceSetIOErrorHandler(nullptr);
    IceSetIOErrorHandler(handler);
    handler(nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !quits.empty(); }, 5000));
    EXPECT_EQ(quits, std::vector<int>({0}));
    app->Event_Close();  // as Qt's aboutToQuit would
    EXPECT_EQ(fake->dialogs->log.size(), dialogsBefore)
        << "nothing shown: " << fake->dialogs->log.join(" | ").toStdString();
    ASSERT_EQ(copiesInFolder().size(), 1) << "the pupil is kept for the next start";
    EXPECT_TRUE(bytes(app->recoveryFolder() + '/' + copiesInFolder().first()).contains("<Name>Muster</Name>"));
    EXPECT_TRUE(prefsFileText().contains("LastClass=6\n")) << prefsFileText().toStdString();
    // The connection stays broken: it ends once.
    handler(nullptr);
    QTest::qWait(20);
    EXPECT_EQ(quits, std::vector<int>({0}));
}

// Once the quit has ended the program, no way out runs again: a second
// "Beenden" (a key pressed twice), a signal, the session manager's requests
// and a database switch neither ask, keep, commit nor quit once more.
TEST_F(SessionEndTest, AQuitRunsOnceAndNoWayOutActsAfterIt)
{
    HeadRatingWindow* anna = newPupil("Anna", "Muster");
    ASSERT_TRUE(anna->dirty);
    answer("AlternateButton");
    app->DoQuit();
    ASSERT_EQ(quits, std::vector<int>({0}));
    EXPECT_FALSE(app->sentenceDBOpen()) << "committed and closed";
    EXPECT_TRUE(app->isQuitting());
    EXPECT_TRUE(app->hasQuit());
    EXPECT_EQ(app->sessionEnd().phase(), SessionEnd::Phase::Ended);
    const qsizetype dialogsBefore = fake->dialogs->log.size();

    app->DoQuit();
    app->endWithoutAQuestion();
    EXPECT_TRUE(app->sessionEndRequested(true)) << "the session may end";
    app->sessionEnd().saveStateRequest();
    QString why;
    EXPECT_FALSE(app->closePupilWindows(&why));
    EXPECT_EQ(why, "Quillmark wird gerade beendet");
    bool ran = false;
    app->sessionEnd().afterQuestions("step", [&ran] { ran = true; });
    QTest::qWait(20);
    EXPECT_FALSE(ran) << "nothing goes on once the program ends";

    EXPECT_EQ(quits, std::vector<int>({0})) << "quit once";
    EXPECT_EQ(fake->dialogs->log.size(), dialogsBefore) << fake->dialogs->log.join(" | ").toStdString();
    EXPECT_TRUE(copiesInFolder().isEmpty()) << "the discarded pupil is not kept after the end";
}

INSTANTIATE_TEST_SUITE_P(Requests, SessionManagerRequest,
                         ::testing::Values(Request::CommitWithoutQuestions, Request::SaveStateOnly, Request::None));

// A second SIGTERM or SIGHUP ends a program that hangs on its way out after
// the first; the pupils the first one kept stay for the next start.
TEST_F(SessionEndTest, ASecondSignalEndsAProgramThatHangsOnItsWayOut)
{
    // Forked as it is: the child keeps this test's folders.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "fast");
    const struct {
        int first, second;
    } cases[] = {{SIGTERM, SIGTERM}, {SIGTERM, SIGHUP}, {SIGHUP, SIGTERM}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "signals " << c.first << " then " << c.second);
        HeadRatingWindow* pupil = newPupil("Anna", "Muster");
        ASSERT_TRUE(pupil->dirty);
        EXPECT_EXIT(
            {
                app->connectSessionEndSignals();
                // The end after the pupil is kept hangs; the second signal
                // comes meanwhile.
                app->setQuitHandler([&c](int) {
                    ::raise(c.second);
                    ::sleep(5);
                    ::_exit(0);
                });
                ::raise(c.first);
                QTest::qWait(5000);
                ::_exit(0);
            },
            ::testing::KilledBySignal(c.second), "");
        EXPECT_EQ(copiesInFolder().size(), 1) << "the pupil kept by the first signal stays";
        QDir(app->recoveryFolder()).removeRecursively();
        closeAllWindows();
    }
    GTEST_FLAG_SET(death_test_style, style);
}

TEST_F(SessionEndTest, ACopyThatCannotBeReadStaysAndIsNamed)
{
    {
        // Kept by a program that has ended since.
        recovery::Store store(app->recoveryFolder());
        const QString id = store.claim();
        ASSERT_TRUE(store.write({id, "<kaputt", home.file("x.qmkopfnoten"), "Anna", {}}));
    }
    QStringList message;
    answer("ActionButton", &message);
    app->restoreRecoveryCopies();
    EXPECT_TRUE(message.join('\n').contains("konnten nicht gelesen werden")) << message.join('\n').toStdString();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(pupilWindows().isEmpty());
    EXPECT_EQ(copiesInFolder().size(), 1) << "nothing of it is lost";
}

// A copy that cannot be read is named at every start until the teacher sets
// it aside: it stays in its folder under the name the message gives, and no
// later start names it again.
TEST_F(SessionEndTest, ACopyThatCannotBeReadCanBeSetAsideAndIsNotNamedAgain)
{
    const struct {
        const char* what;
        bool wholeFile;  // else only the pupil document in it
    } cases[] = {{"a damaged pupil document", false}, {"a damaged copy", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(app->recoveryFolder()).removeRecursively();
        app->setRecoveryFolder(app->recoveryFolder());
        QString damaged;
        {
            // Kept by a program that has ended since.
            recovery::Store store(app->recoveryFolder());
            const QString id = store.claim();
            ASSERT_TRUE(store.write({id, "<kaputt", home.file("x.qmkopfnoten"), "Anna", {}}));
            damaged = store.fileOf(id);
        }
        if (c.wholeFile) {
            QFile file(damaged);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("kaputt");
        }
        const QByteArray before = bytes(damaged);
        app->setRecoveryFolder(app->recoveryFolder());
        QStringList question, told;
        answer("AlternateButton", &question);
        answer("OKButton", &told);
        app->restoreRecoveryCopies();
        const QString asked = question.join('\n');
        EXPECT_TRUE(asked.contains("Diese aufbewahrten Schüler konnten nicht gelesen werden:\n\n" + damaged + "\n\n"))
            << asked.toStdString();
        EXPECT_EQ(told.join('\n'), "Beiseitegelegt\nDie Dateien liegen jetzt hier:\n\n" + damaged + ".beiseite");
        EXPECT_FALSE(QFile::exists(damaged));
        EXPECT_EQ(bytes(damaged + ".beiseite"), before) << "nothing of it is lost";
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(pupilWindows().isEmpty());

        // The next start (another program) names nothing and leaves it there.
        app->setRecoveryFolder(app->recoveryFolder());
        const qsizetype dialogs = fake->dialogs->log.size();
        app->restoreRecoveryCopies();
        EXPECT_EQ(fake->dialogs->log.size(), dialogs) << fake->dialogs->log.join(" | ").toStdString();
        EXPECT_EQ(bytes(damaged + ".beiseite"), before);
        fake->dialogs->execAnswers.clear();
    }
}

}  // namespace
