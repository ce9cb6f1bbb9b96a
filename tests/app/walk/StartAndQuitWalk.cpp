// The program as a teacher starts it: first start with the country chooser,
// later starts straight into the main window; Ctrl+Q keeps the preferences.

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <functional>

#include "WalkTest.h"

namespace {

class StartAndQuitWalk : public WalkTest {
protected:
    // The first start's country chooser, painted and in front; its id.
    QString chooserInFront(x11::Program& program)
    {
        if (!program.start())
            return QString();
        const QString chooser = x.waitForWindow(QStringLiteral("^Willkommen"), 20000, program.pid());
        EXPECT_FALSE(chooser.isEmpty()) << program.output().toStdString();
        if (chooser.isEmpty() || !x.activate(chooser) || !x.waitForPainted(chooser))
            return QString();
        return chooser;
    }
    // Return presses "Weiter"; it is pressed again only while the chooser
    // stays (a key lost on a busy machine).
    void pressWeiter(const x11::Program& program, const QString& chooser)
    {
        for (int attempt = 0; attempt < 3 && !x.windows(QStringLiteral("^Willkommen"), program.pid()).isEmpty();
             ++attempt) {
            x.key(QStringLiteral("Return"));
            x.waitForWindowGone(chooser, 5000);
        }
    }
};

TEST_F(StartAndQuitWalk, FirstStartAsksForTheCountryAndQuitWritesThePreferences)
{
    x11::Program program(x);
    ASSERT_TRUE(program.start());
    const QString chooser = x.waitForWindow(QStringLiteral("^Willkommen"), 20000, program.pid());
    ASSERT_FALSE(chooser.isEmpty()) << program.output().toStdString();
    const QImage picture = x.grab(chooser);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), x.geometry(chooser).size());
    picture.save(x11::shotPath(QStringLiteral("first-start-chooser")));

    // "Deutschland" is chosen already; Return presses "Weiter".
    ASSERT_TRUE(x.activate(chooser));
    x.key(QStringLiteral("Return"));
    ASSERT_FALSE(program.mainWindow().isEmpty()) << program.output().toStdString();
    ASSERT_TRUE(program.quit()) << program.output().toStdString();
    EXPECT_EQ(program.exitCode(), 0);
    // The chosen country's database, as the copy the program works in.
    EXPECT_EQ(program.preferences().value(QStringLiteral("SentencesDBName")),
              program.dataFolder() + QStringLiteral("/Rodazizizaroveverid2010.avo"));
}

TEST_F(StartAndQuitWalk, TheFirstStartTakesSwitzerlandByKeyboard)
{
    x11::Program program(x);
    const QString chooser = chooserInFront(program);
    ASSERT_FALSE(chooser.isEmpty());
    const QImage germany = x.grab(chooser);
    ASSERT_FALSE(germany.isNull());
    // Each key chooses the country it names however often it comes: a key
    // lost on a busy machine is pressed again until the chooser shows it.
    const auto choose = [&](const QString& key, const std::function<bool(const QImage&)>& shown) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            x.key(key);
            if (x11::Session::waitFor([&] { return shown(x.grab(chooser)); }, 5000))
                return x.waitForPainted(chooser);
        }
        return false;
    };
    // "Weiter" has the focus: the arrows move the choice, Alt+S takes "Schweiz".
    ASSERT_TRUE(choose(QStringLiteral("Right"), [&](const QImage& now) { return !now.isNull() && now != germany; }));
    const QImage switzerland = x.grab(chooser);
    switzerland.save(x11::shotPath(QStringLiteral("first-start-chooser-schweiz")));
    ASSERT_TRUE(choose(QStringLiteral("Left"), [&](const QImage& now) { return now == germany; }));
    ASSERT_TRUE(choose(QStringLiteral("alt+s"), [&](const QImage& now) { return now == switzerland; }));

    pressWeiter(program, chooser);
    ASSERT_FALSE(program.mainWindow().isEmpty()) << program.output().toStdString();
    ASSERT_TRUE(program.quit()) << program.output().toStdString();
    // The Swiss database was opened: the program works in its copy.
    const QString swiss = program.dataFolder() + QStringLiteral("/Rurizazaririvuzezoz2010-Schweiz.rbd");
    EXPECT_EQ(program.preferences().value(QStringLiteral("SentencesDBName")), swiss);
    EXPECT_TRUE(QFile::exists(swiss));
}

// The X server ends in the first session (no quit, nothing asked): the
// country chosen stays, and the next start goes straight to the main window.
TEST_F(StartAndQuitWalk, TheCountryChosenOutlivesAnXServerThatEnds)
{
    x11::Program program(x);
    const QString chooser = chooserInFront(program);
    ASSERT_FALSE(chooser.isEmpty());
    pressWeiter(program, chooser);
    ASSERT_FALSE(program.mainWindow().isEmpty()) << program.output().toStdString();

    x.endServer();
    ASSERT_TRUE(program.waitForExit(30000)) << "the program outlived its X server";
    EXPECT_TRUE(program.preferences().value(QStringLiteral("SentencesDBName")).endsWith("Rodazizizaroveverid2010.avo"))
        << program.preferences().value(QStringLiteral("SentencesDBName")).toStdString();

    ASSERT_TRUE(x.start()) << x.error().toStdString();
    ASSERT_TRUE(program.start());
    ASSERT_FALSE(program.mainWindow().isEmpty()) << "the country was asked again\n" << program.output().toStdString();
    EXPECT_TRUE(x.windows(QStringLiteral("^Willkommen"), program.pid()).isEmpty());
    ASSERT_TRUE(program.quit()) << program.output().toStdString();
}

TEST_F(StartAndQuitWalk, WithPreferencesTheMainWindowShowsAtOnceAndASecondStartEnds)
{
    x11::Program program(x);
    ASSERT_TRUE(program.writePreferences({{QStringLiteral("LastClass"), QStringLiteral("3")}}));
    const QString main = startInFront(program);
    ASSERT_FALSE(main.isEmpty());
    EXPECT_TRUE(x.saveScreenshot(main, x11::shotPath(QStringLiteral("main-window-start"))));

    // A second start hands over to the running program and ends.
    EXPECT_EQ(program.startSecond({}), 0);
    EXPECT_TRUE(program.running());

    ASSERT_TRUE(program.quit()) << program.output().toStdString();
    EXPECT_EQ(program.preferences().value(QStringLiteral("LastClass")), QStringLiteral("3"));
}

}  // namespace
