// The real program under Xvfb: the main window's size at first start, its
// minimum size, every tab at both sizes (screenshots in build/walk-shots),
// and the lock button's click reaching the preferences file at quit.
#include <gtest/gtest.h>

#include "X11Session.h"

namespace {

TEST(MainWindowWalk, SizeMinimumTabsAndTheLockButton)
{
    if (const QString missing = x11::Session::missingTools(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    x11::Session x;
    ASSERT_TRUE(x.start()) << x.error().toStdString();
    x11::Program program(x);
    ASSERT_TRUE(program.writePreferences({{"LinkLocked", "false"}}));
    ASSERT_TRUE(program.start());
    const QString w = program.mainWindow();
    ASSERT_FALSE(w.isEmpty()) << program.output().toStdString();
    ASSERT_TRUE(x.activate(w));

    // The window holds its menu bar above the content area.
    const QSize first = x.geometry(w).size();
    EXPECT_EQ(first.width(), 710);
    const int menuBar = first.height() - 466;
    EXPECT_GT(menuBar, 10);
    EXPECT_LT(menuBar, 60);

    auto shootTabs = [&](const QString& size) {
        // Focus walks from the first-name field over sex and class level to
        // the tabs; the arrow keys then step through them.
        x.click(w, QPoint(84 + 60, menuBar + 18 + 12));
        for (int i = 0; i < 3; ++i)
            x.key("Tab");
        for (int i = 0; i < 4; ++i)
            x.key("Left");
        QImage previous;
        for (int tab = 0; tab < 5; ++tab) {
            if (tab > 0)
                x.key("Right");
            x.waitForPainted(w, previous);
            const QImage shot = x.grab(w);
            ASSERT_FALSE(shot.isNull());
            EXPECT_NE(shot, previous) << "tab " << tab << " shows";
            shot.save(x11::shotPath(QString("main-%1-tab%2").arg(size).arg(tab)));
            previous = shot;
        }
    };
    shootTabs("710x466");

    ASSERT_TRUE(x.resize(w, QSize(300, 200)));
    EXPECT_TRUE(x11::Session::waitFor([&] { return x.geometry(w).size() == QSize(550, 340 + menuBar); }))
        << "the window cannot be made smaller than 550 x 340";
    shootTabs("550x340");

    // The lock button sits at the bottom right; a click locks the link.
    const QSize now = x.geometry(w).size();
    const QImage unlocked = x.grab(w);
    x.click(w, QPoint(now.width() - 710 + 672 + 13, now.height() - 466 + 433 + 13));
    x.waitForPainted(w, unlocked);
    ASSERT_TRUE(program.quit()) << program.output().toStdString();
    EXPECT_EQ(program.preferences().value("LinkLocked"), "true");
}

}  // namespace
