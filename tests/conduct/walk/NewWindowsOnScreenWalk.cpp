// New windows on a small screen (1024 x 600, as on a netbook or a projector):
// the main window and ten new conduct-grade windows (Ctrl+N), each cascaded
// from the one before, open wholly on the screen, title bar and frame
// included.

#include <gtest/gtest.h>

#include "WalkTest.h"

namespace {

const QSize kScreen(1024, 600);

class NewWindowsOnScreenWalk : public WalkTest {
protected:
    void SetUp() override
    {
        const QString missing = x11::Session::missingTools();
        if (!missing.isEmpty())
            GTEST_SKIP() << missing.toStdString();
        ASSERT_TRUE(x.start(kScreen)) << x.error().toStdString();
    }
    // The window with the frame openbox drew around it (left, right, top,
    // bottom in _NET_FRAME_EXTENTS); null until openbox has framed it.
    QRect frameOf(const QString& window) const
    {
        const QString out = x.run(QStringLiteral("xprop"), {QStringLiteral("-id"), window,
                                                            QStringLiteral("_NET_FRAME_EXTENTS")});
        const int eq = out.indexOf(QLatin1Char('='));
        const QStringList parts = eq < 0 ? QStringList() : out.mid(eq + 1).split(QLatin1Char(','));
        if (parts.size() != 4)
            return QRect();
        const QMargins extents(parts[0].trimmed().toInt(), parts[2].trimmed().toInt(), parts[1].trimmed().toInt(),
                               parts[3].trimmed().toInt());
        return x.geometry(window).marginsAdded(extents);
    }
    // Waits until `window` with its frame lies within the screen.
    ::testing::AssertionResult whollyOnScreen(const QString& window) const
    {
        const QRect screen(QPoint(), kScreen);
        QRect frame;
        if (x11::Session::waitFor(
                [&] {
                    frame = frameOf(window);
                    return frame.isValid() && screen.contains(frame);
                },
                5000))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "frame at " << frame.x() << "," << frame.y() << " size "
                                             << frame.width() << "x" << frame.height() << " on a screen of "
                                             << kScreen.width() << "x" << kScreen.height();
    }
};

TEST_F(NewWindowsOnScreenWalk, MainWindowAndTenPupilWindowsOpenWhollyOnTheScreen)
{
    x11::Program program(x);
    ASSERT_TRUE(program.writePreferences());
    const QString main = startInFront(program);
    ASSERT_FALSE(main.isEmpty());
    EXPECT_TRUE(whollyOnScreen(main));

    QStringList pupils;
    for (int i = 1; i <= 10; ++i) {
        SCOPED_TRACE(i);
        const QStringList before = x.windows(QStringLiteral("."), program.pid());
        x.key(QStringLiteral("ctrl+n"));
        const QString pupil =
            x.waitForNewWindow(QStringLiteral("Quillmark - Kopfnoten$"), before, 20000, program.pid());
        ASSERT_FALSE(pupil.isEmpty()) << program.output().toStdString();
        ASSERT_TRUE(x.activate(pupil));
        EXPECT_TRUE(whollyOnScreen(pupil));
        // Cascaded: not one exactly over the one before.
        if (!pupils.isEmpty()) {
            EXPECT_NE(x.geometry(pupil).topLeft(), x.geometry(pupils.last()).topLeft());
        }
        pupils << pupil;
    }
    x.waitForPainted(QString());
    EXPECT_TRUE(x.saveScreenshot(QString(), x11::shotPath(QStringLiteral("new-windows-on-a-small-screen"))));
}

}  // namespace
