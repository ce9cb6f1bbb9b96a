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
    QString startWithReceiverAsTarget(const QString& lastClass, bool duForm = false)
    {
        program = std::make_unique<x11::Program>(x);
        QMap<QString, QString> preferences = {{QStringLiteral("LastClass"), lastClass}};
        if (duForm)
            preferences.insert(QStringLiteral("UseDuForm"), QStringLiteral("true"));
        if (!program->writePreferences(preferences))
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

// One template of the German demo database (class level 1 unless said
// otherwise, the normal form unless the Du form is asked for), formed for a
// boy (without a name unless one is given); empty when there is no such
// line.
QString demoSentence(qint64 nr, int line, const QString& classLevel = QStringLiteral("1"),
                     const QString& name = QStringLiteral("_"), bool du = false)
{
    SentenceDatabase db;
    if (!db.openWithKeyOrPlain(QStringLiteral(QM_TEST_BINARY_DIR "/demo/Rodazizizaroveverid2010.avo")))
        return QString();
    const QStringList lines = text::splitLines(db.getSentences2CatNumber(nr, classLevel, du));
    const QString sentence = lines.value(line - 1);
    return sentence.isEmpty() ? QString() : transfer::formSentence(sentence, true, name);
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

// Pair after pair by the keys, on class level 7: 14-4, then the next record
// number 50 typed while the line field still holds 4 (50 has three lines),
// its line 3, all without a pause. No message takes the keys; 50-3 is shown
// and handed over. Down and Up step the line number; the pair the teacher
// steps to, 50-4, is told.
TEST_F(TabsWalk, TheNextRecordNumberTypedOverTheLastPairRaisesNoMessage)
{
    const QString classLevel = QStringLiteral("7");
    const QString s14x4 = demoSentence(14, 4, classLevel, QStringLiteral("Jonas"));
    const QString s50x3 = demoSentence(50, 3, classLevel, QStringLiteral("Jonas"));
    const QString s50x2 = demoSentence(50, 2, classLevel, QStringLiteral("Jonas"));
    ASSERT_FALSE(s14x4.isEmpty());
    ASSERT_FALSE(s50x3.isEmpty());
    ASSERT_FALSE(s50x2.isEmpty());
    ASSERT_TRUE(demoSentence(50, 4, classLevel).isEmpty()) << "the demo database's record 50 has a line 4";

    const QString main = startWithReceiverAsTarget(classLevel);
    ASSERT_FALSE(main.isEmpty()) << program->output().toStdString();
    ASSERT_TRUE(typed(QStringLiteral("Jonas"), [&] { x.click(main, {84 + 60, 18 + kMenuBar + 12}); }));
    clickTab(main, 1);
    x.click(main, kCatNoField);
    // One run of keys: 14 Tab 4, Tab back to the record number, emptied, 50
    // Tab 3.
    x.xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("--delay"),
               QStringLiteral("30"), QStringLiteral("1"), QStringLiteral("4"), QStringLiteral("Tab"),
               QStringLiteral("4"), QStringLiteral("Tab"), QStringLiteral("BackSpace"), QStringLiteral("BackSpace"),
               QStringLiteral("5"), QStringLiteral("0"), QStringLiteral("Tab"), QStringLiteral("3")});
    x.waitForPainted(main);
    EXPECT_TRUE(x.saveScreenshot(QString(), x11::shotPath(QStringLiteral("tab-number-entry-next-record"))));
    EXPECT_TRUE(x.windows(QStringLiteral("^Quillmark$"), program->pid()).isEmpty()) << "a message came up";
    const QString first = handedOver(s50x3);
    ASSERT_TRUE(handOverRetrying(main, target, [&] { return receivedText() == first; }, QStringLiteral("tabs")))
        << "received: " << receivedText().toStdString() << "\nexpected: " << first.toStdString() << "\n"
        << program->output().toStdString();
    EXPECT_TRUE(x.windows(QStringLiteral("^Quillmark$"), program->pid()).isEmpty()) << "a message came up";

    // Down in the line field: 50-2.
    ASSERT_TRUE(x.activate(main));
    x.key(QStringLiteral("Down"));
    x.waitForPainted(main);
    const QString both = handedOver({s50x3, s50x2});
    EXPECT_TRUE(handOverRetrying(main, target, [&] { return receivedText() == both; }, QStringLiteral("tabs")))
        << "received: " << receivedText().toStdString() << "\nexpected: " << both.toStdString() << "\n"
        << program->output().toStdString();

    // Up twice: 50-4, which is no sentence, and the teacher is told.
    ASSERT_TRUE(x.activate(main));
    x.key(QStringLiteral("Up"));
    x.key(QStringLiteral("Up"));
    const QString message = x.waitForWindow(QStringLiteral("^Quillmark$"), 30000, program->pid());
    ASSERT_FALSE(message.isEmpty()) << "50-4 was not told";
    EXPECT_TRUE(x.saveScreenshot(message, x11::shotPath(QStringLiteral("tab-number-entry-50-4"))));
    ASSERT_TRUE(x.activate(message));
    x.key(QStringLiteral("Return"));
    EXPECT_TRUE(x.waitForWindowGone(message));
    ASSERT_TRUE(x.activate(main));
    ASSERT_TRUE(program->quit()) << program->output().toStdString();
}

// The Du form on, class level 7: 14 Tab 2 Tab, the record number replaced by
// 69, whose line 2 has no Du form, Tab. That pair is the next record number
// typed over the last one: nothing is told while the teacher types it. Her
// Return confirms it, and the message says the normal form is used; the
// normal form is what is handed over then, without a word more.
TEST_F(TabsWalk, APairTypedOverTheLastOneIsToldWhenTheTeacherConfirmsIt)
{
    const QString classLevel = QStringLiteral("7");
    const QString s69x2 = demoSentence(69, 2, classLevel);
    ASSERT_FALSE(demoSentence(14, 2, classLevel, QStringLiteral("_"), true).isEmpty())
        << "the demo database's record 14 has no line 2 in the Du form";
    ASSERT_FALSE(s69x2.isEmpty()) << "the demo database's record 69 has no line 2";
    ASSERT_TRUE(demoSentence(69, 2, classLevel, QStringLiteral("_"), true).isEmpty())
        << "the demo database's record 69 has a line 2 in the Du form";

    const QString main = startWithReceiverAsTarget(classLevel, true);
    ASSERT_FALSE(main.isEmpty()) << program->output().toStdString();
    clickTab(main, 1);
    x.click(main, kCatNoField);
    x.xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("--delay"),
               QStringLiteral("30"), QStringLiteral("1"), QStringLiteral("4"), QStringLiteral("Tab"),
               QStringLiteral("2"), QStringLiteral("Tab"), QStringLiteral("BackSpace"), QStringLiteral("BackSpace"),
               QStringLiteral("6"), QStringLiteral("9"), QStringLiteral("Tab")});
    x.waitForPainted(main);
    // Longer than the pause after a number: still nothing told.
    EXPECT_FALSE(x11::Session::waitFor(
        [&] { return !x.windows(QStringLiteral("^Quillmark$"), program->pid()).isEmpty(); }, 2000))
        << "a message came up before the pair was confirmed";
    EXPECT_TRUE(x.saveScreenshot(main, x11::shotPath(QStringLiteral("tab-number-entry-69-2-typed"))));

    x.key(QStringLiteral("Return"));
    const QString message = x.waitForWindow(QStringLiteral("^Quillmark$"), 30000, program->pid());
    ASSERT_FALSE(message.isEmpty()) << "69-2 was not told on Return\n" << program->output().toStdString();
    EXPECT_TRUE(x.saveScreenshot(message, x11::shotPath(QStringLiteral("tab-number-entry-69-2-told"))));
    ASSERT_TRUE(x.activate(message));
    x.key(QStringLiteral("Return"));
    ASSERT_TRUE(x.waitForWindowGone(message));

    ASSERT_TRUE(x.activate(main));
    const QString expected = handedOver(s69x2);
    EXPECT_TRUE(handOverRetrying(main, target, [&] { return receivedText() == expected; }, QStringLiteral("tabs")))
        << "received: " << receivedText().toStdString() << "\nexpected: " << expected.toStdString() << "\n"
        << program->output().toStdString();
    EXPECT_TRUE(x.windows(QStringLiteral("^Quillmark$"), program->pid()).isEmpty()) << "told twice";
    ASSERT_TRUE(x.activate(main));
    ASSERT_TRUE(program->quit()) << program->output().toStdString();
}

// The usual tab keys from the top row, on class level 4: Ctrl+PageDown from
// "Klasse" shows "Nummerneingabe" and leaves the class level (at 5, record 5
// of the German demo database, which serves classes 3 and 4, would be
// none); Ctrl+Tab from "Vorname" goes on to "Nummernliste", Ctrl+Shift+Tab
// back. Each switch puts the cursor into the tab's first field, so 5 Tab 1
// typed after them is the sentence handed over.
TEST_F(TabsWalk, TheUsualTabKeysFromTheTopRowChooseTheTabAndKeepTheClassLevel)
{
    const QString expected = handedOver(demoSentence(5, 1, QStringLiteral("4")));
    ASSERT_GT(expected.size(), 4);
    ASSERT_TRUE(demoSentence(5, 1, QStringLiteral("5")).isEmpty()) << "record 5 serves class level 5";
    const QString main = startWithReceiverAsTarget(QStringLiteral("4"));
    ASSERT_FALSE(main.isEmpty()) << program->output().toStdString();
    const QPoint name(84 + 60, 18 + kMenuBar + 12);

    x.click(main, name);
    x.xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("Tab"),
               QStringLiteral("Tab"), QStringLiteral("ctrl+Next")});
    x.waitForPainted(main);
    EXPECT_TRUE(x.saveScreenshot(main, x11::shotPath(QStringLiteral("tab-keys-from-class-level"))));
    x.click(main, name);
    x.key(QStringLiteral("ctrl+Tab"));
    x.click(main, name);
    x.key(QStringLiteral("ctrl+shift+Tab"));
    x.xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("5"),
               QStringLiteral("Tab"), QStringLiteral("1")});
    x.waitForPainted(main);
    EXPECT_TRUE(x.saveScreenshot(main, x11::shotPath(QStringLiteral("tab-keys-number-entry"))));
    EXPECT_TRUE(handOverRetrying(main, target, [&] { return receivedText() == expected; }, QStringLiteral("tabs")))
        << "received: " << receivedText().toStdString() << "\nexpected: " << expected.toStdString() << "\n"
        << program->output().toStdString();
    ASSERT_TRUE(x.activate(main));
    ASSERT_TRUE(program->quit()) << program->output().toStdString();
    EXPECT_EQ(program->preferences().value(QStringLiteral("LastClass")).toStdString(), "4");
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
