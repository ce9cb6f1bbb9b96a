// The end of the desktop session as the program gets it: SIGTERM while a
// pupil has unsaved changes, once with the window as it is and once while
// its "Änderungen sichern?" question is open. The program ends at once and
// keeps the pupil as a recovery copy in its data folder; the next start
// names the pupil and brings it back in its window, still unsaved, and the
// copy goes once the teacher has saved or discarded the pupil. Under a real
// X session manager (xsm), a logout that may ask asks as "Beenden" does and
// "Abbrechen" keeps the program; one that may not ends it without a question,
// the pupil kept for the next start; and a session manager that is killed
// ends it cleanly, with the pupil and the day's settings kept.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <csignal>
#include <gtest/gtest.h>

#include "WalkTest.h"

namespace {

// Titled by the pupil once named: "Anna Muster - Quillmark - Kopfnoten".
const QString kPupilTitle = QStringLiteral("Quillmark - Kopfnoten$");

// xsm, the X session manager of Debian's x11-session-utils, on the walk's
// display for the teacher's HOME: no session saved there, so it starts the
// one command of its start-up list, which tells the address the program
// registers at (xsm hands it on as SESSION_MANAGER).
class Xsm {
public:
    static QString missing()
    {
        for (const char* tool : {"xsm", "iceauth"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                return QStringLiteral("%1 is not installed (Debian package %2)")
                    .arg(QString::fromLatin1(tool),
                         QString::fromLatin1(tool == QLatin1String("xsm") ? "x11-session-utils" : "x11-xserver-utils"));
        return {};
    }
    Xsm(const x11::Session& x, x11::Program& program) : m_x(x), m_program(program), m_home(program.home()) {}
    ~Xsm()
    {
        if (m_process.state() != QProcess::NotRunning) {
            ::kill(pid_t(m_process.processId()), SIGKILL);
            m_process.waitForFinished(5000);
        }
    }
    Xsm(const Xsm&) = delete;
    Xsm& operator=(const Xsm&) = delete;

    // Starts it and has the program register with it at its next start;
    // false when it did not come up.
    bool start()
    {
        const QString address = startAt();
        if (address.isEmpty())
            return false;
        m_program.setEnvironmentValue(QStringLiteral("SESSION_MANAGER"), address);
        m_program.setEnvironmentValue(QStringLiteral("ICEAUTHORITY"), authorityFile());
        return true;
    }
    // The program's next start is without a session manager.
    void leave() { m_program.setEnvironmentValue(QStringLiteral("SESSION_MANAGER"), QString()); }

    qint64 pid() const { return m_process.processId(); }
    // Where xsm keeps the keys its clients authenticate with: named for both,
    // as libICE looks elsewhere where XDG_RUNTIME_DIR is set.
    QString authorityFile() const { return m_home + QStringLiteral("/.ICEauthority"); }
    bool waitForExit(int timeoutMs) { return m_process.waitForFinished(timeoutMs); }
    QString output() const
    {
        QFile file(m_home + QStringLiteral("/xsm-output.txt"));
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
    }

    // The teacher logs out from xsm's window: "Shutdown", "With Checkpoint",
    // a name for the session, then the dialog's "Shutdown" with its save type
    // "Both" and interact style "Any", as it proposes them. Empty, or the
    // step that failed.
    QString logOutAllowingQuestions()
    {
        const QString main = m_x.waitForWindow(QStringLiteral("^xsm: "), 15000);
        if (main.isEmpty())
            return QStringLiteral("no window of xsm");
        if (!m_x.activate(main))
            return QStringLiteral("xsm's window did not come to the front");
        // A menu button: held down, its menu opens below it; released on an
        // entry, that entry is chosen.
        const QStringList before = m_x.windows(QString());
        m_x.moveMouse(main, {140, 48});
        m_x.xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
        QRect menu;
        x11::Session::waitFor(
            [&] {
                for (const QString& w : m_x.windows(QString()))
                    if (!before.contains(w) && m_x.geometry(w).height() > 30)
                        menu = m_x.geometry(w);
                return !menu.isNull();
            },
            10000);
        if (!menu.isNull()) {
            // "With Checkpoint", the first entry (the menu is no framed
            // window: its place is on the screen).
            m_x.xdotool({QStringLiteral("mousemove"), QString::number(menu.x() + 40), QString::number(menu.y() + 12)});
            x11::Session::sleepMs(100);  // Xaw shows no sign of the entry taken
        }
        m_x.xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
        if (menu.isNull())
            return QStringLiteral("no menu under \"Shutdown\"");
        const QString dialog = m_x.waitForWindow(QStringLiteral("^Shutdown$"), 15000);
        if (dialog.isEmpty())
            return QStringLiteral("no dialog \"Shutdown\"");
        if (!m_x.activate(dialog))
            return QStringLiteral("the dialog \"Shutdown\" did not come to the front");
        m_x.waitForPainted(dialog);
        m_x.click(dialog, {170, 18});
        m_x.type(QStringLiteral("Schultag"));
        m_x.click(dialog, {45, 134});
        return {};
    }

private:
    // Starts xsm; its address, or empty when it did not come up.
    QString startAt()
    {
        const QString tell = m_home + QStringLiteral("/xsm-tells-address");
        QFile script(tell);
        if (!script.open(QIODevice::WriteOnly) ||
            script.write("#!/bin/sh\nprintf '%s' \"$SESSION_MANAGER\" > \"$HOME/xsm-address.new\" && "
                         "mv \"$HOME/xsm-address.new\" \"$HOME/xsm-address\"\n") < 0)
            return {};
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile startup(m_home + QStringLiteral("/.xsmstartup"));
        if (!startup.open(QIODevice::WriteOnly) || startup.write(QFile::encodeName(tell) + '\n') < 0)
            return {};
        startup.close();
        QProcessEnvironment env = m_x.environment();
        env.insert(QStringLiteral("HOME"), m_home);
        env.insert(QStringLiteral("ICEAUTHORITY"), authorityFile());
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.setStandardOutputFile(m_home + QStringLiteral("/xsm-output.txt"));
        m_process.start(QStringLiteral("xsm"), {});
        const QString address = m_home + QStringLiteral("/xsm-address");
        if (!m_process.waitForStarted(10000) ||
            !x11::Session::waitFor([&] { return QFile::exists(address); }, 20000))
            return {};
        QFile file(address);
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
    }

    const x11::Session& m_x;
    x11::Program& m_program;
    QString m_home;
    QProcess m_process;
};

class SessionEndWalk : public WalkTest {
protected:
    // The recovery copies the folder holds.
    static QStringList copies(const x11::Program& program)
    {
        return QDir(recoveryFolder(program)).entryList({QStringLiteral("*.qmkopie")}, QDir::Files);
    }

    // SIGTERM, as at the end of the desktop session: the program ends by
    // itself, without a question.
    void endSession(x11::Program& program)
    {
        ASSERT_EQ(::kill(pid_t(program.pid()), SIGTERM), 0);
        ASSERT_TRUE(program.waitForExit(20000)) << program.output().toStdString();
        EXPECT_EQ(program.exitCode(), 0) << program.output().toStdString();
    }

    // The next start: the message about the pupils brought back (its picture
    // in build/walk-shots/<shot>.png), closed with Return; then the pupil
    // window titled `title`, in front.
    QString startAgain(x11::Program& program, const QString& title, const QString& shot)
    {
        if (!program.start()) {
            ADD_FAILURE() << "the program did not start again";
            return QString();
        }
        // The message of the start: a box titled like the program, made
        // after the pupil window.
        const QString message = x.waitForWindow(QStringLiteral("^Quillmark$"), 30000, program.pid());
        if (message.isEmpty()) {
            ADD_FAILURE() << "no message names the pupils brought back\n" << program.output().toStdString();
            return QString();
        }
        x.waitForPainted(message);
        EXPECT_TRUE(x.saveScreenshot(message, x11::shotPath(shot)));
        // The message is on top of the pupil, named in its title.
        const QStringList pupils = x.windows(QStringLiteral("^") + QRegularExpression::escape(title) + "$",
                                             program.pid());
        EXPECT_EQ(pupils.size(), 1) << "the pupil is back once";
        if (!x.activate(message))
            ADD_FAILURE() << "the message did not come to the front";
        x.key(QStringLiteral("Return"));
        if (!x.waitForWindowGone(message)) {
            ADD_FAILURE() << "the message did not close";
            return QString();
        }
        if (pupils.isEmpty() || !x.activate(pupils.last())) {
            ADD_FAILURE() << "the pupil window did not come to the front";
            return QString();
        }
        return pupils.last();
    }

    // The save dialog that "Sichern" opens for a pupil never saved: `file`
    // typed and taken; false, with the failure added, when it was not saved.
    bool saveInDialog(const x11::Program& program, const QStringList& before, const QString& file)
    {
        const QString dialog = x.waitForNewWindow(QStringLiteral("Speichern"), before, 20000, program.pid());
        if (dialog.isEmpty() || !x.activate(dialog)) {
            ADD_FAILURE() << "no save dialog\n" << program.output().toStdString();
            return false;
        }
        x.waitForPainted(dialog);
        x.key(QStringLiteral("ctrl+a"));
        x.type(file);
        x.waitForPainted(dialog);
        x.key(QStringLiteral("Return"));
        if (!x.waitForWindowGone(dialog) || !x11::Session::waitFor([&] { return QFile::exists(file); }, 15000)) {
            ADD_FAILURE() << "not saved as " << file.toStdString() << "\n" << program.output().toStdString();
            return false;
        }
        return true;
    }

    // The question of ours that the program shows next, in front; empty,
    // with the failure added, when none came.
    QString nextQuestion(const x11::Program& program, const QStringList& before, const char* what)
    {
        const QString question = newMessageBox(program, before);
        if (question.isEmpty()) {
            ADD_FAILURE() << "no " << what << "\n" << program.output().toStdString();
            return QString();
        }
        x.waitForPainted(question);
        if (!x.activate(question)) {
            ADD_FAILURE() << "the " << what << " did not come to the front";
            return QString();
        }
        return question;
    }

    // A message box of ours among `windows` other than `except`; empty when
    // there is none.
    QString newMessageBoxIn(const x11::Program&, const QStringList& windows, const QString& except) const
    {
        for (const QString& w : windows)
            if (w != except && x.title(w) == QLatin1String("Quillmark"))
                return w;
        return QString();
    }

    // Ctrl+W in `pupil`: the save question of a pupil not saved yet, once it
    // shows, in front; its id.
    QString closeQuestion(const x11::Program& program, const QString& pupil)
    {
        const QStringList before = x.windows(QString(), program.pid());
        x.key(QStringLiteral("ctrl+w"));
        const QString question = newMessageBox(program, before);
        if (question.isEmpty() || question == pupil) {
            ADD_FAILURE() << "closing the pupil asked nothing\n" << program.output().toStdString();
            return QString();
        }
        x.waitForPainted(question);
        if (!x.activate(question)) {
            ADD_FAILURE() << "the question did not come to the front";
            return QString();
        }
        return question;
    }

    // "Nicht sichern" in the save question `asks`, in front: from
    // "Sichern", the default, Tab goes to it.
    void notSaving(const QString& asks)
    {
        x.key(QStringLiteral("Tab"));
        x.key(QStringLiteral("space"));
        ASSERT_TRUE(x.waitForWindowGone(asks));
    }

    // The next start brings the pupil titled `title` back (see startAgain),
    // unsaved: closing her window asks, and "Nicht sichern" discards her;
    // her window and her copy go.
    void discardBroughtBack(x11::Program& program, const QString& title, const QString& shot)
    {
        const QString back = startAgain(program, title, shot);
        ASSERT_FALSE(back.isEmpty()) << program.output().toStdString();
        const QString asks = closeQuestion(program, back);
        ASSERT_FALSE(asks.isEmpty()) << "brought back unsaved";
        ASSERT_NO_FATAL_FAILURE(notSaving(asks));
        EXPECT_TRUE(x.waitForWindowGone(back)) << "the pupil window stayed open";
        EXPECT_TRUE(x11::Session::waitFor([&] { return copies(program).isEmpty(); }, 5000))
            << QDir(recoveryFolder(program)).entryList(QDir::Files).join(' ').toStdString();
    }
};

// The walks under a real X session manager; they skip where xsm is missing.
class XsmSessionWalk : public SessionEndWalk {
protected:
    void SetUp() override
    {
        SessionEndWalk::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (const QString missing = Xsm::missing(); !missing.isEmpty())
            GTEST_SKIP() << missing.toStdString();
    }
};

TEST_F(SessionEndWalk, AnUnsavedPupilSurvivesSigtermAndIsBackAfterTheNextStart)
{
    x11::Program program(x);
    ASSERT_TRUE(program.writePreferences());
    const QString pupil = newRatedPupil(program, QStringLiteral("Anna"), QStringLiteral("Muster"));
    ASSERT_FALSE(pupil.isEmpty());

    ASSERT_NO_FATAL_FAILURE(endSession(program));
    // The pupil kept, as the window held it, in the program's own folder.
    ASSERT_EQ(copies(program).size(), 1) << program.output().toStdString();
    const QByteArray copy = readBytes(recoveryFolder(program) + QLatin1Char('/') + copies(program).first());
    EXPECT_TRUE(copy.contains("<Vorname>Anna</Vorname>")) << copy.toStdString();
    EXPECT_TRUE(copy.contains("<Name>Muster</Name>")) << copy.toStdString();
    EXPECT_TRUE(copy.contains("<Kopfnoten>1")) << copy.toStdString();

    // The next start: Anna is back in her window.
    const QString back =
        startAgain(program, QStringLiteral("Anna Muster - Quillmark - Kopfnoten"), QStringLiteral("session-end-restored"));
    ASSERT_FALSE(back.isEmpty()) << program.output().toStdString();
    EXPECT_TRUE(x.saveScreenshot(back, x11::shotPath(QStringLiteral("session-end-restored-pupil"))));
    EXPECT_EQ(copies(program).size(), 1) << "the copy stays until the pupil is saved";

    // Still unsaved: closing the window asks first, naming her.
    const QString asks = closeQuestion(program, back);
    ASSERT_FALSE(asks.isEmpty());
    EXPECT_TRUE(x.saveScreenshot(asks, x11::shotPath(QStringLiteral("session-end-restored-pupil-asks"))));

    // "Sichern" (the default button): she was never saved, so the save
    // dialog asks for her file.
    const QStringList before = x.windows(QString(), program.pid());
    x.key(QStringLiteral("Return"));
    const QString file = program.home() + QStringLiteral("/Anna Muster.qmkopfnoten");
    ASSERT_TRUE(saveInDialog(program, before, file));
    const QByteArray saved = readBytes(file);
    EXPECT_TRUE(saved.contains("<Vorname>Anna</Vorname>")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("<Name>Muster</Name>")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("<Kopfnoten>1")) << saved.toStdString();
    // Saved, the window closes and the copy is gone.
    EXPECT_TRUE(x.waitForWindowGone(back));
    EXPECT_TRUE(x11::Session::waitFor([&] { return copies(program).isEmpty(); }, 5000))
        << QDir(recoveryFolder(program)).entryList(QDir::Files).join(' ').toStdString();
    ASSERT_TRUE(program.quit()) << program.output().toStdString();
}

TEST_F(SessionEndWalk, SigtermWhileTheSaveQuestionIsOpenKeepsThePupil)
{
    x11::Program program(x);
    ASSERT_TRUE(program.writePreferences());
    const QString pupil = newRatedPupil(program, QStringLiteral("Ben"), QStringLiteral("Kurz"));
    ASSERT_FALSE(pupil.isEmpty());

    // The teacher closes the window; the session ends while it asks.
    const QString asks = closeQuestion(program, pupil);
    ASSERT_FALSE(asks.isEmpty());
    EXPECT_TRUE(x.saveScreenshot(asks, x11::shotPath(QStringLiteral("session-end-while-asking"))));
    ASSERT_NO_FATAL_FAILURE(endSession(program));
    ASSERT_EQ(copies(program).size(), 1) << program.output().toStdString();
    const QByteArray copy = readBytes(recoveryFolder(program) + QLatin1Char('/') + copies(program).first());
    EXPECT_TRUE(copy.contains("<Vorname>Ben</Vorname>")) << copy.toStdString();
    EXPECT_TRUE(copy.contains("<Kopfnoten>1")) << copy.toStdString();

    // Back at the next start; "Nicht sichern" discards him and his copy.
    ASSERT_NO_FATAL_FAILURE(discardBroughtBack(program, QStringLiteral("Ben Kurz - Quillmark - Kopfnoten"),
                                               QStringLiteral("session-end-asked")));
    EXPECT_FALSE(program.mainWindow().isEmpty());
    ASSERT_TRUE(program.quit()) << program.output().toStdString();
    EXPECT_EQ(QDir(program.home()).entryList({QStringLiteral("*.qmkopfnoten")}, QDir::Files), QStringList());
}

TEST_F(XsmSessionWalk, ALogoutAsksWhereItMayAndOtherwiseKeepsThePupil)
{
    x11::Program program(x);
    ASSERT_TRUE(program.writePreferences());
    Xsm xsm(x, program);
    ASSERT_TRUE(xsm.start()) << xsm.output().toStdString();
    const QString pupil = newRatedPupil(program, QStringLiteral("Anna"), QStringLiteral("Muster"));
    ASSERT_FALSE(pupil.isEmpty());

    // A logout that may ask: the pupil's question, as "Beenden" asks it.
    const QStringList before = x.windows(QString(), program.pid());
    const QString failed = xsm.logOutAllowingQuestions();
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString() << "\n" << xsm.output().toStdString();
    const QString question = newMessageBox(program, before);
    ASSERT_FALSE(question.isEmpty()) << "the logout asked nothing\n" << program.output().toStdString();
    x.waitForPainted(question);
    EXPECT_TRUE(x.saveScreenshot(question, x11::shotPath(QStringLiteral("session-manager-asks"))));
    ASSERT_TRUE(x.activate(question));
    // "Abbrechen": the logout is cancelled, the program and its pupil stay.
    x.key(QStringLiteral("Escape"));
    ASSERT_TRUE(x.waitForWindowGone(question));
    ASSERT_TRUE(program.running()) << program.output().toStdString();
    EXPECT_EQ(x.windows(QStringLiteral("^Anna Muster - Quillmark - Kopfnoten$"), program.pid()).size(), 1);

    // A logout that may not ask: xsm's own on SIGTERM (no interaction, save
    // type "Local"). The program ends without a question, the pupil kept.
    ASSERT_EQ(::kill(pid_t(xsm.pid()), SIGTERM), 0);
    ASSERT_TRUE(program.waitForExit(30000)) << "the program did not end\n"
                                            << program.output().toStdString() << xsm.output().toStdString();
    EXPECT_EQ(program.exitCode(), 0) << program.output().toStdString();
    EXPECT_TRUE(xsm.waitForExit(15000)) << xsm.output().toStdString();
    ASSERT_GE(copies(program).size(), 1) << program.output().toStdString();

    // The next start, without the session manager: Anna is back, unsaved.
    xsm.leave();
    ASSERT_NO_FATAL_FAILURE(discardBroughtBack(program, QStringLiteral("Anna Muster - Quillmark - Kopfnoten"),
                                               QStringLiteral("session-manager-restored")));
    ASSERT_TRUE(program.quit()) << program.output().toStdString();
}

// Under xsm, the teacher sets class level 6 and rates a pupil; the session
// manager is killed right after (SIGKILL: its socket simply goes). The
// program ends by itself, cleanly, not through libICE's exit(): the pupil is
// kept, and the next start shows class level 6 and brings the pupil back.
TEST_F(XsmSessionWalk, AKilledSessionManagerEndsTheProgramCleanlyAndKeepsTheDay)
{
    x11::Program program(x);
    ASSERT_TRUE(program.writePreferences());
    ASSERT_EQ(program.preferences().value(QStringLiteral("LastClass")), QStringLiteral("1"));
    Xsm xsm(x, program);
    ASSERT_TRUE(xsm.start()) << xsm.output().toStdString();
    const QString main = startInFront(program);
    ASSERT_FALSE(main.isEmpty());

    // Class level 6: from the first name field, Tab twice reaches the class
    // pop-up, which takes the level by its key.
    const int mainMenuBar = 20;
    x.click(main, {84 + 60, 18 + mainMenuBar + 12});
    x.key(QStringLiteral("Tab"));
    x.key(QStringLiteral("Tab"));
    const QImage before = x.grab(main);
    x.key(QStringLiteral("6"));
    x.waitForPainted(main, before);
    // The pop-up as it shows 6, the focus back in the name field.
    const QPoint name(84 + 60, 18 + mainMenuBar + 12);
    const QRect classPopup(441, 17 + mainMenuBar, 47, 22);
    const QImage focused = x.grab(main);
    x.click(main, name);
    x.waitForPainted(main, focused);
    const QImage showsSix = x.grab(main).copy(classPopup);
    EXPECT_TRUE(x.saveScreenshot(main, x11::shotPath(QStringLiteral("session-manager-killed-class-6"))));
    ASSERT_FALSE(newRatedPupil(program, QStringLiteral("Anna"), QStringLiteral("Muster")).isEmpty());

    // The pupil was rated a moment ago: her copy is the end's to write.
    ASSERT_EQ(::kill(pid_t(xsm.pid()), SIGKILL), 0);
    ASSERT_TRUE(program.waitForExit(30000)) << "the program did not end\n" << program.output().toStdString();
    EXPECT_EQ(program.exitCode(), 0) << program.output().toStdString();
    EXPECT_FALSE(program.output().contains(QStringLiteral("ICE default IO error handler")))
        << program.output().toStdString();
    ASSERT_EQ(copies(program).size(), 1) << program.output().toStdString();
    EXPECT_EQ(program.preferences().value(QStringLiteral("LastClass")), QStringLiteral("6"));

    // The next start, without the session manager: class level 6, and Anna
    // back, unsaved.
    xsm.leave();
    ASSERT_NO_FATAL_FAILURE(discardBroughtBack(program, QStringLiteral("Anna Muster - Quillmark - Kopfnoten"),
                                               QStringLiteral("session-manager-killed-restored")));
    const QString again = program.mainWindow();
    ASSERT_FALSE(again.isEmpty());
    ASSERT_TRUE(x.activate(again));
    x.click(again, name);
    x.waitForPainted(again);
    EXPECT_TRUE(x.saveScreenshot(again, x11::shotPath(QStringLiteral("session-manager-killed-next-start"))));
    EXPECT_EQ(x.grab(again).copy(classPopup), showsSix) << "the class pop-up does not show 6";
    ASSERT_TRUE(program.quit()) << program.output().toStdString();
    EXPECT_EQ(program.preferences().value(QStringLiteral("LastClass")), QStringLiteral("6"));
}

// Under xsm, a logout while the first start asks for the country: the
// question holds the logout, which is cancelled, and the program stays with
// its question open. A logout that may not ask (xsm's own on SIGTERM) ends the
// program and chooses nothing for the teacher: no preferences are written,
// and the next start asks again.
TEST_F(XsmSessionWalk, ALogoutDuringTheCountryQuestionChoosesNothingForTheTeacher)
{
    x11::Program program(x);  // no preferences: the first start
    Xsm xsm(x, program);
    ASSERT_TRUE(xsm.start()) << xsm.output().toStdString();
    ASSERT_TRUE(program.start());
    const QString chooser = x.waitForWindow(QStringLiteral("^Willkommen"), 20000, program.pid());
    ASSERT_FALSE(chooser.isEmpty()) << program.output().toStdString();
    x.waitForPainted(chooser);
    const QString prefsFile = program.preferencesFile();

    const QString failed = xsm.logOutAllowingQuestions();
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString() << "\n" << xsm.output().toStdString();
    // Given time to end, it does not: the logout was cancelled.
    x11::Session::sleepMs(3000);
    ASSERT_TRUE(program.running()) << "ended during the question\n" << program.output().toStdString();
    EXPECT_EQ(x.windows(QStringLiteral("^Willkommen"), program.pid()), QStringList({chooser}));
    EXPECT_FALSE(QFile::exists(prefsFile)) << "a country was chosen for her";
    EXPECT_TRUE(x.saveScreenshot(chooser, x11::shotPath(QStringLiteral("session-manager-chooser-kept"))));

    // xsm's own logout on SIGTERM may not ask: the program ends, nothing chosen.
    ASSERT_EQ(::kill(pid_t(xsm.pid()), SIGTERM), 0);
    ASSERT_TRUE(program.waitForExit(30000)) << "the program did not end\n"
                                            << program.output().toStdString() << xsm.output().toStdString();
    EXPECT_EQ(program.exitCode(), 0) << program.output().toStdString();
    EXPECT_FALSE(QFile::exists(prefsFile)) << "a country was chosen for her";
    xsm.waitForExit(15000);

    // The next start asks again.
    xsm.leave();
    ASSERT_TRUE(program.start());
    const QString again = x.waitForWindow(QStringLiteral("^Willkommen"), 20000, program.pid());
    ASSERT_FALSE(again.isEmpty()) << "the country was not asked again\n" << program.output().toStdString();
    ASSERT_TRUE(x.activate(again));
    x.waitForPainted(again);
    x.key(QStringLiteral("Return"));
    ASSERT_FALSE(program.mainWindow().isEmpty()) << program.output().toStdString();
    ASSERT_TRUE(program.quit()) << program.output().toStdString();
}

// Strg+W on an unsaved pupil (her question stays open), then Strg+Q in the
// main window: the program does not end without the teacher's answer; once
// she discards the pupil, the quit goes on and the program ends.
TEST_F(SessionEndWalk, BeendenWhileAPupilsQuestionIsOpenWaitsForTheAnswer)
{
    x11::Program program(x);
    ASSERT_TRUE(program.writePreferences());
    const QString pupil = newRatedPupil(program, QStringLiteral("Cem"), QStringLiteral("Yilmaz"));
    ASSERT_FALSE(pupil.isEmpty());
    const QString asks = closeQuestion(program, pupil);
    ASSERT_FALSE(asks.isEmpty());

    const QString main = program.mainWindow();
    ASSERT_TRUE(x.activate(main));
    x.key(QStringLiteral("ctrl+q"));
    // Given time to end, it does not: her question is still there.
    x11::Session::sleepMs(1500);
    ASSERT_TRUE(program.running()) << "ended without an answer\n" << program.output().toStdString();
    EXPECT_FALSE(x.windows(QString(), program.pid()).filter(asks).isEmpty()) << "the question went";
    EXPECT_TRUE(x.saveScreenshot(asks, x11::shotPath(QStringLiteral("session-end-quit-waits"))));

    // "Nicht sichern": the pupil goes, and the quit goes on to its end.
    ASSERT_TRUE(x.activate(asks));
    ASSERT_NO_FATAL_FAILURE(notSaving(asks));
    ASSERT_TRUE(program.waitForExit(20000)) << program.output().toStdString();
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_TRUE(copies(program).isEmpty());
}

// A second start hands over the Swiss demo database (as a double-click in the
// file manager does) while a pupil's question is open: nothing switches
// while she is asked. "Abbrechen" keeps the pupil open, the German database
// stays in use, and the program says so.
TEST_F(SessionEndWalk, ADatabaseHandedOverWhileAPupilsQuestionIsOpenWaitsAndStaysUnswitchedOnAbbrechen)
{
    x11::Program program(x);
    ASSERT_TRUE(program.writePreferences());
    // The database in use, by its file name (the preferences name the
    // working copy's full path once the program has opened it).
    const auto inUse = [&program] {
        return QFileInfo(program.preferences().value(QStringLiteral("SentencesDBName"))).fileName();
    };
    const QString german = inUse();
    ASSERT_EQ(german, QStringLiteral("Rodazizizaroveverid2010.avo"));
    const QString pupil = newRatedPupil(program, QStringLiteral("Dana"), QStringLiteral("Berg"));
    ASSERT_FALSE(pupil.isEmpty());
    const QString asks = closeQuestion(program, pupil);
    ASSERT_FALSE(asks.isEmpty());

    const QString swiss = program.demoFolder() + QStringLiteral("/Rurizazaririvuzezoz2010-Schweiz.rbd");
    ASSERT_TRUE(QFile::exists(swiss));
    EXPECT_EQ(program.startSecond({swiss}), 0) << program.secondOutput().toStdString();
    // Handed over, and held back: no switch, no message, her question open.
    x11::Session::sleepMs(1500);
    const QStringList windows = x.windows(QString(), program.pid());
    EXPECT_FALSE(windows.filter(asks).isEmpty());
    EXPECT_EQ(newMessageBoxIn(program, windows, asks), QString()) << "something was shown under her question";
    EXPECT_EQ(inUse(), german);

    // "Abbrechen": the pupil stays, and the switch is refused with a word.
    ASSERT_TRUE(x.activate(asks));
    x.key(QStringLiteral("Escape"));
    ASSERT_TRUE(x.waitForWindowGone(asks));
    const QString told = nextQuestion(program, windows, "message about the database kept");
    ASSERT_FALSE(told.isEmpty());
    EXPECT_TRUE(x.saveScreenshot(told, x11::shotPath(QStringLiteral("session-end-database-not-switched"))));
    EXPECT_EQ(x.windows(QStringLiteral("^Dana Berg - Quillmark - Kopfnoten$"), program.pid()).size(), 1);
    EXPECT_EQ(inUse(), german);
    x.key(QStringLiteral("Return"));
    EXPECT_TRUE(x.waitForWindowGone(told));
    EXPECT_EQ(inUse(), german);
    ASSERT_TRUE(program.running()) << program.output().toStdString();
    ::kill(pid_t(program.pid()), SIGTERM);
    EXPECT_TRUE(program.waitForExit(20000));
}

// Under xsm, a logout with two unsaved pupils: the first is discarded
// ("Nicht sichern"), the second saved ("Sichern"). The program ends at the
// end of the logout, and the next start brings back nothing.
TEST_F(XsmSessionWalk, ALogoutEndsWithWhatTheTeacherAnswered)
{
    x11::Program program(x);
    ASSERT_TRUE(program.writePreferences());
    Xsm xsm(x, program);
    ASSERT_TRUE(xsm.start()) << xsm.output().toStdString();
    ASSERT_FALSE(newRatedPupil(program, QStringLiteral("Anna"), QStringLiteral("Muster")).isEmpty());
    ASSERT_FALSE(newRatedPupil(program, QStringLiteral("Ben"), QStringLiteral("Kurz")).isEmpty());

    const QStringList before = x.windows(QString(), program.pid());
    const QString failed = xsm.logOutAllowingQuestions();
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString() << "\n" << xsm.output().toStdString();
    // The first question: "Nicht sichern".
    const QString first = nextQuestion(program, before, "question at the logout");
    ASSERT_FALSE(first.isEmpty());
    EXPECT_TRUE(x.saveScreenshot(first, x11::shotPath(QStringLiteral("session-manager-first-question"))));
    const QStringList beforeSecond = x.windows(QString(), program.pid());
    ASSERT_NO_FATAL_FAILURE(notSaving(first));
    // The second: "Sichern", into a file of her own.
    const QString second = nextQuestion(program, beforeSecond, "second question");
    ASSERT_FALSE(second.isEmpty());
    const QStringList beforeSave = x.windows(QString(), program.pid());
    x.key(QStringLiteral("Return"));
    const QString file = program.home() + QStringLiteral("/Zweiter.qmkopfnoten");
    ASSERT_TRUE(saveInDialog(program, beforeSave, file));

    // The logout goes on: the program ends at its end, and keeps nothing.
    ASSERT_TRUE(program.waitForExit(30000)) << "the program did not end\n"
                                            << program.output().toStdString() << xsm.output().toStdString();
    EXPECT_EQ(program.exitCode(), 0) << program.output().toStdString();
    EXPECT_TRUE(copies(program).isEmpty()) << copies(program).join(' ').toStdString();
    const QByteArray saved = readBytes(file);
    EXPECT_TRUE(saved.contains("<Kopfnoten>1")) << saved.toStdString();
    xsm.waitForExit(15000);

    // The next start: the main window, and no pupil brought back.
    xsm.leave();
    const QString main = startInFront(program);
    ASSERT_FALSE(main.isEmpty());
    x11::Session::sleepMs(1500);
    EXPECT_TRUE(x.windows(QStringLiteral("Quillmark - Kopfnoten$"), program.pid()).isEmpty()) << "a pupil came back";
    EXPECT_EQ(newMessageBoxIn(program, x.windows(QString(), program.pid()), main), QString());
    ASSERT_TRUE(program.quit()) << program.output().toStdString();
}

}  // namespace
