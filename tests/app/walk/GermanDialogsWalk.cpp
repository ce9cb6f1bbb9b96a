// Qt's own dialogs speak German in the real program, also on a desktop whose
// language is English: the save dialog of a new pupil is "Speichern unter".

#include <gtest/gtest.h>

#include "WalkTest.h"

namespace {

class GermanDialogsWalk : public WalkTest {};

TEST_F(GermanDialogsWalk, SaveDialogIsGermanUnderAnEnglishDesktop)
{
    x11::Program program(x);
    program.setEnvironmentValue(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
    program.setEnvironmentValue(QStringLiteral("LANGUAGE"), QStringLiteral("en"));
    ASSERT_TRUE(program.writePreferences());
    ASSERT_FALSE(startInFront(program).isEmpty());

    x.key(QStringLiteral("ctrl+n"));
    const QString pupil = x.waitForWindow(QStringLiteral("^Quillmark - Kopfnoten$"), 20000, program.pid());
    ASSERT_FALSE(pupil.isEmpty()) << program.output().toStdString();
    ASSERT_TRUE(x.activate(pupil));

    // Ctrl+S on a pupil never saved: Qt's save dialog, under its own title.
    x.key(QStringLiteral("ctrl+s"));
    const QString dialog = x.waitForNewWindow(QStringLiteral("Save|Speichern"), {}, 20000, program.pid());
    ASSERT_FALSE(dialog.isEmpty()) << program.output().toStdString();
    EXPECT_EQ(x.title(dialog), QStringLiteral("Speichern unter"));
    EXPECT_TRUE(x.saveScreenshot(dialog, x11::shotPath(QStringLiteral("german-save-dialog"))));

    ASSERT_TRUE(x.activate(dialog));
    x.key(QStringLiteral("Escape"));
    ASSERT_TRUE(x.waitForWindowGone(dialog));
    ASSERT_TRUE(program.quit()) << program.output().toStdString();
}

}  // namespace
