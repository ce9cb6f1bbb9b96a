// Ordinary gestures of a teacher in the real program keep the teacher's text:
// a click into "Vorname" after the numbers of "Nummerneingabe" puts the next
// pupil's name there; a right-click on a sentence leaves the collected ones;
// a sentence dragged into the collect box is added whole at its end. What
// the program holds is read back through the stand-in word processor.

#include <QFontMetrics>
#include <QImage>
#include <gtest/gtest.h>

#include "DemoSentences.h"
#include "SentenceDatabase.h"
#include "SentenceForming.h"
#include "TextFunctions.h"
#include "UiKit.h"
#include "WalkTest.h"

namespace {

class GesturesWalk : public WalkTest {
protected:
    // Starts the program at `lastClass` with the receiver as its target; the
    // main window's id, or empty when a step failed.
    QString startWithReceiverAsTarget(const QString& lastClass)
    {
        program = std::make_unique<x11::Program>(x);
        if (!program->writePreferences({{QStringLiteral("LastClass"), lastClass}}))
            return QString();
        writer = startReceiver(QStringLiteral(QM_RECEIVER), *program);
        if (writer.isEmpty())
            return QString();
        const QString main = startInFront(*program);
        if (main.isEmpty() || !makeTarget(main, writer))
            return QString();
        x.waitForPainted(main);
        return main;
    }
    void clickTab(const QString& main, int tab)
    {
        const QImage before = x.grab(main);
        x.click(main, {QList<int>{42, 145}.at(tab), 62 + mainMenuBar(main)});
        x.waitForPainted(main, before);
    }
    // The middle of row `row` of the sentence list at the standard list font
    // (13 pixels): the browser lists above it are five rows high.
    QPoint sentenceRow(const QString& main, int row) const
    {
        const int rowHeight = QFontMetrics(ui::systemFont(13)).height() + 4;
        const int listTop = 86 + rowHeight * 5 + 2 - 1;
        return {13 + 100, mainMenuBar(main) + listTop + 1 + rowHeight * row + rowHeight / 2};
    }
    // A point on the first line of the collect box, inside its text.
    QPoint collectBoxText(const QString& main) const { return {13 + 90, 371 + 10 + mainMenuBar(main)}; }

    std::unique_ptr<x11::Program> program;
    QString writer;
};

TEST_F(GesturesWalk, TheNextPupilsNameTypedAfterAClickIntoVornameFormsTheNumberedSentence)
{
    SentenceDatabase db;
    ASSERT_TRUE(db.openWithKeyOrPlain(QStringLiteral(QM_TEST_BINARY_DIR "/demo/Rodazizizaroveverid2010.avo")));
    const QString template11 = text::splitLines(db.getSentences2CatNumber(1, QStringLiteral("1"), false)).value(0);
    ASSERT_FALSE(template11.isEmpty());
    auto formedFor = [&](const QString& name) {
        return transfer::formSentence(template11, true, name) + QLatin1Char(' ');
    };

    const QString main = startWithReceiverAsTarget(QStringLiteral("1"));
    ASSERT_FALSE(main.isEmpty()) << program->output().toStdString();
    const int menuBar = mainMenuBar(main);
    const QPoint catNo(103 + 17, 91 + 12 + menuBar);

    // Greta, and her sentence by its numbers on "Nummerneingabe".
    ASSERT_TRUE(typed(QStringLiteral("Greta"), [&] { x.click(main, nameField(main)); }));
    clickTab(main, 1);
    ASSERT_TRUE(typed(QStringLiteral("1"), [&] { x.click(main, catNo); }));
    x.key(QStringLiteral("Tab"));
    ASSERT_TRUE(typed(QStringLiteral("1")));  // the line number
    x.waitForPainted(main);
    EXPECT_TRUE(x.saveScreenshot(main, x11::shotPath(QStringLiteral("gestures-greta"))));
    const QString greta = formedFor(QStringLiteral("Greta"));
    ASSERT_TRUE(handOverRetrying(main, writer, [&] { return receivedText() == greta; }, QStringLiteral("gestures")))
        << "received: " << receivedText().toStdString() << "\nexpected: " << greta.toStdString() << "\n"
        << program->output().toStdString();

    // One click into "Vorname", and the next pupil's name typed there: the
    // keys land where the teacher clicked (retyped only if a key got lost).
    ASSERT_TRUE(x.activate(main));
    x.click(main, nameField(main));
    QString held;
    EXPECT_TRUE(x.typeChecked(QStringLiteral("Moritz"), &held, {}, 15000)) << "the focused field holds " << held.toStdString();
    x.waitForPainted(main);
    EXPECT_TRUE(x.saveScreenshot(main, x11::shotPath(QStringLiteral("gestures-moritz"))));
    const QString both = greta + formedFor(QStringLiteral("Moritz"));
    EXPECT_TRUE(handOverRetrying(main, writer, [&] { return receivedText() == both; }, QStringLiteral("gestures")))
        << "received: " << receivedText().toStdString() << "\nexpected: " << both.toStdString() << "\n"
        << program->output().toStdString();

    ASSERT_TRUE(x.activate(main));
    EXPECT_TRUE(program->quit()) << program->output().toStdString();
}

TEST_F(GesturesWalk, ARightClickKeepsTheCollectionAndADraggedSentenceIsAddedWhole)
{
    const QStringList templates = firstSentences(QStringLiteral(QM_TEST_BINARY_DIR "/demo/Rodazizizaroveverid2010.avo"), 5);
    ASSERT_GE(templates.size(), 4);
    for (int row = 0; row < 4; ++row)
        ASSERT_FALSE(templates.at(row).trimmed().isEmpty()) << row;
    auto forJonas = [&](int row) { return transfer::formSentence(templates.at(row), true, QStringLiteral("Jonas")); };

    const QString main = startWithReceiverAsTarget(QStringLiteral("5"));
    ASSERT_FALSE(main.isEmpty()) << program->output().toStdString();
    ASSERT_TRUE(typed(QStringLiteral("Jonas"), [&] { x.click(main, nameField(main)); }));

    // Two sentences collected: a click, then Ctrl+click appends.
    x.click(main, sentenceRow(main, 0));
    x.xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl")});
    x.click(main, sentenceRow(main, 1));
    x.xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl")});
    // A right-click on a third, looking for a menu.
    x.click(main, sentenceRow(main, 2), 3);
    x.key(QStringLiteral("Escape"));  // a menu, were one to open
    x.waitForPainted(main);
    EXPECT_TRUE(x.saveScreenshot(main, x11::shotPath(QStringLiteral("gestures-right-click"))));

    // A fourth dragged into the middle of the collected text.
    x.drag(main, sentenceRow(main, 3), collectBoxText(main));
    x.waitForPainted(main);
    EXPECT_TRUE(x.saveScreenshot(main, x11::shotPath(QStringLiteral("gestures-dropped"))));

    // Read back through the word processor: the collection, whole, and the
    // dropped sentence after it.
    const QString collected = forJonas(0) + QLatin1Char(' ') + forJonas(1) + QLatin1Char(' ');
    const QString expected = collected + forJonas(3) + QLatin1Char(' ');
    ASSERT_TRUE(x.activate(main));
    x.click(main, nameField(main));  // the cursor back in the name field
    EXPECT_TRUE(handOverRetrying(main, writer, [&] { return receivedText() == expected; }, QStringLiteral("gestures")))
        << "received: " << receivedText().toStdString() << "\nexpected: " << expected.toStdString() << "\n"
        << program->output().toStdString();

    ASSERT_TRUE(x.activate(main));
    EXPECT_TRUE(program->quit()) << program->output().toStdString();
}

}  // namespace
