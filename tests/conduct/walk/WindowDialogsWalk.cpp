// A second start hands over the Swiss demo database (as a double-click in the
// file manager does) while a pupil's own dialog is open: the save dialog of a
// pupil never saved, or the page set-up of a saved one. Nothing closes the
// window under its dialog: the switch waits until the dialog is answered,
// then asks the pupil's question where one is due, closes the window and
// switches; the program runs on and prints nothing for a closed window.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "WalkTest.h"

namespace {

class WindowDialogsWalk : public WalkTest {
protected:
    // Strg+S in the pupil's window: "Speichern unter" is up (`save`).
    void openSaveDialog(const x11::Program& program, QString& save)
    {
        const QStringList before = x.windows(QString(), program.pid());
        x.key(QStringLiteral("ctrl+s"));
        save = x.waitForNewWindow(QStringLiteral("Speichern"), before, 20000, program.pid());
        ASSERT_FALSE(save.isEmpty()) << "no save dialog\n" << program.output().toStdString();
        x.waitForPainted(save);
    }

    QString swissDatabase(const x11::Program& program) const
    {
        return program.demoFolder() + QStringLiteral("/Rurizazaririvuzezoz2010-Schweiz.rbd");
    }

    // The Swiss database handed over by a second start while `dialog` of
    // `pupil` is open: the dialog and the window stay, nothing is shown over
    // them, and the German database stays in use.
    void handOverWhileOpen(x11::Program& program, const QString& pupil, const QString& dialog, const QString& german)
    {
        EXPECT_EQ(program.startSecond({swissDatabase(program)}), 0) << program.secondOutput().toStdString();
        // Given time to switch, it does not: her dialog is still open.
        x11::Session::sleepMs(1500);
        ASSERT_TRUE(program.running()) << program.output().toStdString();
        const QStringList windows = x.windows(QString(), program.pid());
        EXPECT_TRUE(windows.contains(pupil)) << "the pupil's window closed under its dialog";
        EXPECT_TRUE(windows.contains(dialog)) << "the dialog went";
        for (const QString& w : windows)
            EXPECT_NE(x.title(w), QStringLiteral("Quillmark")) << "a message over her open dialog";
        // The preferences name the working copy of the German database by
        // its full path once the program has written them.
        EXPECT_EQ(QFileInfo(program.preferences().value(QStringLiteral("SentencesDBName"))).fileName(),
                  QFileInfo(german).fileName());
    }

    // After the dialog: the pupil's window goes, the Swiss database comes
    // (its message closed with Return), and the program runs on.
    void switchedOnceAnswered(x11::Program& program, const QString& pupil, const QStringList& before)
    {
        ASSERT_TRUE(x.waitForWindowGone(pupil, 20000)) << "the pupil's window stayed\n"
                                                       << program.output().toStdString();
        const QString told = newMessageBox(program, before);
        ASSERT_FALSE(told.isEmpty()) << "no message about the database\n" << program.output().toStdString();
        EXPECT_TRUE(x11::Session::waitFor(
            [&] {
                return program.preferences().value(QStringLiteral("SentencesDBName")).contains(QStringLiteral("Schweiz"));
            },
            15000));
        if (x.activate(told))
            x.key(QStringLiteral("Return"));
        EXPECT_TRUE(x.waitForWindowGone(told));
        ASSERT_TRUE(program.running()) << program.output().toStdString();
    }
};

// Strg+S on a new pupil: "Speichern unter". The hand-over waits; the
// teacher cancels the dialog, then answers the pupil's question "Nicht
// sichern": the window goes, the database is switched, the program runs on.
TEST_F(WindowDialogsWalk, ASaveDialogOpenDuringAHandOverHoldsItBack)
{
    x11::Program program(x);
    ASSERT_TRUE(program.writePreferences());
    const QString german = program.preferences().value(QStringLiteral("SentencesDBName"));
    const QString pupil = newRatedPupil(program, QStringLiteral("Mia"), QStringLiteral("Muster"));
    ASSERT_FALSE(pupil.isEmpty());
    QString save;
    ASSERT_NO_FATAL_FAILURE(openSaveDialog(program, save));

    ASSERT_NO_FATAL_FAILURE(handOverWhileOpen(program, pupil, save, german));
    EXPECT_TRUE(x.saveScreenshot(save, x11::shotPath(QStringLiteral("save-dialog-holds-hand-over"))));

    // Cancelled: now the pupil's question, answered "Nicht sichern".
    const QStringList beforeQuestion = x.windows(QString(), program.pid());
    ASSERT_TRUE(x.activate(save));
    x.key(QStringLiteral("Escape"));
    ASSERT_TRUE(x.waitForWindowGone(save));
    const QString asks = newMessageBox(program, beforeQuestion);
    ASSERT_FALSE(asks.isEmpty()) << "no question about the pupil\n" << program.output().toStdString();
    x.waitForPainted(asks);
    ASSERT_TRUE(x.activate(asks));
    const QStringList beforeTold = x.windows(QString(), program.pid());
    x.key(QStringLiteral("Tab"));
    x.key(QStringLiteral("space"));
    ASSERT_TRUE(x.waitForWindowGone(asks));
    ASSERT_NO_FATAL_FAILURE(switchedOnceAnswered(program, pupil, beforeTold));
    ASSERT_TRUE(program.quit()) << program.output().toStdString();
}

// A saved pupil's "Seite einrichten" (Strg+P): the hand-over waits; "OK"
// brings the print dialog of the still open window, cancelled; then the
// window closes without a question (nothing unsaved), the database is
// switched, the program runs on, and nothing was printed.
TEST_F(WindowDialogsWalk, APageSetUpOpenDuringAHandOverHoldsItBack)
{
    x11::Program program(x);
    ASSERT_TRUE(program.writePreferences());
    const QString german = program.preferences().value(QStringLiteral("SentencesDBName"));
    const QString pupil = newRatedPupil(program, QStringLiteral("Mia"), QStringLiteral("Muster"));
    ASSERT_FALSE(pupil.isEmpty());
    // Saved first, into a file of her own.
    QString save;
    ASSERT_NO_FATAL_FAILURE(openSaveDialog(program, save));
    ASSERT_TRUE(x.activate(save));
    const QString file = program.home() + QStringLiteral("/Mia.qmkopfnoten");
    x.key(QStringLiteral("ctrl+a"));
    x.type(file);
    x.waitForPainted(save);
    x.key(QStringLiteral("Return"));
    ASSERT_TRUE(x.waitForWindowGone(save));
    ASSERT_TRUE(x11::Session::waitFor([&] { return QFile::exists(file); }, 15000));
    const auto pdfs = [&] {
        return QDir(program.home()).entryList({QStringLiteral("*.pdf")}, QDir::Files) +
               QDir(program.home() + QStringLiteral("/Documents")).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    };

    ASSERT_TRUE(x.activate(pupil));
    x.key(QStringLiteral("ctrl+p"));
    const QString setup = x.waitForWindow(QStringLiteral("Seite einrichten|Page Setup"), 15000, program.pid());
    ASSERT_FALSE(setup.isEmpty()) << "no page set-up\n" << program.output().toStdString();
    x.waitForPainted(setup);
    ASSERT_NO_FATAL_FAILURE(handOverWhileOpen(program, pupil, setup, german));
    EXPECT_TRUE(x.saveScreenshot(setup, x11::shotPath(QStringLiteral("page-set-up-holds-hand-over"))));

    // "OK": the print dialog of the window, still open.
    ASSERT_TRUE(x.activate(setup));
    x.key(QStringLiteral("Return"));
    const QString print = x.waitForWindow(QStringLiteral("^(Drucken|Print)$"), 30000, program.pid());
    ASSERT_FALSE(print.isEmpty()) << "no print dialog\n" << program.output().toStdString();
    EXPECT_TRUE(x.windows(QString(), program.pid()).contains(pupil));
    const QStringList beforeTold = x.windows(QString(), program.pid());
    ASSERT_TRUE(x.activate(print));
    x.key(QStringLiteral("Escape"));
    ASSERT_TRUE(x.waitForWindowGone(print));
    ASSERT_NO_FATAL_FAILURE(switchedOnceAnswered(program, pupil, beforeTold));
    EXPECT_EQ(pdfs(), QStringList()) << "printed";
    ASSERT_TRUE(program.quit()) << program.output().toStdString();
}

}  // namespace
