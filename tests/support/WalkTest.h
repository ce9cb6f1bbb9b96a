#pragma once
// The base of every walk of the real program: an X session of the case's own
// (Xvfb with openbox), started before it; the case skips when a desktop tool
// is missing. A foreign program the walk starts as `receiver` (the stand-in
// word processor) is stopped after the case. Below, the steps several walks
// take: the start into the main window, the receiver and its text, the switch
// that makes it the target, the hand-over with a retry, a text typed and read
// back.

#include <QFile>
#include <QProcess>
#include <functional>
#include <gtest/gtest.h>

#include "X11Session.h"

class WalkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString missing = x11::Session::missingTools();
        if (!missing.isEmpty())
            GTEST_SKIP() << missing.toStdString();
        ASSERT_TRUE(x.start()) << x.error().toStdString();
    }
    void TearDown() override
    {
        if (receiver.state() != QProcess::NotRunning) {
            receiver.kill();
            receiver.waitForFinished(3000);
        }
    }
    // Starts `program` (with `args`) and brings its main window to the front;
    // its id, or empty with the failed step reported.
    QString startInFront(x11::Program& program, const QStringList& args = {})
    {
        if (!program.start(args)) {
            ADD_FAILURE() << "the program did not start";
            return QString();
        }
        const QString main = program.mainWindow();
        if (main.isEmpty() || !x.activate(main)) {
            ADD_FAILURE() << "no main window in front\n" << program.output().toStdString();
            return QString();
        }
        return main;
    }
    // Starts the stand-in word processor `executable` as `receiver`; it
    // writes its text into `received`, a file in `program`'s HOME. Its window
    // once it shows, or empty with the failed step reported.
    QString startReceiver(const QString& executable, const x11::Program& program)
    {
        received = program.home() + QStringLiteral("/received.txt");
        receiver.setProcessEnvironment(x.environment());
        receiver.start(executable, {received});
        if (!receiver.waitForStarted(5000)) {
            ADD_FAILURE() << "the receiver did not start";
            return QString();
        }
        const QString window = x.waitForWindow(QStringLiteral("^Zeugnisformular$"), 15000, receiver.processId());
        if (window.isEmpty())
            ADD_FAILURE() << "the receiver showed no window";
        return window;
    }
    // What the receiver holds now, and the wait until it holds `expected`.
    QString receivedText() const { return readText(received); }
    bool receives(const QString& expected, int timeoutMs = 15000) const
    {
        return x11::Session::waitFor([&] { return receivedText() == expected; }, timeoutMs);
    }
    // Brings `target` to the front and returns to `main`, so that the program
    // takes `target` as the window its text goes to; false when a switch failed.
    bool makeTarget(const QString& main, const QString& target)
    {
        if (!x.activate(target))
            return false;
        // The program asks for the front program a little after losing the
        // focus; nothing of that shows while the target is in front.
        x11::Session::sleepMs(2500);
        return x.activate(main);
    }

    // The main window: its controls stand below the menu bar, whose height
    // mainMenuBar() tells.
    int mainMenuBar(const QString& main) const { return x.geometry(main).height() - 466; }
    QPoint nameField(const QString& main) const { return {84 + 60, 18 + 12 + mainMenuBar(main)}; }
    QPoint firstSentenceRow(const QString& main) const { return {13 + 100, 190 + mainMenuBar(main)}; }
    // A first name typed (and read back), then the first sentence of the
    // list chosen.
    void nameAndFirstSentence(const QString& main, const QString& name)
    {
        EXPECT_TRUE(typed(name, [&] { x.click(main, nameField(main)); }));
        x.click(main, firstSentenceRow(main));
        x.waitForPainted(main);
    }
    // The pupil window: its controls stand below the menu bar, whose height
    // pupilMenuBar() tells.
    int pupilMenuBar(const QString& pupil) const { return x.geometry(pupil).height() - 379; }
    // Ctrl+N in the main window (of the program started now, unless it runs
    // already): a new pupil, her names typed (and read back) and the first
    // criterion of the first sub-category graded `grade` by key ("1": "++").
    // Her window, in front; empty with the failed step reported.
    QString newRatedPupil(x11::Program& program, const QString& first, const QString& last,
                          const QString& grade = QStringLiteral("1"))
    {
        const QString main = program.running() ? program.mainWindow() : startInFront(program);
        if (main.isEmpty() || !x.activate(main)) {
            ADD_FAILURE() << "no main window in front\n" << program.output().toStdString();
            return QString();
        }
        const QStringList before = x.windows(QString(), program.pid());
        x.key(QStringLiteral("ctrl+n"));
        const QString pupil =
            x.waitForNewWindow(QStringLiteral("^Quillmark - Kopfnoten$"), before, 20000, program.pid());
        if (pupil.isEmpty() || !x.activate(pupil)) {
            ADD_FAILURE() << "no pupil window\n" << program.output().toStdString();
            return QString();
        }
        const int bar = pupilMenuBar(pupil);
        EXPECT_TRUE(typed(first, [&] { x.click(pupil, {84 + 40, 18 + 12 + bar}); }));
        EXPECT_TRUE(typed(last, [&] { x.click(pupil, {293 + 40, 18 + 12 + bar}); }));
        // The title names the pupil once the names are in their fields.
        const QString named = first + QLatin1Char(' ') + last + QStringLiteral(" - Quillmark - Kopfnoten");
        if (!x11::Session::waitFor([&] { return x.title(pupil) == named; }, 10000)) {
            ADD_FAILURE() << "the title does not name the pupil: " << x.title(pupil).toStdString();
            return QString();
        }
        // Past the sex pop-up into the criteria list; the first sub-category
        // opened with the right arrow, its first criterion graded.
        x.key(QStringLiteral("Tab"));
        x.key(QStringLiteral("Tab"));
        x.key(QStringLiteral("Down"));
        x.key(QStringLiteral("Right"));
        x.key(QStringLiteral("Down"));
        const QImage ungraded = x.grab(pupil);
        x.key(grade);
        x.waitForPainted(pupil, ungraded);
        return pupil;
    }
    // Types `text` into the focused single-line field (after `focus`, which
    // puts the focus there) and retypes it until the field holds it; the
    // failure names both texts.
    ::testing::AssertionResult typed(const QString& text, const std::function<void()>& focus = {})
    {
        QString held;
        if (x.typeChecked(text, &held, focus))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "typed \"" << text.toStdString() << "\", the field holds \""
                                             << held.toStdString() << "\"";
    }

    // A file's bytes, or its text; empty when it cannot be read.
    static QByteArray readBytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static QString readText(const QString& path) { return QString::fromUtf8(readBytes(path)); }
    // A message of ours that was not there `before`, in front; empty after
    // the time-out. It has no title of its own: the window manager shows the
    // program's name, which xdotool's search by name does not see (only
    // WM_NAME, left empty), so the new windows are looked at one by one.
    QString newMessageBox(const x11::Program& program, const QStringList& before, int timeoutMs = 20000) const
    {
        QString found;
        x11::Session::waitFor(
            [&] {
                for (const QString& w : x.windows(QString(), program.pid()))
                    if (!before.contains(w) && x.title(w) == QLatin1String("Quillmark"))
                        found = w;
                return !found.isEmpty();
            },
            timeoutMs);
        if (!found.isEmpty())
            x.activate(found);
        return found;
    }
    // Where the program keeps its recovery copies.
    static QString recoveryFolder(const x11::Program& program)
    {
        return program.dataFolder() + QStringLiteral("/Wiederherstellung");
    }
    // Ctrl+U in `main` until `arrived` holds. On a busy machine the switch to
    // `target` can go unnoticed; the program then says it found no target,
    // and the teacher closes the message, switches once more and tries again.
    // With `shots`, each failed try leaves <shots>-hand-over-failed-<n>.png.
    bool handOverRetrying(const QString& main, const QString& target, const std::function<bool()>& arrived,
                          const QString& shots = QString())
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (attempt > 0) {
                if (!shots.isEmpty())
                    x.saveScreenshot(QString(),
                                     x11::shotPath(QStringLiteral("%1-hand-over-failed-%2").arg(shots).arg(attempt)));
                const QString message = x.activeWindow();
                x.key(QStringLiteral("Escape"));
                if (message != main)
                    x.waitForWindowGone(message);
                if (!makeTarget(main, target))
                    continue;
            }
            x.key(QStringLiteral("ctrl+u"));
            if (x11::Session::waitFor(arrived, 10000))
                return true;
        }
        return false;
    }
    x11::Session x;
    QProcess receiver;
    QString received;
};
