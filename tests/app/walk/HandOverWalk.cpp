// The running program and later starts of the same teacher: damaged documents
// handed over one after another, a start on a second display, Ctrl+W on the
// main window as the last window, a damaged database at the stored path, and
// a start while the quit question is open.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QUrl>
#include <atomic>
#include <thread>
#include <vector>

#include "WalkTest.h"

namespace {

class HandOverWalk : public WalkTest {};

// The visible message boxes of the program: its windows of neither the main
// window's nor a pupil window's title (a plain message box has none).
QStringList messageBoxes(const x11::Session& x, const x11::Program& program)
{
    QStringList boxes;
    const QStringList ours = x.xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                        QStringLiteral("--all"), QStringLiteral("--pid"),
                                        QString::number(program.pid()), QStringLiteral("--class"),
                                        QStringLiteral("^quillmark$")})
                                 .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& w : ours) {
        const QString title = x.title(w);
        if (!title.startsWith(QLatin1String("Quillmark - ")) && x.geometry(w).width() > 1)
            boxes << w;
    }
    return boxes;
}

TEST_F(HandOverWalk, ThreeDamagedDocumentsHandedOverLeaveTheProgramRunning)
{
    x11::Program program(x);
    ASSERT_TRUE(program.writePreferences());
    ASSERT_TRUE(program.start());
    ASSERT_FALSE(program.mainWindow().isEmpty()) << program.output().toStdString();

    const QList<QByteArray> damaged = {"<QuillmarkKopfnoten><Vorname>Jo", "\x89PNG\r\n\x1a\n\0\0garbage",
                                       "<?xml version=\"1.0\"?><QuillmarkKopfnoten>"};
    QStringList files;
    for (int i = 0; i < damaged.size(); ++i) {
        files << program.home() + QStringLiteral("/kaputt%1.qmkopfnoten").arg(i + 1);
        QFile f(files.last());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(damaged[i]);
    }
    // Handed over one after another while the first one's message is still up.
    for (const QString& file : files) {
        QElapsedTimer handOver;
        handOver.start();
        EXPECT_EQ(program.startSecond({file}), 0) << program.secondOutput().toStdString();
        EXPECT_EQ(program.secondOutput().trimmed(), QStringLiteral("Quillmark läuft auf dieser Anzeige schon; es öffnet die Datei."));
        ASSERT_TRUE(program.running()) << program.output().toStdString();
        EXPECT_LT(handOver.elapsed(), 10000) << "the running program answers at once";
    }
    // Their messages come one at a time.
    for (int i = 0; i < files.size(); ++i) {
        QStringList boxes;
        ASSERT_TRUE(x11::Session::waitFor([&] { return !(boxes = messageBoxes(x, program)).isEmpty(); }, 15000))
            << "message " << i + 1 << "\n" << program.output().toStdString() << [&] {
                   std::string t;
                   for (const QString& w : x.windows(QStringLiteral("."), program.pid()))
                       t += "[" + x.title(w).toStdString() + "] ";
                   return t;
               }();
        EXPECT_EQ(boxes.size(), 1);
        if (i == 0) {
            EXPECT_TRUE(x.saveScreenshot(boxes.first(), x11::shotPath(QStringLiteral("hand-over-damaged-document"))));
        }
        ASSERT_TRUE(x.activate(boxes.first()));
        x.key(QStringLiteral("Return"));
        ASSERT_TRUE(x.waitForWindowGone(boxes.first()));
    }
    EXPECT_TRUE(program.running());
    // No empty pupil window stays behind for a document that did not open.
    EXPECT_TRUE(x11::Session::waitFor(
        [&] { return x.windows(QStringLiteral("Kopfnoten$"), program.pid()).isEmpty(); }, 5000));
    EXPECT_FALSE(program.mainWindow().isEmpty());
    ASSERT_TRUE(program.quit()) << program.output().toStdString();
    EXPECT_EQ(program.exitCode(), 0);
}

// A start while the quit question is open waits for the teacher's answer:
// after "Abbrechen" its file opens at once, after "Nicht sichern" it is told
// that the program ends without it.
TEST_F(HandOverWalk, AStartDuringTheQuitQuestionWaitsForItsAnswer)
{
    x11::Program program(x);
    ASSERT_TRUE(program.writePreferences());
    ASSERT_TRUE(program.start());
    const QString main = program.mainWindow();
    ASSERT_FALSE(main.isEmpty()) << program.output().toStdString();
    // The later starts, each in a thread of its own, end before the test.
    std::atomic<int> code{-1}, refused{-1};
    std::vector<std::thread> starts;
    const auto joinStarts = qScopeGuard([&starts] {
        for (std::thread& t : starts)
            t.join();
    });
    const QString file = program.home() + QStringLiteral("/kaputt.qmkopfnoten");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<QuillmarkKopfnoten><Vorname>Jo");
    }

    // An unsaved pupil, so that quitting asks.
    ASSERT_TRUE(x.activate(main));
    x.key(QStringLiteral("ctrl+n"));
    const QString pupil = x.waitForNewWindow(QStringLiteral("Quillmark - Kopfnoten$"), {}, 20000, program.pid());
    ASSERT_FALSE(pupil.isEmpty()) << program.output().toStdString();
    ASSERT_TRUE(x.activate(pupil));
    x.click(pupil, {84 + 40, 18 + 12 + x.geometry(pupil).height() - 379});
    x.type(QStringLiteral("Ben"));
    ASSERT_TRUE(x11::Session::waitFor([&] { return x.title(pupil).startsWith(QLatin1String("Ben")); }, 10000))
        << x.title(pupil).toStdString();

    // Quits, and hands the file over while the question is open; the start
    // is not answered before the teacher is.
    const auto quitAndHandOver = [&](std::atomic<int>& exitCode) -> QString {
        const QStringList before = x.windows(QString(), program.pid());
        x.key(QStringLiteral("ctrl+q"));
        QString question;
        x11::Session::waitFor([&] {
            for (const QString& w : x.windows(QString(), program.pid()))
                if (!before.contains(w) && x.title(w) == QLatin1String("Quillmark"))
                    question = w;
            return !question.isEmpty();
        }, 15000);
        if (question.isEmpty())
            return question;
        x.waitForPainted(question);
        starts.emplace_back([&program, &exitCode, file] { exitCode = program.startSecond({file}, 60000); });
        EXPECT_FALSE(x11::Session::waitFor([&] { return exitCode != -1; }, 3000))
            << "answered before the question was: " << program.secondOutput().toStdString();
        EXPECT_TRUE(x.activate(question));
        return question;
    };

    const QString question = quitAndHandOver(code);
    ASSERT_FALSE(question.isEmpty()) << program.output().toStdString();
    x.key(QStringLiteral("Escape"));  // "Abbrechen"
    ASSERT_TRUE(x.waitForWindowGone(question));
    ASSERT_TRUE(x11::Session::waitFor([&] { return code != -1; }, 30000));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(program.secondOutput().trimmed(), QStringLiteral("Quillmark läuft auf dieser Anzeige schon; es öffnet die Datei."));
    // The file is opened at once: its message tells that it is damaged.
    QStringList boxes;
    ASSERT_TRUE(x11::Session::waitFor([&] {
        boxes = messageBoxes(x, program);
        boxes.removeAll(pupil);
        return !boxes.isEmpty();
    }, 15000)) << program.output().toStdString();
    EXPECT_TRUE(x.saveScreenshot(boxes.first(), x11::shotPath(QStringLiteral("hand-over-after-cancelled-quit"))));
    ASSERT_TRUE(x.activate(boxes.first()));
    x.key(QStringLiteral("Return"));
    ASSERT_TRUE(x.waitForWindowGone(boxes.first()));

    ASSERT_TRUE(x.activate(pupil));
    const QString again = quitAndHandOver(refused);
    ASSERT_FALSE(again.isEmpty()) << program.output().toStdString();
    // From "Sichern", the default, Tab goes to "Nicht sichern".
    x.key(QStringLiteral("Tab"));
    x.key(QStringLiteral("space"));
    ASSERT_TRUE(program.waitForExit(30000)) << program.output().toStdString();
    EXPECT_EQ(program.exitCode(), 0);
    ASSERT_TRUE(x11::Session::waitFor([&] { return refused != -1; }, 30000));
    EXPECT_EQ(refused, 2);
    EXPECT_EQ(program.secondOutput().trimmed(),
              QStringLiteral("Quillmark wird auf dieser Anzeige gerade beendet und öffnet die Datei nicht mehr. Bitte "
                             "öffnen Sie sie noch einmal, wenn es beendet ist."));
}

TEST_F(HandOverWalk, AStartOnASecondDisplayOpensItsOwnWindowThere)
{
    x11::Session second;
    ASSERT_TRUE(second.start()) << second.error().toStdString();
    x11::Program first(x);
    ASSERT_TRUE(first.writePreferences());
    ASSERT_TRUE(first.start());
    ASSERT_FALSE(first.mainWindow().isEmpty()) << first.output().toStdString();

    // The same teacher logged in on another display: a program of its own.
    x11::Program there(second);
    there.useHomeOf(first);
    ASSERT_TRUE(there.start());
    ASSERT_FALSE(there.mainWindow().isEmpty()) << there.output().toStdString();
    EXPECT_TRUE(first.running());

    // A start on the first display still hands over to the program there.
    EXPECT_EQ(first.startSecond({}), 0);
    EXPECT_EQ(first.secondOutput().trimmed(),
              QStringLiteral("Quillmark läuft auf dieser Anzeige schon; sein Fenster wird gezeigt."));
    EXPECT_TRUE(there.running());

    ASSERT_TRUE(there.quit()) << there.output().toStdString();
    ASSERT_TRUE(first.quit()) << first.output().toStdString();
}

TEST_F(HandOverWalk, CtrlWOnTheMainWindowAloneEndsTheProgramWithThePreferencesWritten)
{
    x11::Program program(x);
    ASSERT_TRUE(program.writePreferences({{QStringLiteral("LastClass"), QStringLiteral("4")}}));
    ASSERT_FALSE(startInFront(program).isEmpty());
    // What the program read at its start; it writes the file anew when it ends.
    ASSERT_TRUE(QFile::remove(program.preferencesFile()));

    x.key(QStringLiteral("ctrl+w"));
    ASSERT_TRUE(program.waitForExit(15000)) << "still running without a window\n" << program.output().toStdString();
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(program.preferences().value(QStringLiteral("LastClass")), QStringLiteral("4"));
}

TEST_F(HandOverWalk, ADamagedDatabaseAtTheStoredPathIsToldAndAnotherOneChosen)
{
    x11::Program program(x);
    const QString damaged = program.home() + QStringLiteral("/Formulierungshilfen.avo");
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray bytes(8192, '\0');
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char((i * 7919 + 13) % 251);
        f.write(bytes);
    }
    ASSERT_TRUE(program.writePreferences({{QStringLiteral("SentencesDBName"), damaged}}));
    ASSERT_TRUE(program.start());

    // The message says what is wrong with the file; OK leads to the choice.
    QStringList boxes;
    ASSERT_TRUE(x11::Session::waitFor([&] { return !(boxes = messageBoxes(x, program)).isEmpty(); }, 20000))
        << program.output().toStdString();
    EXPECT_TRUE(x.saveScreenshot(boxes.first(), x11::shotPath(QStringLiteral("damaged-database-message"))));
    ASSERT_TRUE(x.activate(boxes.first()));
    x.key(QStringLiteral("Return"));
    const QString dialog = x.waitForWindow(QStringLiteral("^Datenbank auswählen"), 20000, program.pid());
    ASSERT_FALSE(dialog.isEmpty()) << program.output().toStdString();
    ASSERT_TRUE(x.activate(dialog));
    const QString chosen = program.demoFolder() + QStringLiteral("/Rodazizizaroveverid2010.avo");
    ASSERT_TRUE(typed(chosen));
    x.key(QStringLiteral("Return"));

    ASSERT_FALSE(program.mainWindow().isEmpty()) << program.output().toStdString();
    // The demo database chosen: the program works in its copy.
    EXPECT_EQ(program.preferences().value(QStringLiteral("SentencesDBName")),
              program.dataFolder() + QStringLiteral("/Rodazizizaroveverid2010.avo"));
    ASSERT_TRUE(program.quit()) << program.output().toStdString();
    QFile f(damaged);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.size(), 8192) << "the damaged file is left as it was";
}

// A file manager hands over "file://" addresses, and a file may be named like
// one of Qt's own options: both open as the pupil documents they are.
TEST_F(HandOverWalk, FileAddressesAndFilesNamedLikeQtOptionsOpen)
{
    x11::Program program(x);
    ASSERT_TRUE(program.writePreferences());
    const auto pupil = [&](const QString& name, const char* firstName) {
        const QString path = program.home() + QLatin1Char('/') + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QuillmarkKopfnoten><Version>2</Version>"
                           "<Vorname>") + firstName + "</Vorname><Name>Probe</Name><Geschlecht>1</Geschlecht>"
                                                     "</QuillmarkKopfnoten>\n");
        return path;
    };
    pupil(QStringLiteral("-style=Rosa.qmkopfnoten"), "Rosa");
    const QString ben = pupil(QStringLiteral("Ben Weiß.qmkopfnoten"), "Ben");
    ASSERT_TRUE(program.start({QStringLiteral("-style=Rosa.qmkopfnoten"),
                               QString::fromUtf8(QUrl::fromLocalFile(ben).toEncoded())},
                              program.home()));
    for (const char* title : {"^Rosa Probe - Quillmark - Kopfnoten$", "^Ben Probe - Quillmark - Kopfnoten$"}) {
        SCOPED_TRACE(title);
        EXPECT_FALSE(x.waitForWindow(QString::fromUtf8(title), 30000, program.pid()).isEmpty())
            << program.output().toStdString();
    }
    // No message: neither file was refused (the pupil windows are no boxes).
    QStringList boxes;
    for (const QString& w : messageBoxes(x, program))
        if (!x.title(w).endsWith(QLatin1String(" - Quillmark - Kopfnoten")))
            boxes << x.title(w);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(" | ").toStdString();
    x.saveScreenshot(x.windows(QStringLiteral("^Rosa Probe"), program.pid()).value(0),
                     x11::shotPath(QStringLiteral("hand-over-file-named-like-an-option")));
    ASSERT_TRUE(program.quit()) << program.output().toStdString();
}

// Addresses as a desktop hands them over, after "--": one of this computer
// with its host named opens, one of another computer is told in a message
// and opens nothing.
TEST_F(HandOverWalk, AnAddressOfAnotherComputerIsToldAndTheRestOpens)
{
    x11::Program program(x);
    ASSERT_TRUE(program.writePreferences());
    const QString ben = program.home() + QStringLiteral("/Ben Weiß.qmkopfnoten");
    {
        QFile f(ben);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QuillmarkKopfnoten><Version>2</Version>"
                "<Vorname>Ben</Vorname><Name>Probe</Name><Geschlecht>0</Geschlecht></QuillmarkKopfnoten>\n");
    }
    QUrl onThisComputer = QUrl::fromLocalFile(ben);
    onThisComputer.setHost(QStringLiteral("localhost"));
    ASSERT_TRUE(program.start({QStringLiteral("--"), QString::fromUtf8(onThisComputer.toEncoded()),
                               QStringLiteral("file://schulserver/home/lehrer/Anna.qmkopfnoten")},
                              program.home()));
    EXPECT_FALSE(x.waitForWindow(QStringLiteral("^Ben Probe - Quillmark - Kopfnoten$"), 30000, program.pid()).isEmpty())
        << program.output().toStdString();
    // The refusal: one message box, and no window of Anna's.
    QStringList boxes;
    ASSERT_TRUE(x11::Session::waitFor(
        [&] {
            boxes.clear();
            for (const QString& w : messageBoxes(x, program))
                if (!x.title(w).endsWith(QLatin1String(" - Quillmark - Kopfnoten")))
                    boxes << w;
            return !boxes.isEmpty();
        },
        30000))
        << program.output().toStdString();
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_TRUE(x.saveScreenshot(boxes.first(), x11::shotPath(QStringLiteral("start-address-of-another-computer"))));
    EXPECT_TRUE(x.windows(QStringLiteral("^Anna"), program.pid()).isEmpty());
    ASSERT_TRUE(x.activate(boxes.first()));
    x.key(QStringLiteral("Return"));
    ASSERT_TRUE(program.quit()) << program.output().toStdString();
}

}  // namespace
