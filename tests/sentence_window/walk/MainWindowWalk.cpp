// The real program under Xvfb: the main window's size at first start, its
// minimum size, every tab at both sizes (screenshots in build/walk-shots),
// and the lock button's click reaching the preferences file at quit.
#include <QImage>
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

// The rows of the sentence list along a vertical line at the left of the
// texts: the heights of the runs of its two row colours (light yellow and
// light green alternate, also on the empty row positions below the last
// row). A few pixels of a glyph (the low line of "_ …") do not end a row.
QList<int> sentenceRowStripes(const QImage& shot, int x)
{
    const QColor colours[] = {QColor(250, 250, 230), QColor(230, 250, 230)};
    struct Run {
        QColor colour;
        int top;
        int bottom;
    };
    QList<Run> runs;
    for (int y = 0; y < shot.height(); ++y) {
        const QColor here = shot.pixelColor(x, y);
        if (here != colours[0] && here != colours[1])
            continue;
        if (!runs.isEmpty() && runs.last().colour == here && y - runs.last().bottom <= 4)
            runs.last().bottom = y;
        else
            runs.append({here, y, y});
    }
    QList<int> heights;
    for (const Run& run : runs)
        heights << run.bottom - run.top + 1;
    return heights;
}

TEST(MainWindowWalk, TheLargestListFontShowsSentenceRowsInTheSmallestWindow)
{
    if (const QString missing = x11::Session::missingTools(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    x11::Session x;
    ASSERT_TRUE(x.start()) << x.error().toStdString();
    x11::Program program(x);
    // The largest size the preferences dialog offers.
    ASSERT_TRUE(program.writePreferences({{"ListFontSize", "24"}}));
    ASSERT_TRUE(program.start());
    const QString w = program.mainWindow();
    ASSERT_FALSE(w.isEmpty()) << program.output().toStdString();
    ASSERT_TRUE(x.activate(w));
    const QImage before = x.grab(w);

    // As small as the window manager lets it be: its minimum size.
    ASSERT_TRUE(x.resize(w, QSize(120, 90)));
    QSize settled;
    EXPECT_TRUE(x11::Session::waitFor([&] {
        const QSize now = x.geometry(w).size();
        const bool same = now == settled;
        settled = now;
        return same && now.width() < 710;
    })) << "the window did not get smaller";
    EXPECT_EQ(settled.width(), 550);
    x.waitForPainted(w, before);
    const QImage shot = x.grab(w);
    ASSERT_FALSE(shot.isNull());
    shot.save(x11::shotPath(QStringLiteral("main-font24-smallest")));

    // Left of the texts, inside the sentence list's frame.
    const QList<int> stripes = sentenceRowStripes(shot, 16);
    int whole = 0;
    for (int height : stripes)
        whole += height >= 24 && stripes.count(height) >= 2;  // rows of a 24-pixel font, all alike
    EXPECT_GE(whole, 3) << "rows seen: " << QStringList([&] {
                               QStringList t;
                               for (int h : stripes)
                                   t << QString::number(h);
                               return t;
                           }()).join(' ').toStdString();
    ASSERT_TRUE(program.quit()) << program.output().toStdString();
}

}  // namespace
