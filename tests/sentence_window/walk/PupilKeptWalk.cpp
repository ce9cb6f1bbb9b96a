// The pupil and the collect box as a teacher keeps them in the real program:
// "Lena" (w) and a sentence; a look at "Nummerneingabe" with a number typed
// there; back on "Satzliste" another sentence, Ctrl+U into the word
// processor: the text arrives formed for Lena. Then two sentences collected,
// the name edited and put back, Ctrl+U: both arrive.

#include <QFile>
#include <QProcess>
#include <functional>
#include <gtest/gtest.h>

#include "DemoSentences.h"
#include "SentenceForming.h"
#include "TextFunctions.h"
#include "WalkTest.h"
#include "HandedOver.h"

namespace {

class PupilKeptWalk : public WalkTest {};

TEST_F(PupilKeptWalk, ATabLookAndANameEditLeaveThePupilAndTheCollection)
{
    x11::Program program(x);
    ASSERT_TRUE(program.writePreferences({{QStringLiteral("LastClass"), QStringLiteral("5")}}));
    const QStringList templates = firstSentences(program.demoFolder() + "/Rodazizizaroveverid2010.avo", 5);
    ASSERT_GE(templates.size(), 2);
    ASSERT_FALSE(templates.at(0).isEmpty());
    ASSERT_FALSE(templates.at(1).isEmpty());
    auto forLena = [&](int row) { return transfer::formSentence(templates.at(row), false, QStringLiteral("Lena")); };

    const QString writer = startReceiver(QStringLiteral(QM_RECEIVER), program);
    ASSERT_FALSE(writer.isEmpty());

    const QString main = startInFront(program);
    ASSERT_FALSE(main.isEmpty());
    const int menuBar = mainMenuBar(main);
    auto tab = [&](int index) { return QPoint(QList<int>{42, 145}.at(index), 62 + menuBar); };

    // "Lena", then Tab to the sex and "w", then the first sentence.
    ASSERT_TRUE(typed(QStringLiteral("Lena"), [&] { x.click(main, nameField(main)); }));
    x.key(QStringLiteral("Tab"));
    x.type(QStringLiteral("w"));
    x.click(main, firstSentenceRow(main));

    // A number typed on "Nummerneingabe" lands in the number field.
    QImage before = x.grab(main);
    x.click(main, tab(1));
    x.waitForPainted(main, before);
    x.type(QStringLiteral("5"));
    EXPECT_TRUE(x.saveScreenshot(main, x11::shotPath(QStringLiteral("pupil-kept-number"))));

    // Back on "Satzliste" the sentence list has the focus: the next sentence.
    before = x.grab(main);
    x.click(main, tab(0));
    x.waitForPainted(main, before);
    x.key(QStringLiteral("Down"));
    EXPECT_TRUE(x.saveScreenshot(main, x11::shotPath(QStringLiteral("pupil-kept-second"))));

    // To the word processor and back, so it becomes the target; Ctrl+U.
    ASSERT_TRUE(makeTarget(main, writer));
    // Each hand-over ends with one blank, for the next sentence to follow.
    const QString first = handedOver(forLena(1));
    EXPECT_TRUE(handOverRetrying(main, writer, [&] { return receivedText() == first; }))
        << "received: " << receivedText().toStdString() << "\nexpected: " << first.toStdString() << "\n"
        << program.output().toStdString();

    // Two sentences collected (Ctrl+click appends), the name edited and put
    // back, Ctrl+U: both arrive.
    ASSERT_TRUE(x.activate(main));
    x.xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl")});
    x.click(main, firstSentenceRow(main));
    x.xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl")});
    x.click(main, nameField(main));
    x.key(QStringLiteral("End"));
    x.key(QStringLiteral("BackSpace"));
    x.type(QStringLiteral("a"));
    if (x.fieldText() != QStringLiteral("Lena")) {  // a key got lost
        ASSERT_TRUE(typed(QStringLiteral("Lena"), [&] { x.click(main, nameField(main)); }));
    }
    EXPECT_TRUE(x.saveScreenshot(main, x11::shotPath(QStringLiteral("pupil-kept-collection"))));
    const QString both = first + handedOver({forLena(1), forLena(0)});
    EXPECT_TRUE(handOverRetrying(main, writer, [&] { return receivedText() == both; }))
        << "received: " << receivedText().toStdString() << "\nexpected: " << both.toStdString() << "\n"
        << program.output().toStdString();

    ASSERT_TRUE(x.activate(main));
    EXPECT_TRUE(program.quit()) << program.output().toStdString();
}

}  // namespace
