// A sentence database another program holds locked, walked in the real
// program: a row of the sentence list edited in "Liste änderbar" while the
// other program holds a write transaction on the file is refused with the
// German message and keeps the typed text; once the lock has ended, F2 and
// Return on the row, by the keyboard alone, store that text. The program
// works in its own copy of the demo database, in the walk's HOME.

#include <QDir>
#include <QFile>
#include <csignal>
#include <memory>
#include <sys/types.h>
#include <gtest/gtest.h>

#include "SentenceDbFixture.h"
#include "WalkTest.h"

namespace {

class LockedRowWalk : public WalkTest {
protected:
    // The program in front (its main window's id in `main`) on its own copy
    // of the German demo database (`database`).
    void startOnItsDemoCopy(x11::Program& program, QString& main, QString& database)
    {
        ASSERT_TRUE(program.writePreferences());
        main = startInFront(program);
        ASSERT_FALSE(main.isEmpty());
        database = program.dataFolder() + QStringLiteral("/Rodazizizaroveverid2010.avo");
        ASSERT_TRUE(QFile::exists(database));
    }
    // What is selected in the focused field of the X session (PRIMARY).
    QString selectedText() const
    {
        bool ok = false;
        const QString text = x.run(QStringLiteral(QM_X11_PROBE), {QStringLiteral("selection")}, 10000, &ok);
        return ok ? text : QString();
    }
    // The main window's actions menu: "Liste änderbar", its first row.
    void editMode(const QString& main)
    {
        x.click(main, {657 + 20, 16 + 14 + mainMenuBar(main)});
        const QString menu = x.waitForMenu(main);
        ASSERT_FALSE(menu.isEmpty()) << "the actions menu did not open";
        x.key(QStringLiteral("Down"));
        x.key(QStringLiteral("Return"));
        ASSERT_TRUE(x.waitForWindowGone(menu));
    }
    // F2 on the chosen row: its editor open, all of its text selected (so
    // that it shows as the selection of the X session).
    void openRowEditor(const QString& main)
    {
        const QImage before = x.grab(main);
        x.key(QStringLiteral("F2"));
        ASSERT_TRUE(x.waitForPainted(main, before)) << "F2 opened no editor";
        selectEditorText();
    }
    // All of the open editor's text selected by keys.
    void selectEditorText()
    {
        x.key(QStringLiteral("End"));
        x.key(QStringLiteral("shift+Home"));
    }
    // `text` typed over the open editor's text, typed again while the keys
    // did not all arrive (a busy machine); false when it never arrived whole.
    bool typeIntoEditor(const QString& text)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            selectEditorText();
            x.type(text);
            selectEditorText();
            if (x11::Session::waitFor([&] { return selectedText() == text; }, 3000))
                return true;
        }
        return false;
    }
    // The first row of the list, edited in edit mode to `typed` while
    // `other` holds the file locked for writing (as the sqlcipher shell does
    // inside BEGIN IMMEDIATE): refused, told in German (the message closed
    // with Return), the row keeping the typed text. The lock stays.
    // The refusal's picture goes to build/walk-shots/<shot>.png where `shot`
    // is given.
    void refuseRowUnderALock(const x11::Program& program, const QString& main, const QString& database,
                             const QString& typed, std::unique_ptr<SentenceDatabase>& other,
                             const QString& shot = QString())
    {
        QString refusal;
        ASSERT_NO_FATAL_FAILURE(refusalUnderALock(program, main, database, typed, other, refusal));
        if (!shot.isEmpty()) {
            EXPECT_TRUE(x.saveScreenshot(refusal, x11::shotPath(shot)));
        }
        x.key(QStringLiteral("Return"));
        ASSERT_TRUE(x.waitForWindowGone(refusal));
        EXPECT_EQ(recordsHolding(database, typed), 0) << "stored under the lock";
    }
    // The same with the refusal still shown (its window in `refusal`).
    void refusalUnderALock(const x11::Program& program, const QString& main, const QString& database,
                           const QString& typed, std::unique_ptr<SentenceDatabase>& other, QString& refusal)
    {
        ASSERT_NO_FATAL_FAILURE(editMode(main));
        x.click(main, firstSentenceRow(main));
        x.waitForPainted(main);
        ASSERT_NO_FATAL_FAILURE(openRowEditor(main));
        ASSERT_TRUE(typeIntoEditor(typed)) << "typed: " << selectedText().toStdString();
        other = std::make_unique<SentenceDatabase>();
        ASSERT_TRUE(other->openWithKeyOrPlain(database));
        ASSERT_TRUE(other->beginTransaction(true));
        const QStringList before = x.windows(QString(), program.pid());
        x.key(QStringLiteral("Return"));
        refusal = newMessageBox(program, before);
        ASSERT_FALSE(refusal.isEmpty()) << "the refused write was not told\n" << program.output().toStdString();
        x.waitForPainted(refusal);
    }
    // The files of rows kept in `folder` that hold `typed`.
    static int keptHolding(const QString& folder, const QString& typed)
    {
        int holding = 0;
        for (const QString& file :
             QDir(folder).entryList({QStringLiteral("formulierungen-*.qmformulierungen")}, QDir::Files))
            holding += readText(folder + QLatin1Char('/') + file).contains(typed) ? 1 : 0;
        return holding;
    }
};

TEST_F(LockedRowWalk, ARowRefusedUnderALockIsStoredByAReturnAfterTheLockEnds)
{
    x11::Program program(x);
    QString main, database;
    ASSERT_NO_FATAL_FAILURE(startOnItsDemoCopy(program, main, database));
    const QString typed = QStringLiteral("Unter Sperre getippt: _ arbeitet gruendlich und sauber.");
    ASSERT_EQ(recordsHolding(database, typed), 0);
    std::unique_ptr<SentenceDatabase> other;
    ASSERT_NO_FATAL_FAILURE(
        refuseRowUnderALock(program, main, database, typed, other, QStringLiteral("locked-row-refused")));

    // The row keeps the typed text: the lock ends, and with the keyboard
    // alone (the refusal closed, the keyboard is on the row again) F2 opens
    // the row's editor and Return stores it. The X session's selection still
    // holds the typed text, so the editor shows it first by a part of it
    // selected (its last word), then whole.
    other->rollback();
    other.reset();
    ASSERT_TRUE(x.activate(main));
    const QImage beforeF2 = x.grab(main);
    x.key(QStringLiteral("F2"));
    ASSERT_TRUE(x.waitForPainted(main, beforeF2)) << "F2 opened no editor";
    const QString lastWord = typed.section(QLatin1Char(' '), -1);
    EXPECT_TRUE(x11::Session::waitFor(
        [&] {
            x.key(QStringLiteral("End"));
            for (qsizetype i = 0; i < lastWord.size(); ++i)
                x.key(QStringLiteral("shift+Left"));
            return x11::Session::waitFor([&] { return selectedText() == lastWord; }, 1000);
        },
        10000))
        << "the keys reached no editor holding the row: " << selectedText().toStdString();
    EXPECT_TRUE(x11::Session::waitFor(
        [&] {
            selectEditorText();
            return x11::Session::waitFor([&] { return selectedText() == typed; }, 1000);
        },
        10000))
        << "the row holds: " << selectedText().toStdString();
    x.key(QStringLiteral("Return"));
    EXPECT_TRUE(x11::Session::waitFor([&] { return recordsHolding(database, typed) == 1; }, 10000))
        << program.output().toStdString();
    x.waitForPainted(main);
    EXPECT_TRUE(x.saveScreenshot(main, x11::shotPath(QStringLiteral("locked-row-stored"))));

    // Stored: the program ends without a message or a question.
    ASSERT_TRUE(program.quit()) << program.output().toStdString();
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(recordsHolding(database, typed), 1);
}

// Strg+Q after the lock has ended: the quit asks as leaving the grade does,
// and Return ("Sichern", the default button) stores the row; then the
// program ends.
TEST_F(LockedRowWalk, ARowRefusedUnderALockIsStoredThroughTheQuitQuestion)
{
    x11::Program program(x);
    QString main, database;
    ASSERT_NO_FATAL_FAILURE(startOnItsDemoCopy(program, main, database));
    const QString typed = QStringLiteral("Beim Beenden gefragt: _ hilft anderen gern.");
    std::unique_ptr<SentenceDatabase> other;
    ASSERT_NO_FATAL_FAILURE(refuseRowUnderALock(program, main, database, typed, other));
    other->rollback();
    other.reset();

    ASSERT_TRUE(x.activate(main));
    const QStringList before = x.windows(QString(), program.pid());
    x.key(QStringLiteral("ctrl+q"));
    const QString question = newMessageBox(program, before);
    ASSERT_FALSE(question.isEmpty()) << "Strg+Q asked nothing\n" << program.output().toStdString();
    x.waitForPainted(question);
    EXPECT_TRUE(x.saveScreenshot(question, x11::shotPath(QStringLiteral("locked-row-quit-question"))));
    EXPECT_EQ(recordsHolding(database, typed), 0);
    x.key(QStringLiteral("Return"));
    ASSERT_TRUE(program.waitForExit(20000)) << program.output().toStdString();
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(recordsHolding(database, typed), 1);
}

// A second start hands over a copy of the same database while a row the
// lock refused waits: the teacher is asked about the row before the copy
// opens, and "Sichern" (Return, to every question) stores it into the
// database it was typed for; the copy never receives it.
TEST_F(LockedRowWalk, ARowRefusedUnderALockGoesIntoItsOwnDatabaseWhenACopyIsHandedOver)
{
    x11::Program program(x);
    QString main, database;
    ASSERT_NO_FATAL_FAILURE(startOnItsDemoCopy(program, main, database));
    const QString copy = program.home() + QStringLiteral("/Kopie-Formulierungshilfen.avo");
    ASSERT_TRUE(QFile::copy(database, copy));
    const QString typed = QStringLiteral("Vor dem Wechsel gefragt: _ plant die Arbeit umsichtig.");
    std::unique_ptr<SentenceDatabase> other;
    ASSERT_NO_FATAL_FAILURE(refuseRowUnderALock(program, main, database, typed, other));
    other->rollback();
    other.reset();

    const QStringList before = x.windows(QString(), program.pid());
    EXPECT_EQ(program.startSecond({copy}), 0) << program.secondOutput().toStdString();
    // Every question and message, answered with Return, until the copy is
    // the database in use ("Aktuell verwendete Formulierungshilfen-Datenbank").
    QStringList seen = before;
    for (int answered = 0; answered < 4; ++answered) {
        const QString box = newMessageBox(program, seen, answered == 0 ? 30000 : 10000);
        if (box.isEmpty())
            break;
        seen << box;
        x.waitForPainted(box);
        EXPECT_TRUE(x.saveScreenshot(box, x11::shotPath(QStringLiteral("locked-row-hand-over-%1").arg(answered))));
        x.key(QStringLiteral("Return"));
        ASSERT_TRUE(x.waitForWindowGone(box));
        if (answered == 0) {
            EXPECT_TRUE(x11::Session::waitFor([&] { return recordsHolding(database, typed) == 1; }, 10000))
                << "the first question did not store the row where it was typed\n"
                << program.output().toStdString();
        }
    }
    EXPECT_EQ(recordsHolding(database, typed), 1);
    EXPECT_EQ(recordsHolding(copy, typed), 0) << "written into the copy handed over";
    EXPECT_EQ(keptHolding(recoveryFolder(program), typed), 0) << "stored, yet still kept";

    ASSERT_TRUE(program.quit()) << program.output().toStdString();
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(recordsHolding(database, typed), 1);
    EXPECT_EQ(recordsHolding(copy, typed), 0);
}

// How the program may end while a refused row waits: the X server ends (a
// crash of the desktop, a forced logout: no signal, no session manager, the
// program dies of its broken connection), once after the refusal was closed
// and once while it is still shown, or SIGTERM comes (the end of the desktop
// session, which cannot ask). Nothing is written into the database unseen;
// the row is kept (at the refusal itself, before its message), the next
// start offers it, and Return ("Sichern") stores it; the kept file goes.
enum class End { XServerEnds, XServerEndsWhileTheRefusalIsShown, Sigterm };

struct EndCase {
    const char* name;
    End end;
    const char* typed;
    const char* shot;  // the next start's offer, in build/walk-shots/
};

// Named by its case in CTest's list.
void PrintTo(const EndCase& end, std::ostream* os)
{
    *os << end.name;
}

class LockedRowEndWalk : public LockedRowWalk, public ::testing::WithParamInterface<EndCase> {};

TEST_P(LockedRowEndWalk, TheRowIsKeptAndOfferedAtTheNextStart)
{
    const EndCase& end = GetParam();
    x11::Program program(x);
    QString main, database;
    ASSERT_NO_FATAL_FAILURE(startOnItsDemoCopy(program, main, database));
    const QString typed = QString::fromUtf8(end.typed);
    const QString folder = recoveryFolder(program);
    const auto kept = [&] { return keptHolding(folder, typed); };
    std::unique_ptr<SentenceDatabase> other;
    if (end.end == End::XServerEndsWhileTheRefusalIsShown) {
        QString refusal;
        ASSERT_NO_FATAL_FAILURE(refusalUnderALock(program, main, database, typed, other, refusal));
        EXPECT_EQ(kept(), 1) << "not kept while the refusal is shown";
    } else {
        ASSERT_NO_FATAL_FAILURE(refuseRowUnderALock(program, main, database, typed, other));
    }

    if (end.end == End::Sigterm) {
        ASSERT_EQ(::kill(pid_t(program.pid()), SIGTERM), 0);
        ASSERT_TRUE(program.waitForExit(20000)) << program.output().toStdString();
        EXPECT_EQ(program.exitCode(), 0) << program.output().toStdString();
    } else {
        // Kept a moment after the refusal, as the list holds it.
        ASSERT_TRUE(x11::Session::waitFor([&] { return kept() == 1; }, 20000))
            << QDir(folder).entryList(QDir::Files).join(' ').toStdString();
        x.endServer();
        ASSERT_TRUE(program.waitForExit(30000)) << "the program outlived its X server";
    }
    other->rollback();
    other.reset();
    EXPECT_EQ(recordsHolding(database, typed), 0) << "written unseen";
    ASSERT_EQ(kept(), 1) << QDir(folder).entryList(QDir::Files).join(' ').toStdString();

    // The program again (on a new X server where the old one ended): it
    // asks about the row.
    if (end.end != End::Sigterm) {
        ASSERT_TRUE(x.start()) << x.error().toStdString();
    }
    ASSERT_TRUE(program.start());
    const QString question = newMessageBox(program, {}, 40000);
    ASSERT_FALSE(question.isEmpty()) << "the next start offered nothing\n" << program.output().toStdString();
    x.waitForPainted(question);
    EXPECT_TRUE(x.saveScreenshot(question, x11::shotPath(QString::fromUtf8(end.shot))));
    EXPECT_EQ(recordsHolding(database, typed), 0);
    x.key(QStringLiteral("Return"));
    ASSERT_TRUE(x.waitForWindowGone(question));
    EXPECT_TRUE(x11::Session::waitFor([&] { return recordsHolding(database, typed) == 1; }, 10000))
        << program.output().toStdString();
    EXPECT_TRUE(x11::Session::waitFor([&] { return kept() == 0; }, 10000)) << "the kept file stayed";

    // Stored: the program ends without a question.
    ASSERT_TRUE(program.quit()) << program.output().toStdString();
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(recordsHolding(database, typed), 1);
}

INSTANTIATE_TEST_SUITE_P(
    WaysOut, LockedRowEndWalk,
    ::testing::Values(EndCase{"XServerEnds", End::XServerEnds, "Ueber den Absturz gerettet: _ teilt gerecht.",
                              "locked-row-offered-after-x-ended"},
                      EndCase{"XServerEndsWhileTheRefusalIsShown", End::XServerEndsWhileTheRefusalIsShown,
                              "Waehrend der Meldung gerettet: _ arbeitet konzentriert.",
                              "locked-row-offered-after-x-ended-during-refusal"},
                      EndCase{"Sigterm", End::Sigterm, "Ueber das Ende gerettet: _ bleibt ruhig und freundlich.",
                              "locked-row-offered-at-start"}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

}  // namespace
