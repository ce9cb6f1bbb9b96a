// A word processor chosen as a file, as a teacher does it in the real
// program: no target yet, so Ctrl+U asks for the program, and the teacher
// picks the wrapper script `lowriter` in "Zielanwendung wählen...". The
// wrapper, as LibreOffice's does, starts the office program's executable
// soffice.bin, whose window has no name of the wrapper's; the text must
// arrive there all the same, also for a choice stored earlier under the
// wrapper's name. Here soffice.bin is the test's receiver.

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include "DemoSentences.h"
#include "SentenceForming.h"
#include "WalkTest.h"
#include "HandedOver.h"

namespace {

// The stand-in office installation: bin/lowriter, a shell script that starts
// program/soffice.bin (a link to the receiver) with its arguments.
QString installStandInOffice(const QString& folder)
{
    if (!QDir().mkpath(folder + "/bin") || !QDir().mkpath(folder + "/program"))
        return QString();
    if (!QFile::link(QStringLiteral(QM_RECEIVER), folder + "/program/soffice.bin"))
        return QString();
    const QString wrapper = folder + "/bin/lowriter";
    QFile script(wrapper);
    if (!script.open(QIODevice::WriteOnly))
        return QString();
    script.write("#!/bin/sh\n# Starts the word processor of the office suite.\nexec \"" +
                 (folder + "/program/soffice.bin").toUtf8() + "\" \"$@\"\n");
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    return wrapper;
}

class TargetChoiceWalk : public WalkTest {};

TEST_F(TargetChoiceWalk, TheOfficeWrapperChosenAsAFileLeadsTheTextToTheWordProcessor)
{
    x11::Program program(x);
    ASSERT_TRUE(program.writePreferences({{QStringLiteral("LastClass"), QStringLiteral("5")}}));
    const QString template5 = firstSentence(program.demoFolder() + "/Rodazizizaroveverid2010.avo", 5);
    ASSERT_FALSE(template5.isEmpty());
    const QString lowriter = installStandInOffice(program.home() + "/office");
    ASSERT_FALSE(lowriter.isEmpty());

    // The teacher has Writer open, started through the wrapper.
    const QString writer = startReceiver(lowriter, program);
    ASSERT_FALSE(writer.isEmpty());

    const QString main = startInFront(program);
    ASSERT_FALSE(main.isEmpty());
    x.waitForPainted(main);

    // A first name and the first sentence of the list, then Ctrl+U.
    nameAndFirstSentence(main, QStringLiteral("Jonas"));
    x.click(main, nameField(main));
    const QStringList before = x.windows(QStringLiteral("^Quillmark$"), program.pid());
    x.key(QStringLiteral("ctrl+u"));

    // No target yet: "Bitte Zielanwendung öffnen", then the file dialog.
    const QString notice = x.waitForNewWindow(QStringLiteral("^Quillmark$"), before, 20000, program.pid());
    ASSERT_FALSE(notice.isEmpty()) << program.output().toStdString();
    ASSERT_TRUE(x.activate(notice));
    x.key(QStringLiteral("Return"));
    const QString dialog = x.waitForWindow(QStringLiteral("^Zielanwendung w"), 20000, program.pid());
    ASSERT_FALSE(dialog.isEmpty()) << program.output().toStdString();
    ASSERT_TRUE(x.activate(dialog));
    x.waitForPainted(dialog);
    ASSERT_TRUE(typed(lowriter));
    x.waitForPainted(dialog);  // the name shows in the field
    EXPECT_TRUE(x.saveScreenshot(dialog, x11::shotPath(QStringLiteral("target-choice-dialog"))));
    x.key(QStringLiteral("Return"));
    ASSERT_TRUE(x.waitForWindowGone(dialog)) << program.output().toStdString();

    // The text arrives in the window of soffice.bin.
    // Handed over with one blank after it, for the next sentence to follow.
    const QString jonas = handedOver(transfer::formSentence(template5, true, QStringLiteral("Jonas")));
    EXPECT_TRUE(receives(jonas))
        << receivedText().toStdString() << " / " << jonas.toStdString() << "\n"
        << program.output().toStdString();
    EXPECT_TRUE(x.saveScreenshot(writer, x11::shotPath(QStringLiteral("target-choice-received"))));

    // The choice is kept under the office suite's name, locked.
    ASSERT_TRUE(x.activate(main));
    ASSERT_TRUE(program.quit()) << program.output().toStdString();
    EXPECT_EQ(program.preferences().value(QStringLiteral("TargetProcessname")), QStringLiteral("LibreOffice"));
    EXPECT_EQ(program.preferences().value(QStringLiteral("LinkLocked")), QStringLiteral("true"));

    // A choice stored before under the wrapper's own name finds the window too.
    ASSERT_TRUE(program.writePreferences({{QStringLiteral("LastClass"), QStringLiteral("5")},
                                          {QStringLiteral("TargetProcessname"), QStringLiteral("lowriter")},
                                          {QStringLiteral("LinkLocked"), QStringLiteral("true")}}));
    const QString again = startInFront(program);
    ASSERT_FALSE(again.isEmpty());
    x.waitForPainted(again);
    nameAndFirstSentence(again, QStringLiteral("Jonas"));
    x.click(again, nameField(again));
    x.key(QStringLiteral("ctrl+u"));
    EXPECT_TRUE(receives(jonas + jonas))
        << receivedText().toStdString() << "\n" << program.output().toStdString();
    ASSERT_TRUE(x.activate(again));
    EXPECT_TRUE(program.quit()) << program.output().toStdString();
}

}  // namespace
