// Three sentences from three tabs of the main window, handed over one after
// another into the word processor (the receiver stands in for Writer, which
// adds no blank around a paste): they read as one paragraph, one blank
// between the sentences, none at its start.

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include "DemoSentences.h"
#include "SentenceDatabase.h"
#include "SentenceForming.h"
#include "WalkTest.h"
#include "HandedOver.h"

namespace {

const QString kDemo = QStringLiteral(QM_TEST_BINARY_DIR "/demo/Rodazizizaroveverid2010.avo");

// Line `line` of record `nr` of the German demo database at class level 1,
// formed for a boy without a name.
QString demoSentence(qint64 nr, int line)
{
    SentenceDatabase db;
    if (!db.openWithKeyOrPlain(kDemo))
        return QString();
    const QStringList lines = text::splitLines(db.getSentences2CatNumber(nr, QStringLiteral("1"), false));
    return transfer::formSentence(lines.value(line - 1), true, QStringLiteral("_"));
}

class HandOverParagraphWalk : public WalkTest {
protected:
    // The middles of the five tabs' captions, below the menu bar.
    QPoint tab(const QString& main, int index) const
    {
        const int middles[] = {42, 145, 266, 397, 549};
        return {middles[index], 62 + mainMenuBar(main)};
    }
    void clickTab(const QString& main, int index)
    {
        const QImage before = x.grab(main);
        x.click(main, tab(main, index));
        x.waitForPainted(main, before);
    }
};

TEST_F(HandOverParagraphWalk, ThreeSentencesFromThreeTabsReadAsOneParagraph)
{
    const QString fromList = transfer::formSentence(firstSentence(kDemo, 1), true, QStringLiteral("_"));
    const QString fromNumberList = demoSentence(2, 1);
    const QString fromNumberEntry = demoSentence(1, 2);
    ASSERT_FALSE(fromList.isEmpty());
    ASSERT_FALSE(fromNumberList.isEmpty());
    ASSERT_FALSE(fromNumberEntry.isEmpty());

    x11::Program program(x);
    ASSERT_TRUE(program.writePreferences({{QStringLiteral("LastClass"), QStringLiteral("1")}}));
    const QString main = startInFront(program);
    ASSERT_FALSE(main.isEmpty());
    const QString writer = startReceiver(QStringLiteral(QM_RECEIVER), program);
    ASSERT_FALSE(writer.isEmpty());
    ASSERT_TRUE(makeTarget(main, writer));
    x.waitForPainted(main);

    // "Nummernliste": the paragraph's first sentence, no blank before it.
    clickTab(main, 2);
    x.click(main, {300, 218 + mainMenuBar(main) - 20});
    x.key(QStringLiteral("ctrl+a"));
    x.type(QStringLiteral("2-1"));
    QString expected = handedOver(fromNumberList);
    EXPECT_TRUE(handOverRetrying(main, writer, [&] { return receivedText() == expected; }, QStringLiteral("paragraph")))
        << "received: [" << receivedText().toStdString() << "]\nexpected: [" << expected.toStdString() << "]\n"
        << program.output().toStdString();

    // "Satzliste": the first sentence of the list, clicked into the collect box.
    ASSERT_TRUE(x.activate(main));
    clickTab(main, 0);
    x.click(main, firstSentenceRow(main));
    x.waitForPainted(main);
    expected += handedOver(fromList);
    x.key(QStringLiteral("ctrl+u"));
    EXPECT_TRUE(receives(expected))
        << "received: [" << receivedText().toStdString() << "]\nexpected: [" << expected.toStdString() << "]\n"
        << program.output().toStdString();

    // "Nummerneingabe": record 1, line 2.
    ASSERT_TRUE(x.activate(main));
    clickTab(main, 1);
    x.click(main, {103 + 17, 91 + 12 + mainMenuBar(main)});
    x.type(QStringLiteral("1"));
    x.key(QStringLiteral("Tab"));
    x.type(QStringLiteral("2"));
    x.waitForPainted(main);
    expected += handedOver(fromNumberEntry);
    x.key(QStringLiteral("ctrl+u"));
    EXPECT_TRUE(receives(expected))
        << "received: [" << receivedText().toStdString() << "]\nexpected: [" << expected.toStdString() << "]\n"
        << program.output().toStdString();

    // One paragraph: no line end, no blank at its start, single blanks.
    const QString paragraph = receivedText();
    EXPECT_FALSE(paragraph.contains(QLatin1Char('\n')));
    EXPECT_FALSE(paragraph.startsWith(QLatin1Char(' ')));
    EXPECT_FALSE(paragraph.contains(QStringLiteral("  ")));
    EXPECT_TRUE(x.saveScreenshot(writer, x11::shotPath(QStringLiteral("hand-over-paragraph"))));

    ASSERT_TRUE(x.activate(main));
    EXPECT_TRUE(program.quit()) << program.output().toStdString();
}

}  // namespace
