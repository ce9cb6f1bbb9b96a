// The program as a teacher starts it: first start with the country chooser,
// later starts straight into the main window; Ctrl+Q keeps the preferences.

#include <gtest/gtest.h>

#include <QFile>

#include "WalkTest.h"

namespace {

class StartAndQuitWalk : public WalkTest {};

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
