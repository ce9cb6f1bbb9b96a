// The main road as a teacher walks it in the real program: a first name, a
// sentence clicked, a switch to the word processor and back, Ctrl+U; then
// another name and sex and Ctrl+U again. The word processor is a small
// receiver program that writes its text to a file.

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include "DemoSentences.h"
#include "SentenceForming.h"
#include "WalkTest.h"
#include "HandedOver.h"

namespace {

class MainRoadWalk : public WalkTest {};

TEST_F(MainRoadWalk, AFormedSentenceLandsInTheWordProcessorForEachPupil)
{
    x11::Program program(x);
    ASSERT_TRUE(program.writePreferences({{QStringLiteral("LastClass"), QStringLiteral("5")}}));
    const QString template5 = firstSentence(program.demoFolder() + "/Rodazizizaroveverid2010.avo", 5);
    ASSERT_FALSE(template5.isEmpty());

    const QString writer = startReceiver(QStringLiteral(QM_RECEIVER), program);
    ASSERT_FALSE(writer.isEmpty());

    const QString main = startInFront(program);
    ASSERT_FALSE(main.isEmpty());
    x.waitForPainted(main);

    // A first name, then the first sentence of the list.
    nameAndFirstSentence(main, QStringLiteral("Jonas"));
    EXPECT_TRUE(x.saveScreenshot(main, x11::shotPath(QStringLiteral("main-road-chosen"))));

    // To the word processor and back, so it becomes the target.
    ASSERT_TRUE(makeTarget(main, writer));
    x.waitForPainted(main);
    EXPECT_TRUE(x.saveScreenshot(main, x11::shotPath(QStringLiteral("main-road-target"))));
    x.click(main, nameField(main));  // the cursor back in the name field
    x.key(QStringLiteral("ctrl+u"));
    // Each hand-over ends with one blank, for the next sentence to follow.
    const QString jonas = handedOver(transfer::formSentence(template5, true, QStringLiteral("Jonas")));
    EXPECT_TRUE(receives(jonas, 10000))
        << receivedText().toStdString() << " / " << jonas.toStdString() << "\n"
        << program.output().toStdString();
    EXPECT_TRUE(x.saveScreenshot(writer, x11::shotPath(QStringLiteral("main-road-received"))));

    // Another pupil: the name replaced, the sex switched to "w".
    ASSERT_TRUE(x.activate(main));
    ASSERT_TRUE(typed(QStringLiteral("Lena"), [&] { x.click(main, nameField(main)); }));
    const QString lena = handedOver(transfer::formSentence(template5, false, QStringLiteral("Lena")));
    // The sex pop-up opens late on a busy machine; when a key went to the
    // closed pop-up nothing was transferred, and the teacher tries again.
    bool arrived = false;
    for (int attempt = 0; attempt < 3 && !arrived; ++attempt) {
        if (receivedText() != jonas)
            break;
        if (attempt > 0)
            x.key(QStringLiteral("Escape"));  // a pop-up left open
        ASSERT_TRUE(x.activate(main));
        x.click(main, {313 + 28, 17 + 11 + mainMenuBar(main)});  // the sex pop-up
        const QString popup = x.waitForMenu(main);
        x.key(QStringLiteral("Down"));
        x.key(QStringLiteral("Return"));
        if (!popup.isEmpty())
            x.waitForWindowGone(popup);
        x.waitForPainted(main);
        EXPECT_TRUE(x.saveScreenshot(main, x11::shotPath(QStringLiteral("main-road-lena"))));
        x.key(QStringLiteral("ctrl+u"));
        arrived = receives(jonas + lena, 8000);
    }
    EXPECT_TRUE(arrived || receives(jonas + lena, 5000))
        << receivedText().toStdString() << " / " << (jonas + lena).toStdString();

    ASSERT_TRUE(x.activate(main));
    EXPECT_TRUE(program.quit()) << program.output().toStdString();
}

}  // namespace
