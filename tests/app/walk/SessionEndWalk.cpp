// The end of the desktop session as the program gets it: SIGTERM while a
// pupil has unsaved changes, once with the window as it is and once while
// its "Änderungen sichern?" question is open. The program ends at once and
// keeps the pupil as a recovery copy in its data folder; the next start
// names the pupil and brings it back in its window, still unsaved, and the
// copy goes once the teacher has saved or discarded the pupil.

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <csignal>
#include <gtest/gtest.h>

#include "WalkTest.h"

namespace {

// Titled by the pupil once named: "Anna Muster - Quillmark - Kopfnoten".
const QString kPupilTitle = QStringLiteral("Quillmark - Kopfnoten$");
constexpr int kPupilContentHeight = 379;

class SessionEndWalk : public WalkTest {
protected:
    static QByteArray bytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static QString recoveryFolder(const x11::Program& program)
    {
        return program.dataFolder() + QStringLiteral("/Wiederherstellung");
    }
    // The recovery copies the folder holds.
    static QStringList copies(const x11::Program& program)
    {
        return QDir(recoveryFolder(program)).entryList({QStringLiteral("*.qmkopie")}, QDir::Files);
    }
    int menuBar(const QString& pupil) const { return x.geometry(pupil).height() - kPupilContentHeight; }

    // Ctrl+N in the main window: a new pupil, named and with the first
    // criterion of the first sub-category graded 1 (by key, as in the
    // conduct-grade walk). Its window, in front.
    QString newRatedPupil(x11::Program& program, const QString& first, const QString& last)
    {
        const QString main = startInFront(program);
        if (main.isEmpty())
            return QString();
        x.key(QStringLiteral("ctrl+n"));
        const QString pupil = x.waitForNewWindow(kPupilTitle, {}, 20000, program.pid());
        if (pupil.isEmpty() || !x.activate(pupil)) {
            ADD_FAILURE() << "no pupil window\n" << program.output().toStdString();
            return QString();
        }
        x.click(pupil, {84 + 40, 18 + 12 + menuBar(pupil)});
        x.type(first);
        x.key(QStringLiteral("Tab"));
        x.type(last);
        // The title names the pupil once the names are in their fields.
        const QString named = first + QLatin1Char(' ') + last + QStringLiteral(" - Quillmark - Kopfnoten");
        if (!x11::Session::waitFor([&] { return x.title(pupil) == named; }, 10000)) {
            ADD_FAILURE() << "typed names not in their fields: " << x.title(pupil).toStdString();
            return QString();
        }
        // Past the sex pop-up into the criteria list; the first sub-category
        // opened with the right arrow, its first criterion graded 1.
        x.key(QStringLiteral("Tab"));
        x.key(QStringLiteral("Tab"));
        x.key(QStringLiteral("Down"));
        x.key(QStringLiteral("Right"));
        x.key(QStringLiteral("Down"));
        const QImage before = x.grab(pupil);
        x.key(QStringLiteral("1"));
        x.waitForPainted(pupil, before);
        return pupil;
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

    // A question of ours that was not there `before`; empty after the
    // time-out. It has no title of its own: the window manager shows the
    // program's name, which xdotool's search by name does not see (only
    // WM_NAME, left empty), so the new windows are looked at one by one.
    QString newMessageBox(const x11::Program& program, const QStringList& before) const
    {
        QString found;
        x11::Session::waitFor(
            [&] {
                for (const QString& w : x.windows(QString(), program.pid()))
                    if (!before.contains(w) && x.title(w) == QLatin1String("Quillmark"))
                        found = w;
                return !found.isEmpty();
            },
            15000);
        return found;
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
    const QByteArray copy = bytes(recoveryFolder(program) + QLatin1Char('/') + copies(program).first());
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
    const QString dialog = x.waitForNewWindow(QStringLiteral("Speichern"), before, 20000, program.pid());
    ASSERT_FALSE(dialog.isEmpty()) << program.output().toStdString();
    ASSERT_TRUE(x.activate(dialog));
    x.waitForPainted(dialog);
    const QString file = program.home() + QStringLiteral("/Anna Muster.qmkopfnoten");
    x.key(QStringLiteral("ctrl+a"));
    x.type(file);
    x.waitForPainted(dialog);
    x.key(QStringLiteral("Return"));
    ASSERT_TRUE(x.waitForWindowGone(dialog));
    ASSERT_TRUE(x11::Session::waitFor([&] { return QFile::exists(file); }, 15000)) << program.output().toStdString();
    const QByteArray saved = bytes(file);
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
    const QByteArray copy = bytes(recoveryFolder(program) + QLatin1Char('/') + copies(program).first());
    EXPECT_TRUE(copy.contains("<Vorname>Ben</Vorname>")) << copy.toStdString();
    EXPECT_TRUE(copy.contains("<Kopfnoten>1")) << copy.toStdString();

    // Back at the next start; "Nicht sichern" discards him and his copy.
    const QString back =
        startAgain(program, QStringLiteral("Ben Kurz - Quillmark - Kopfnoten"), QStringLiteral("session-end-asked"));
    ASSERT_FALSE(back.isEmpty()) << program.output().toStdString();
    const QString again = closeQuestion(program, back);
    ASSERT_FALSE(again.isEmpty());
    // From "Sichern", the default, Tab goes to "Nicht sichern".
    x.key(QStringLiteral("Tab"));
    x.key(QStringLiteral("space"));
    ASSERT_TRUE(x.waitForWindowGone(again));
    EXPECT_TRUE(x.waitForWindowGone(back)) << "the pupil window stayed open";
    EXPECT_TRUE(x11::Session::waitFor([&] { return copies(program).isEmpty(); }, 5000))
        << QDir(recoveryFolder(program)).entryList(QDir::Files).join(' ').toStdString();
    EXPECT_FALSE(program.mainWindow().isEmpty());
    ASSERT_TRUE(program.quit()) << program.output().toStdString();
    EXPECT_EQ(QDir(program.home()).entryList({QStringLiteral("*.qmkopfnoten")}, QDir::Files), QStringList());
}

}  // namespace
