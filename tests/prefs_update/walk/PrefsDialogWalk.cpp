// "Voreinstellungen..." in the real program as a teacher changes a setting:
// the Du form (with its notice) and the custom connection, then "Sichern";
// the preferences file holds the new values at once and after quitting.

#include <gtest/gtest.h>

#include "WalkSteps.h"
#include "WalkTest.h"

namespace {

class PrefsDialogWalk : public WalkTest {};

TEST_F(PrefsDialogWalk, TheDuFormAndTheConnectionAreSavedToThePreferencesFile)
{
    // The dialog and the notice have a fixed size and place their controls
    // themselves.
    const QSize dialogSize(465, 526);
    const QPoint duCheckBox(25 + 10, 195 + 11);
    const QPoint customConnection(23 + 10, 374 + 10);
    const QPoint saveButton(357 + 47, 476 + 12);
    const QSize noticeSize(438, 189);
    const QPoint noticeOK(291 + 63, 147 + 12);

    x11::Program program(x);
    ASSERT_TRUE(program.writePreferences());
    ASSERT_TRUE(program.start());
    const QString main = program.mainWindow();
    ASSERT_FALSE(main.isEmpty()) << program.output().toStdString();

    // "Voreinstellungen..." is the last item of "Bearbeiten".
    walksteps::chooseLastItem(x, main, 1);
    if (HasFatalFailure())
        return;
    const QString dialog = x.waitForWindow(QStringLiteral("^Voreinstellungen$"), 30000, program.pid());
    ASSERT_FALSE(dialog.isEmpty()) << "front window: " << x.title(x.activeWindow()).toStdString() << "\n"
                                   << program.output().toStdString();
    const QImage picture = walksteps::drawnPicture(x, dialog);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), dialogSize);
    picture.save(x11::shotPath(QStringLiteral("prefs-dialog")));

    // The Du form brings its notice, which "OK" ends.
    x.click(dialog, duCheckBox);
    // (The program keeps a hidden window of the same title, so the notice is
    // known by its size.)
    QString notice;
    x11::Session::waitFor(
        [&] {
            for (const QString& window : x.windows(QStringLiteral("^Quillmark$"), program.pid()))
                if (x.geometry(window).size() == noticeSize)
                    notice = window;
            return !notice.isEmpty();
        },
        15000);
    ASSERT_FALSE(notice.isEmpty()) << program.output().toStdString();
    // Under Xvfb with openbox (no compositor) a dialog shown over another
    // dialog while the main window is open stays black until it is moved (a
    // plain Qt program shows the same); moved aside, it draws itself.
    x.xdotool({QStringLiteral("windowmove"), notice, QStringLiteral("0"), QStringLiteral("0")});
    EXPECT_TRUE(walksteps::drawnPicture(x, notice).save(x11::shotPath(QStringLiteral("prefs-du-notice"))));
    x.click(notice, noticeOK);
    ASSERT_TRUE(x.waitForWindowGone(notice));

    x.click(dialog, customConnection);
    EXPECT_TRUE(walksteps::drawnPicture(x, dialog).save(x11::shotPath(QStringLiteral("prefs-dialog-changed"))));
    x.click(dialog, saveButton);
    ASSERT_TRUE(x.waitForWindowGone(dialog, 20000)) << program.output().toStdString();

    // "Sichern" writes the file at once (and locks the link).
    const QMap<QString, QString> expected = {{QStringLiteral("UseDuForm"), QStringLiteral("true")},
                                             {QStringLiteral("Connection"), QStringLiteral("ConectCustom")},
                                             {QStringLiteral("LinkLocked"), QStringLiteral("true")}};
    const auto saved = [&] {
        const QMap<QString, QString> prefs = program.preferences();
        for (auto it = expected.begin(); it != expected.end(); ++it)
            if (prefs.value(it.key()) != it.value())
                return false;
        return true;
    };
    EXPECT_TRUE(x11::Session::waitFor(saved, 10000));

    // The program goes on with the database reopened and keeps the values.
    ASSERT_TRUE(x.activate(main));
    EXPECT_TRUE(x.saveScreenshot(main, x11::shotPath(QStringLiteral("prefs-main-after-save"))));
    ASSERT_TRUE(program.quit()) << program.output().toStdString();
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_TRUE(saved()) << program.output().toStdString();
}

}  // namespace
