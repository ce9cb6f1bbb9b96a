// The main window's number, orientation and standard tabs as a teacher uses
// them in the real program, with a foreign text window as the target.

#include <gtest/gtest.h>

#include <functional>

#include <QFile>
#include <QImage>
#include <QProcess>

#include "SentenceDatabase.h"
#include "SentenceForming.h"
#include "TextFunctions.h"
#include "WalkTest.h"
#include "HandedOver.h"

namespace {

// Places in the main window (its client area, menu bar included): the
// controls' places in the content area lie one menu bar lower.
const int kMenuBar = 20;
const QPoint kNumListField(300, 118 + kMenuBar + 80);
const QPoint kCatNoField(103 + 17, 91 + kMenuBar + 12);
// The middles of the five tabs' captions.
const QPoint kTabs[] = {{42, 82}, {145, 82}, {266, 82}, {397, 82}, {549, 82}};

class TabsWalk : public WalkTest {
protected:
    // Starts the program at `lastClass`, then brings the receiver to the
    // front, so that the program takes it as its target, and returns to the
    // main window. Its id, or empty when a step failed.
    QString startWithReceiverAsTarget(const QString& lastClass)
    {
        program = std::make_unique<x11::Program>(x);
        if (!program->writePreferences({{QStringLiteral("LastClass"), lastClass}}))
            return QString();
        const QString main = startInFront(*program);
        if (main.isEmpty())
            return QString();
        // The foreign text window: every change of its text lands in `received`.
        target = startReceiver(QStringLiteral(QM_RECEIVER), *program);
        return !target.isEmpty() && makeTarget(main, target) ? main : QString();
    }
    void clickTab(const QString& window, int tab)
    {
        const QImage before = x.grab(window);
        x.click(window, kTabs[tab]);
        x.waitForPainted(window, before);
    }

    std::unique_ptr<x11::Program> program;
    QString target;
};

// One template of the German demo database for class level 1, formed for a
// boy without a name.
QString demoSentence(qint64 nr, int line)
{
    SentenceDatabase db;
    if (!db.openWithKeyOrPlain(QStringLiteral(QM_TEST_BINARY_DIR "/demo/Rodazizizaroveverid2010.avo")))
        return QString();
    const QStringList lines = text::splitLines(db.getSentences2CatNumber(nr, QStringLiteral("1"), false));
    return transfer::formSentence(lines.value(line - 1), true, QStringLiteral("_"));
}

TEST_F(TabsWalk, NumberListLandsInAForeignWindowAndTheTabsShowTheirContent)
{
    const QString main = startWithReceiverAsTarget(QStringLiteral("1"));
    ASSERT_FALSE(main.isEmpty()) << program->output().toStdString();
    clickTab(main, 2);
    x.click(main, kNumListField);
    x.key(QStringLiteral("ctrl+a"));
    x.type(QStringLiteral("1-1, 2-1"));
    EXPECT_TRUE(x.saveScreenshot(main, x11::shotPath(QStringLiteral("tab-number-list"))));
    const QString expected = handedOver({demoSentence(1, 1), demoSentence(2, 1)});
    ASSERT_GT(expected.size(), 4);
    EXPECT_TRUE(handOverRetrying(main, target, [&] { return receivedText() == expected; }, QStringLiteral("tabs")))
        << "received: " << receivedText().toStdString() << "\nexpected: " << expected.toStdString() << "\n"
        << program->output().toStdString();

    // The number entry shows the sentence of the typed number.
    ASSERT_TRUE(x.activate(main));
    clickTab(main, 1);
    x.click(main, kCatNoField);
    x.type(QStringLiteral("1"));
    x.key(QStringLiteral("Tab"));
    x.type(QStringLiteral("2"));
    x.waitForPainted(main);
    EXPECT_TRUE(x.saveScreenshot(main, x11::shotPath(QStringLiteral("tab-number-entry"))));

    clickTab(main, 3);
    EXPECT_TRUE(x.saveScreenshot(main, x11::shotPath(QStringLiteral("tab-orientation"))));
    clickTab(main, 4);
    EXPECT_TRUE(x.saveScreenshot(main, x11::shotPath(QStringLiteral("tab-standard-form"))));

    ASSERT_TRUE(program->quit()) << program->output().toStdString();
}

TEST_F(TabsWalk, OrientationDraftOfClassThreeLandsInAForeignWindow)
{
    const QString main = startWithReceiverAsTarget(QStringLiteral("3"));
    ASSERT_FALSE(main.isEmpty()) << program->output().toStdString();

    // The first criterion gets grade 1, the second grade 2, by keys.
    clickTab(main, 3);
    x.click(main, {300, 92 + kMenuBar + 30});
    x.type(QStringLiteral("1"));
    x.key(QStringLiteral("Down"));
    x.type(QStringLiteral("2"));
    x.waitForPainted(main);
    EXPECT_TRUE(x.saveScreenshot(main, x11::shotPath(QStringLiteral("tab-orientation-class3"))));
    EXPECT_TRUE(handOverRetrying(main, target, [&] { return receivedText().size() > 20; }, QStringLiteral("tabs")))
        << "received: " << receivedText().toStdString() << "\n" << program->output().toStdString();
    EXPECT_FALSE(receivedText().startsWith(QLatin1Char(' ')));
    EXPECT_TRUE(receivedText().endsWith(QLatin1Char(' ')));
    EXPECT_FALSE(receivedText().contains(QLatin1String("***")));

    clickTab(main, 4);
    EXPECT_TRUE(x.saveScreenshot(main, x11::shotPath(QStringLiteral("tab-standard-form-class3"))));
    ASSERT_TRUE(program->quit()) << program->output().toStdString();
}

// The share of white pixels (a text area's background) in `rect` of
// `picture`, from 0 to 1.
double whiteShare(const QImage& picture, const QRect& rect)
{
    int white = 0;
    int all = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int xx = rect.left(); xx <= rect.right(); ++xx) {
            if (!picture.valid(xx, y))
                continue;
            ++all;
            white += (picture.pixel(xx, y) & 0xffffff) == 0xffffff;
        }
    return all ? double(white) / all : 0.0;
}

TEST_F(TabsWalk, TabsChosenByTheArrowKeysFromTheFocusedTabBarShowTheirControls)
{
    program = std::make_unique<x11::Program>(x);
    ASSERT_TRUE(program->writePreferences({}));
    const QString main = startInFront(*program);
    ASSERT_FALSE(main.isEmpty()) << program->output().toStdString();

    // Into "Vorname", then three times Tab: the focus is on the tab bar.
    x.click(main, {84 + 60, 18 + kMenuBar + 12});
    for (int i = 0; i < 3; ++i)
        x.key(QStringLiteral("Tab"));
    // A part of each tab's text area far from its text: white when the tab
    // shows its controls, the window's background on an empty page.
    const struct {
        int tab;
        int rightPresses;
        QRect field;
        const char* shot;
    } steps[] = {
        {1, 1, QRect(300, 350 + kMenuBar, 300, 50), "tab-by-keys-number-entry"},
        {2, 1, QRect(300, 350 + kMenuBar, 300, 50), "tab-by-keys-number-list"},
        {4, 2, QRect(300, 398 + kMenuBar, 300, 18), "tab-by-keys-standard-form"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.tab);
        for (int i = 0; i < step.rightPresses; ++i) {
            const QImage before = x.grab(main);
            x.key(QStringLiteral("Right"));
            ASSERT_TRUE(x.waitForPainted(main, before)) << "the Right key changed nothing";
        }
        const QImage shown = x.grab(main);
        EXPECT_TRUE(x.saveScreenshot(main, x11::shotPath(QString::fromLatin1(step.shot))));
        EXPECT_GT(whiteShare(shown, step.field), 0.9) << "tab " << step.tab << " shows an empty page";
    }
    ASSERT_TRUE(program->quit()) << program->output().toStdString();
}

}  // namespace
