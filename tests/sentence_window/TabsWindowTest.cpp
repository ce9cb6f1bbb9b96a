// The number-entry, number-list, orientation-draft and standard-form tabs and
// the edit mode of the sentence list, driven on the real main window over a
// small sentence database.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTabBar>
#include <QTimer>

#include "FocusMark.h"
#include "MessageDialog.h"
#include "PrefsDialog.h"
#include "SentenceWindowFixture.h"
#include "TabsLogic.h"
#include "HandedOver.h"

namespace {

const QString kNotFound = QStringLiteral("Eine Formulierung mit dieser Nummer ist nicht vorhanden.");

class TabsWindowTest : public SentenceWindowFixture {
protected:
    // What the clipboard and the scripts were asked, where a test logs them:
    // the windows go in the fixture's TearDown and may still log then, so
    // the log outlives them (the fakes go with the App before it).
    QStringList transferLog;
    void SetUp() override
    {
        SentenceWindowFixture::SetUp();
        app->prefs()->SetUseDu(false);
        app->prefs()->SetLastClass(3);
        ASSERT_NO_FATAL_FAILURE(openDatabase([this](SentenceDbFixture& fx) { fill(fx); }));
        openWindow();
        // The window's own Open event has loaded class level 3: a broken
        // chain from the class level to the browser shows here.
        ASSERT_EQ(w->getClass(), "3");
        ASSERT_GT(w->SuperCatListBox()->rowCount(), 0);
    }
    virtual void fill(SentenceDbFixture& fx)
    {
        fx.saetze("Arbeitsverhalten", "Fleiß", "Alle", 1, 1, 4, 1, {"_ arbeitet fleißig.", "#Er/Sie# lernt gern."},
                  {"Du arbeitest fleißig."})
            .saetze("Arbeitsverhalten", "Fleiß", "Alle", 2, 1, 4, 2, {"_ arbeitet meist fleißig.", ""})
            .saetze("Arbeitsverhalten", "Ordnung", "Heft", 1, 1, 4, 3, {"_ führt das Heft ordentlich."})
            .saetze("Arbeitsverhalten", "Ordnung", "Heft", 2, 1, 4, 4, {})
            .saetze("Sozialverhalten", "Hilfe", "Andere", 1, 1, 4, 5, {}, {"Du hilfst gern."})
            .saetze("Sozialverhalten", "Hilfe", "Andere", 3, 1, 4, 6, {"_ hilft selten."})
            .standard("Bemerkungen", 1, 1, 0, "_ arbeitet zuverlässig")
            .standard("Bemerkungen", 1, 1, 1, "auch in Gruppen.")
            .standard("Bemerkungen", 1, 1, 2, "")
            .standard("Bemerkungen", 1, 3, 0, "_ liest gern")  // Satznr 2 is missing
            .standard("Bemerkungen", 1, 3, 1, "vor allem Krimis.")
            .standard("Bemerkungen", 1, 4, 0, "")
            .standard("Versetzung", 2, 1, 0, "_ wird versetzt");
    }
    // The pupil as the teacher sets it; the fields' own handlers refresh
    // the tabs.
    void setName(const QString& name, const QString& sex = QStringLiteral("w"))
    {
        w->SexPopupMenu()->setSelectedRow(sex == "m" ? 0 : 1);
        w->PrenameEditField()->setText(name);
    }
    void answerWith(const char* button)
    {
        fake->dialogs->execAnswers.push_back([button](QDialog& d) {
            d.findChild<QAbstractButton*>(button)->click();
            return 0;
        });
    }
    int dialogs() const { return int(fake->dialogs->log.size()); }
    // The stored Sentences column of record `nr`, lines joined by "|".
    QString stored(qint64 nr, bool du = false)
    {
        return app->GetSentences2CatNumber(nr, "3", du).replace('\n', '|');
    }

};

// ---- Number entry -----------------------------------------------------------------------

TEST_F(TabsWindowTest, NumberEntryResolvesEachKeystrokeAndFallsBackWithItsSheet)
{
    setName("Eva");
    w->TabPanel1()->setCurrentIndex(1);
    w->SubNoEditField()->setText("1");
    w->CatNoEditField()->setText("1");
    EXPECT_EQ(w->SentenceEditField()->text(), "Eva arbeitet fleißig.");
    EXPECT_EQ(dialogs(), 0);

    w->CatNoEditField()->setText("5");  // only a Du form: the Du form, and the sheet at the pause
    EXPECT_EQ(w->SentenceEditField()->text(), "Du hilfst gern.");
    EXPECT_EQ(dialogs(), 0);
    fake->clock->advance(SentenceWindow::kNumberPauseMs);
    ASSERT_EQ(dialogs(), 1);
    EXPECT_EQ(w->SentenceEditField()->text(), "Du hilfst gern.");
    w->CatNoEditField()->setText("99");
    fake->clock->advance(SentenceWindow::kNumberPauseMs);
    EXPECT_EQ(dialogs(), 2);
    EXPECT_EQ(w->SentenceEditField()->text(), "");
    w->CatNoEditField()->setText("ab");  // no number: silent
    w->CatNoEditField()->clear();
    fake->clock->advance(SentenceWindow::kNumberPauseMs);
    EXPECT_EQ(dialogs(), 2);
    EXPECT_EQ(w->SentenceEditField()->text(), "");
}

// Another class level chosen (from any tab: the pop-up stands above them
// all) gives the pair on "Nummerneingabe" the sentence of that level, and a
// pair that names none there is told before anything goes out.
TEST_F(TabsWindowTest, AnotherClassLevelShowsThePairsSentenceOfThatLevel)
{
    setName("Eva");
    w->TabPanel1()->setCurrentIndex(1);
    w->CatNoEditField()->setText("1");
    w->SubNoEditField()->setText("1");
    fake->clock->advance(SentenceWindow::kNumberPauseMs);
    ASSERT_EQ(w->SentenceEditField()->text(), "Eva arbeitet fleißig.");
    ASSERT_EQ(dialogs(), 0);

    for (int tab : {1, 0}) {
        SCOPED_TRACE(tab);
        w->TabPanel1()->setCurrentIndex(tab);
        w->ClassesPopupMenu()->setSelectedRow(5);  // class level 6: the records end at 4
        ASSERT_EQ(w->getClass(), "6");
        w->TabPanel1()->setCurrentIndex(1);
        EXPECT_EQ(w->SentenceEditField()->text(), "");
        fake->dialogs->log.clear();
        EXPECT_EQ(w->GetTransferSentence(), "");
        EXPECT_EQ(dialogs(), 1) << "the pair was not told for the new level";

        w->ClassesPopupMenu()->setSelectedRow(2);
        ASSERT_EQ(w->getClass(), "3");
        EXPECT_EQ(w->SentenceEditField()->text(), "Eva arbeitet fleißig.");
        fake->dialogs->log.clear();
        EXPECT_EQ(w->GetTransferSentence(), "Eva arbeitet fleißig.");
        EXPECT_EQ(dialogs(), 0);
    }
}

TEST_F(TabsWindowTest, AWrongNumberIsToldOnceWhenTheTeacherPausesOrLeavesTheField)
{
    w->TabPanel1()->setCurrentIndex(1);
    w->SubNoEditField()->setText("1");
    fake->clock->advance(SentenceWindow::kNumberPauseMs);
    ASSERT_EQ(dialogs(), 0);

    // Typed without a pause: every key reaches the field, no message yet.
    w->CatNoEditField()->setFocus();
    QTest::keyClicks(w->CatNoEditField(), "999");
    EXPECT_EQ(w->CatNoEditField()->text(), "999");
    EXPECT_EQ(dialogs(), 0);
    fake->clock->advance(SentenceWindow::kNumberPauseMs - 1);
    EXPECT_EQ(dialogs(), 0);
    fake->clock->advance(1);  // the pause: one message
    EXPECT_EQ(dialogs(), 1);
    QTest::keyClick(w->CatNoEditField(), Qt::Key_Tab);  // leaving it tells nothing more
    fake->clock->advance(SentenceWindow::kNumberPauseMs);
    EXPECT_EQ(dialogs(), 1);

    // Keys closer together than the pause: still one number.
    w->CatNoEditField()->setFocus();
    w->CatNoEditField()->selectAll();
    QTest::keyClick(w->CatNoEditField(), '8');
    fake->clock->advance(SentenceWindow::kNumberPauseMs / 2);
    QTest::keyClick(w->CatNoEditField(), '8');
    fake->clock->advance(SentenceWindow::kNumberPauseMs / 2);
    EXPECT_EQ(dialogs(), 1);
    EXPECT_EQ(w->CatNoEditField()->text(), "88");
    // Leaving the field before the pause tells it at once, and only once.
    QTest::keyClick(w->CatNoEditField(), Qt::Key_Tab);
    EXPECT_EQ(dialogs(), 2);
    fake->clock->advance(SentenceWindow::kNumberPauseMs);
    EXPECT_EQ(dialogs(), 2);

    // A line number that names a sentence: nothing to tell.
    w->CatNoEditField()->setFocus();
    w->CatNoEditField()->selectAll();
    QTest::keyClicks(w->CatNoEditField(), "3");
    QTest::keyClick(w->CatNoEditField(), Qt::Key_Tab);
    fake->clock->advance(SentenceWindow::kNumberPauseMs);
    EXPECT_EQ(dialogs(), 2);
    EXPECT_EQ(w->SentenceEditField()->text(), "_ führt das Heft ordentlich.");
}

// The teacher goes from pair to pair by the keys: the next record number is
// typed while the line field still holds the last record's line. That pair
// is none she chose: nothing is told (a message would take the keys of the
// line number she types next) until the line number is typed or stepped;
// the pair she finished is told as always.
TEST_F(TabsWindowTest, ARecordNumberTypedOverTheLastPairWaitsForItsLineNumber)
{
    w->TabPanel1()->setCurrentIndex(1);
    ExtendedEditField* cat = w->CatNoEditField();
    ExtendedEditField* sub = w->SubNoEditField();
    auto keys = [](const char* typed) {
        return [typed] {
            for (const char* k = typed; *k; ++k) {
                QWidget* focused = QApplication::focusWidget();
                if (*k == '\t')
                    QTest::keyClick(focused, Qt::Key_Tab);
                else if (*k == '<')
                    QTest::keyClick(focused, Qt::Key_Backspace);
                else
                    QTest::keyClick(focused, *k);
            }
        };
    };
    const struct Step {
        const char* gesture;
        std::function<void()> act;
        const char* cat;
        const char* sub;
        const char* sentence;
        int sheets;  // told so far
    } steps[] = {
        {"1 Tab 2 Tab", keys("1\t2\t"), "1", "2", "Er lernt gern.", 0},
        // Record 6 has no line 2: the field stays empty, nothing is told,
        // neither while typing nor at the pause nor on leaving the field.
        {"record 6 over record 1", keys("<6"), "6", "2", "", 0},
        {"Tab to the line number", keys("\t"), "6", "2", "", 0},
        {"its line 1", keys("1"), "6", "1", "_ hilft selten.", 0},
        // A record number with a sentence on the old line shows it at once.
        {"Tab, record 3 over record 6", keys("\t<3"), "3", "1", "_ führt das Heft ordentlich.", 0},
        // Typed anew, the line number is the new record's: the pair is told.
        {"record 4 and its line 2", keys("<4\t2"), "4", "2", "", 1},
        {"Tab, record 1 over record 4", keys("\t<1"), "1", "2", "Er lernt gern.", 1},
        {"record 6 over record 1", keys("<6"), "6", "2", "", 1},
        // Stepped, the line number is the record's too.
        {"the up arrow", [this] { emit w->LittleArrows1()->up(); }, "6", "3", "", 2},
        {"record 3 over record 6", keys("<3"), "3", "3", "", 2},
        {"the down arrow", [this] { emit w->LittleArrows1()->down(); }, "3", "2", "", 3},
        {"the down arrow again", [this] { emit w->LittleArrows1()->down(); }, "3", "1",
         "_ führt das Heft ordentlich.", 3},
    };
    cat->setFocus();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.gesture);
        step.act();
        fake->clock->advance(SentenceWindow::kNumberPauseMs);
        EXPECT_EQ(cat->text(), step.cat);
        EXPECT_EQ(sub->text(), step.sub);
        EXPECT_EQ(w->SentenceEditField()->text(), step.sentence);
        EXPECT_EQ(dialogs(), step.sheets);
    }
}

// Whatever way the teacher confirms a pair, it is told as the number's table
// says before anything else happens: Return, leaving the number fields,
// "Übernehmen" and Strg+U (before the text goes out), a step of the arrows,
// also one that leaves the line number as it is. The pair may have been
// typed whole and confirmed at once, or be the next record number typed over
// the last pair, which the pause leaves untold.
TEST_F(TabsWindowTest, EveryPairIsToldAsItsTableSaysWhenTheTeacherConfirmsIt)
{
    const QString duMissing = QStringLiteral(
        "Eine „Du“-Formulierungen mit dieser Nummer ist nicht vorhanden. Die korrespondierende normale "
        "Formulierung wird verwendet.");
    const QString normalMissing = QStringLiteral(
        "Eine Formulierungen mit dieser Nummer ist nicht vorhanden. Die korrespondierende „Du“-Formulierung "
        "wird verwendet.");
    // Line 1 of each record.
    const struct Case {
        const char* name;
        bool du;
        const char* record;
        QString sentence;  // shown in the field, and what goes out
        QString sheet;     // empty: none
    } cases[] = {
        {"found", false, "1", "Eva arbeitet fleißig.", {}},
        {"found in the Du form", true, "1", "Du arbeitest fleißig.", {}},
        {"only the normal form, Du on", true, "6", "Eva hilft selten.", duMissing},
        {"only the Du form, Du off", false, "5", "Du hilfst gern.", normalMissing},
        {"found in neither", false, "99", "", kNotFound},
    };
    ExtendedEditField* cat = w->CatNoEditField();
    ExtendedEditField* sub = w->SubNoEditField();
    const auto clickArrow = [this](bool up) {
        ui::UpDownArrows* arrows = w->LittleArrows1();
        QTest::mouseClick(arrows, Qt::LeftButton, {}, QPoint(arrows->width() / 2, up ? 3 : arrows->height() - 3));
    };
    const struct Gesture {
        const char* name;
        const char* lineBefore;  // the line number before the gesture
        std::function<void()> act;
        bool transfers;
    } gestures[] = {
        {"Return", "1", [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }, false},
        {"a click into the first name", "1", [this] { QTest::mouseClick(w->PrenameEditField(), Qt::LeftButton); },
         false},
        {"Übernehmen", "1",
         [this] {
             ui::BevelButton* button = w->TransferNumListButton();
             fake->input->mouse = true;
             QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
             fake->clock->advance(100);
             fake->input->mouse = false;
             QTest::mouseRelease(button, Qt::LeftButton, {}, button->rect().center());
         },
         true},
        {"Strg+U", "1", [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_U, Qt::ControlModifier); }, true},
        {"the down arrow on line 1", "1", [&] { clickArrow(false); }, false},
        {"the up arrow on an empty line", "", [&] { clickArrow(true); }, false},
        {"Down in the line number from 2", "2",
         [sub] {
             sub->setFocus();
             QTest::keyClick(sub, Qt::Key_Down);
         },
         false},
    };
    const struct Way {
        const char* name;
        bool pause;  // the teacher pauses before she confirms the pair
        std::function<void(const Case&, const Gesture&)> type;
    } ways[] = {
        {"typed whole", false,
         [&](const Case& c, const Gesture& g) {
             cat->setFocus();
             cat->selectAll();
             QTest::keyClicks(cat, c.record);
             QTest::keyClick(cat, Qt::Key_Tab);
             QTest::keyClicks(sub, g.lineBefore);
         }},
        {"the record number typed over the last pair", true,
         [&](const Case& c, const Gesture&) {
             cat->setFocus();
             cat->selectAll();
             QTest::keyClicks(cat, c.record);
         }},
    };
    setName("Eva");
    w->TabPanel1()->setCurrentIndex(1);
    app->prefs()->SetTargetProcessCreator("ttxt");
    app->prefs()->SetTargetProcessname("Writer");
    fake->clipboard->log = &transferLog;
    fake->scripts->log = &transferLog;
    for (const Way& way : ways) {
        for (const Gesture& g : gestures) {
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(c.name) + ", " + way.name + ", " + g.name);
                app->prefs()->SetUseDu(c.du);
                // The last pair: record 3, the gesture's line number
                // (written anew, so that it was given for record 3).
                cat->setText("3");
                sub->setText("-");
                sub->setText(g.lineBefore);
                fake->clock->advance(SentenceWindow::kNumberPauseMs);
                bringToFront(w);
                fake->dialogs->log.clear();
                transferLog.clear();
                way.type(c, g);
                if (way.pause)
                    fake->clock->advance(SentenceWindow::kNumberPauseMs);
                ASSERT_EQ(dialogs(), 0) << "told before the teacher confirmed the pair";

                QStringList told;
                qsizetype outBeforeTheSheet = -1;
                fake->dialogs->execAnswers.push_back([&](QDialog& d) {
                    for (QLabel* label : d.findChildren<QLabel*>())
                        told << label->text();
                    outBeforeTheSheet = transferLog.size();
                    return 0;
                });
                g.act();
                EXPECT_EQ(dialogs(), c.sheet.isEmpty() ? 0 : 1);
                if (!c.sheet.isEmpty()) {
                    EXPECT_TRUE(told.contains("Nummer ungültig!")) << told.join('|').toStdString();
                    EXPECT_TRUE(told.contains(c.sheet)) << told.join('|').toStdString();
                    EXPECT_EQ(outBeforeTheSheet, 0) << "handed over before the teacher was told";
                }
                EXPECT_EQ(sub->text(), "1");
                EXPECT_EQ(w->SentenceEditField()->text(), c.sentence);
                if (g.transfers && !c.sentence.isEmpty()) {
                    EXPECT_TRUE(transferLog.contains("clipboard " + handedOver(c.sentence)))
                        << transferLog.join('\n').toStdString();
                }
                // Told once: confirmed again, the pair is not told twice.
                fake->dialogs->execAnswers.clear();
                cat->setFocus();
                QTest::keyClick(cat, Qt::Key_Return);
                fake->clock->advance(SentenceWindow::kNumberPauseMs);
                EXPECT_EQ(dialogs(), c.sheet.isEmpty() ? 0 : 1);
            }
        }
    }
}

TEST_F(TabsWindowTest, NameAndSexRefreshTheNumberSilently)
{
    app->prefs()->SetUseDu(true);
    w->SexPopupMenu()->setSelectedRow(1);
    w->CatNoEditField()->setText("1");
    w->SubNoEditField()->setText("2");  // no Du form for line 2: one sheet
    fake->clock->advance(SentenceWindow::kNumberPauseMs);
    EXPECT_EQ(dialogs(), 1);
    EXPECT_EQ(w->SentenceEditField()->text(), "Sie lernt gern.");
    // Every letter of the name refreshes the field, and none raises the sheet.
    w->PrenameEditField()->setFocus();
    QTest::keyClicks(w->PrenameEditField(), "Max");
    w->SexPopupMenu()->setSelectedRow(0);
    fake->clock->advance(SentenceWindow::kNumberPauseMs);
    EXPECT_EQ(w->PrenameEditField()->text(), "Max");
    EXPECT_EQ(dialogs(), 1);
    EXPECT_EQ(w->SentenceEditField()->text(), "Er lernt gern.");
}

TEST_F(TabsWindowTest, ArrowsAndTypedLengthLimits)
{
    struct Case { const char* before; bool up; const char* after; } cases[] = {
        {"", true, "1"}, {"", false, "1"}, {"1", false, "1"}, {"1", true, "2"}, {"99", true, "100"},
    };
    // The line number steps alike by a click on the arrows beside it, which
    // leaves the cursor in the field, and by Up and Down in the field.
    const struct {
        const char* name;
        std::function<void(bool up)> step;
    } gestures[] = {
        {"click on the arrows",
         [this](bool up) {
             ui::UpDownArrows* arrows = w->LittleArrows1();
             QTest::mouseClick(arrows, Qt::LeftButton, {}, QPoint(arrows->width() / 2, up ? 3 : arrows->height() - 3));
         }},
        {"key", [this](bool up) { QTest::keyClick(w->SubNoEditField(), up ? Qt::Key_Up : Qt::Key_Down); }},
    };
    w->TabPanel1()->setCurrentIndex(1);
    for (const auto& gesture : gestures) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(gesture.name) + (c.up ? " up from \"" : " down from \"") + c.before + "\"");
            w->SubNoEditField()->setText(c.before);
            w->SubNoEditField()->setFocus();
            gesture.step(c.up);
            EXPECT_EQ(w->SubNoEditField()->text(), c.after);
            EXPECT_EQ(QApplication::focusWidget(), w->SubNoEditField());
        }
    }
    EXPECT_EQ(w->CatNoEditField()->text(), "");
    // The arrows resolve the number as typing does.
    w->CatNoEditField()->setText("1");
    w->SubNoEditField()->setText("1");
    emit w->LittleArrows1()->up();
    EXPECT_EQ(w->SentenceEditField()->text(), "Er lernt gern.");

    w->CatNoEditField()->clear();
    w->SubNoEditField()->clear();
    fake->dialogs->log.clear();
    w->CatNoEditField()->setFocus();
    QTest::keyClicks(w->CatNoEditField(), "12345");
    EXPECT_EQ(w->CatNoEditField()->text(), "123");
    w->SubNoEditField()->setFocus();
    QTest::keyClicks(w->SubNoEditField(), "987");
    EXPECT_EQ(w->SubNoEditField()->text(), "98");
}

TEST_F(TabsWindowTest, LineNumberHandsTheFocusBackOnTabOrReturnAndAClickStaysWhereItWent)
{
    w->TabPanel1()->setCurrentIndex(1);
    struct Case {
        const char* gesture;
        std::function<void()> leave;
        QWidget* focusAfter;
    };
    const Case cases[] = {
        {"Return", [this] { QTest::keyClick(w->SubNoEditField(), Qt::Key_Return); }, w->CatNoEditField()},
        {"Tab", [this] { QTest::keyClick(w->SubNoEditField(), Qt::Key_Tab); }, w->CatNoEditField()},
        {"click into the first name", [this] { QTest::mouseClick(w->PrenameEditField(), Qt::LeftButton); },
         w->PrenameEditField()},
        {"click into the sentence",
         [this] { QTest::mouseClick(w->SentenceEditField()->viewport(), Qt::LeftButton); }, w->SentenceEditField()},
    };
    for (const Case& c : cases) {
        w->SubNoEditField()->setFocus();
        c.leave();
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), c.focusAfter) << c.gesture;
    }

    // Another window in front: the field keeps its place as focus of this window.
    w->SubNoEditField()->setFocus();
    QWidget other;
    bringToFront(&other);
    EXPECT_EQ(w->focusWidget(), w->SubNoEditField());
}

TEST_F(TabsWindowTest, TheNextPupilsNameTypedAfterAClickGoesIntoTheFirstName)
{
    setName("Greta");
    w->TabPanel1()->setCurrentIndex(1);
    w->CatNoEditField()->setFocus();
    QTest::keyClicks(w->CatNoEditField(), "1");
    QTest::keyClick(w->CatNoEditField(), Qt::Key_Tab);
    QTest::keyClicks(w->SubNoEditField(), "1");
    ASSERT_EQ(w->SentenceEditField()->text(), "Greta arbeitet fleißig.");

    // The teacher clicks into "Vorname" and types the next pupil's name.
    QTest::mouseClick(w->PrenameEditField(), Qt::LeftButton);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    QTest::keyClicks(QApplication::focusWidget(), "Moritz");

    EXPECT_EQ(w->PrenameEditField()->text(), "Moritz");
    EXPECT_EQ(w->CatNoEditField()->text(), "1");
    EXPECT_EQ(w->SubNoEditField()->text(), "1");
    EXPECT_EQ(w->GetTransferSentence(), "Moritz arbeitet fleißig.");
}

TEST_F(TabsWindowTest, NumberListTabTransfersFormedSentencesAcrossLines)
{
    setName("Eva");
    w->TabPanel1()->setCurrentIndex(2);
    EXPECT_EQ(w->GetTransferSentence(), "");  // the initial blank
    w->NumListEditField()->setText("1-1,\n1-2\n3-1");
    EXPECT_EQ(w->GetTransferSentence(), " Eva arbeitet fleißig. Sie lernt gern. Eva führt das Heft ordentlich.");
}

// ---- Focus on a tab switch --------------------------------------------------------------

TEST_F(TabsWindowTest, ATabSwitchGivesTheFocusToTheTabsFirstInputNeverToTheName)
{
    w->PrenameEditField()->setFocus();
    QTest::keyClicks(w->PrenameEditField(), "Lena");
    ui::ListBox* sentences = w->SentenceListBox();
    QTest::mouseClick(sentences->viewport(), Qt::LeftButton, {},
                      sentences->visualItemRect(sentences->rowItem(0)).center());
    ASSERT_EQ(w->SentenceFromListField()->text(), "Lena arbeitet fleißig.");
    w->CatNoEditField()->setText("1");
    QTabBar* bar = w->TabPanel1()->tabBar();
    struct Case { int tab; QWidget* first; const char* typed; } cases[] = {
        {1, w->CatNoEditField(), "5"},
        {2, w->NumListEditField(), "3-1"},
        {0, w->SentenceListBox(), nullptr},
        {3, w->OrientingListBox(), nullptr},
        {4, w->StandardSentencesListBox(), nullptr},
        {1, w->CatNoEditField(), nullptr},
    };
    for (const Case& c : cases) {
        bringToFront(w);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(c.tab).center());
        ASSERT_EQ(w->TabPanel1()->currentIndex(), c.tab);
        EXPECT_EQ(w->focusWidget(), c.first) << c.tab;
        if (c.typed && w->focusWidget())
            QTest::keyClicks(w->focusWidget(), c.typed);
        EXPECT_EQ(w->PrenameEditField()->text(), "Lena") << c.tab;
        EXPECT_FALSE(w->PrenameEditField()->hasSelectedText()) << c.tab;
        EXPECT_FALSE(w->CatNoEditField()->hasSelectedText()) << c.tab;
    }
    EXPECT_EQ(w->CatNoEditField()->text(), "15");
    EXPECT_TRUE(w->NumListEditField()->text().contains("3-1"));
    EXPECT_EQ(w->SentenceFromListField()->text(), "Lena arbeitet fleißig.");

    // Stepping through the tabs with the arrow keys keeps the focus there.
    bar->setFocus(Qt::TabFocusReason);
    QTest::keyClick(bar, Qt::Key_Right);
    EXPECT_EQ(w->TabPanel1()->currentIndex(), 2);
    EXPECT_EQ(w->focusWidget(), bar);
}

// The usual keys for the next and the previous tab choose it from any field
// of the window, round the row, and leave every field as it was: the class
// level's pop-up never takes Ctrl+PageDown for its next class, a list never
// for its next page of rows, a text area never Ctrl+Tab for a tab.
TEST_F(TabsWindowTest, TheUsualTabKeysChooseTheTabFromAnyFieldAndChangeNoField)
{
    setName("Lena");
    for (int tab : {1, 2, 3, 4, 0})
        w->TabPanel1()->setCurrentIndex(tab);
    bringToFront(w);
    ui::ListBox* sentences = w->SentenceListBox();
    QTest::mouseClick(sentences->viewport(), Qt::LeftButton, {},
                      sentences->visualItemRect(sentences->rowItem(0)).center());
    ASSERT_EQ(w->SentenceFromListField()->text(), "Lena arbeitet fleißig.");
    w->CatNoEditField()->setText("1");
    w->SubNoEditField()->setText("1");
    w->NumListEditField()->setText(" 1-1");
    w->OrientingListBox()->setCellText(0, 2, "1");
    w->StandardSentencesListBox()->setSelectedRow(0);
    fake->clock->advance(SentenceWindow::kNumberPauseMs);

    // What the teacher has typed and chosen, a line per field.
    auto fields = [this] {
        QStringList all;
        for (QLineEdit* field : {w->PrenameEditField(), w->CatNoEditField(), w->SubNoEditField()})
            all << field->objectName() + "=" + field->text();
        for (ui::TextArea* area : {w->SentenceEditField(), w->NumListEditField(), w->SentenceFromListField(),
                                   w->CompleteStdSentenceEditField()})
            all << area->objectName() + "=" + area->text();
        for (ui::PopupMenu* popup : {w->SexPopupMenu(), w->ClassesPopupMenu(), w->StdCategoriesPopupMenu()})
            all << popup->objectName() + "=" + popup->currentText();
        for (ui::ListBox* list : {w->SuperCatListBox(), w->MainCatListBox(), w->SubCatListBox(),
                                  w->SubCatSectionListBox(), w->SentenceListBox(), w->OrientingListBox(),
                                  w->StandardSentencesListBox(), w->StandardAppendicesListBox()}) {
            all << list->objectName() + "=" + QString::number(list->selectedRow());
            for (int row = 0; row < list->rowCount(); ++row)
                all << list->cellText(row, list == w->OrientingListBox() ? 2 : 0);
        }
        return all.join('\n').toStdString();
    };
    const std::string before = fields();

    const struct {
        QWidget* control;
        int tab;  // the tab shown while the control has the focus
    } controls[] = {
        {w->PrenameEditField(), 1},          {w->SexPopupMenu(), 2},
        {w->ClassesPopupMenu(), 4},          {w->TabPanel1()->tabBar(), 0},
        {w->SuperCatListBox(), 0},           {w->SentenceListBox(), 0},
        {w->SentenceFromListField(), 0},     {w->CatNoEditField(), 1},
        {w->SubNoEditField(), 1},            {w->SentenceEditField(), 1},
        {w->NumListEditField(), 2},          {w->OrientingListBox(), 3},
        {w->StdCategoriesPopupMenu(), 4},    {w->StandardSentencesListBox(), 4},
        {w->CompleteStdSentenceEditField(), 4},
    };
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int step;
    } keys[] = {
        {"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier, 1},
        {"Ctrl+PageDown", Qt::Key_PageDown, Qt::ControlModifier, 1},
        {"Ctrl+Shift+Tab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, -1},
        {"Ctrl+PageUp", Qt::Key_PageUp, Qt::ControlModifier, -1},
    };
    for (const auto& c : controls) {
        for (const auto& k : keys) {
            SCOPED_TRACE(k.name + std::string(" in ") + c.control->objectName().toStdString());
            w->TabPanel1()->setCurrentIndex(c.tab);
            c.control->setFocus(Qt::OtherFocusReason);
            ASSERT_EQ(QApplication::focusWidget(), c.control);
            QTest::keyClick(c.control, k.key, k.modifiers);
            fake->clock->advance(SentenceWindow::kNumberPauseMs);
            EXPECT_EQ(w->TabPanel1()->currentIndex(), (c.tab + k.step + 5) % 5);
            EXPECT_EQ(fields(), before);
        }
    }
    EXPECT_EQ(dialogs(), 0);
}

TEST_F(TabsWindowTest, EveryListShowsWhereTheKeyboardFocusIs)
{
    struct Case {
        int tab;
        const char* list;
        bool chosen;  // a row chosen before the focus arrives
    };
    const Case cases[] = {
        {0, "SuperCatListBox", true},        {0, "MainCatListBox", true},
        {0, "SubCatListBox", true},          {0, "SubCatSectionListBox", true},
        {0, "SentenceListBox", false},       {0, "SentenceListBox", true},
        {3, "OrientingListBox", true},       {4, "StandardSentencesListBox", false},
        {4, "StandardAppendicesListBox", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.list) + (c.chosen ? ", a row chosen" : ", nothing chosen"));
        w->TabPanel1()->setCurrentIndex(c.tab);
        // (Making a tab shows the please-wait window for a moment.)
        bringToFront(w);
        auto* list = w->findChild<ui::ListBox*>(QLatin1String(c.list));
        ASSERT_TRUE(list);
        if (list == w->StandardAppendicesListBox())
            w->StandardSentencesListBox()->setSelectedRow(0);
        ASSERT_GT(list->rowCount(), 0);
        if (c.chosen && list->selectedRow() < 0)
            list->setSelectedRow(0);
        else if (!c.chosen)
            list->clearSelection();
        QWidget* before = focusmark::reachedBefore(list);
        ASSERT_TRUE(before);
        before->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        const QImage away = list->grab().toImage();
        QTest::keyClick(before, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), list);
        const QImage here = list->grab().toImage();
        EXPECT_TRUE(focusmark::visiblyDifferent(away, here, list->viewport()->width())) << "no focus mark";
        // And it goes with the focus.
        QTest::keyClick(list, Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_EQ(focusmark::differingPixels(away, list->grab().toImage()), 0);
    }
}

TEST_F(TabsWindowTest, AtAListFontOf18RowsAndHeadingsHoldTheirText)
{
    app->prefs()->SetListFontSize(18);
    w->UpdateListFont();
    for (int tab : {3, 0})
        w->TabPanel1()->setCurrentIndex(tab);
    for (const char* name : {"SuperCatListBox", "MainCatListBox", "SubCatListBox", "SubCatSectionListBox",
                             "SentenceListBox", "OrientingListBox"}) {
        SCOPED_TRACE(name);
        auto* list = w->findChild<ui::ListBox*>(QLatin1String(name));
        ASSERT_TRUE(list);
        ASSERT_EQ(list->font().pixelSize(), 18);
        ASSERT_GT(list->rowCount(), 0);
        const QFontMetrics metrics(list->font());
        for (int row = 0; row < list->rowCount(); ++row)
            EXPECT_GE(list->visualItemRect(list->rowItem(row)).height(), metrics.height()) << "row " << row;
        if (!list->isHeaderHidden()) {
            const QFontMetrics heading(list->header()->font());
            EXPECT_GE(list->header()->height(), metrics.height()) << "heading";
            EXPECT_GE(heading.height(), metrics.height()) << "the heading's font";
        }
    }
}

TEST_F(TabsWindowTest, TheOtherTabsAreMadeWhenFirstShownEachAloneAndWorkAtOnce)
{
    // The window opened with "Satzliste" only; the teacher names the pupil
    // before any other tab is made.
    setName("Eva");
    const struct {
        int tab;
        QStringList controls;
    } tabs[] = {
        {4, {"StaticText9", "StdCategoriesPopupMenu", "StandardSentencesListBox", "StandardAppendicesListBox",
             "StaticText10", "StaticText11", "CompleteStdSentenceEditField"}},
        {1, {"StaticText2", "SentenceEditField", "LittleArrows1", "Label1", "CatNoEditField", "SubNoEditField"}},
        {3, {"OrientingListBox", "StaticText8"}},
        {2, {"NumListEditField", "StaticText6"}},
    };
    const auto made = [this](const QString& name) { return w->content()->findChild<QWidget*>(name) != nullptr; };
    for (const auto& t : tabs)
        for (const QString& name : t.controls)
            EXPECT_FALSE(made(name)) << name.toStdString() << " made before its tab was shown";

    QTabBar* bar = w->TabPanel1()->tabBar();
    for (size_t shown = 0; shown < std::size(tabs); ++shown) {
        const int tab = tabs[shown].tab;
        SCOPED_TRACE(tab);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
        ASSERT_EQ(w->TabPanel1()->currentIndex(), tab);
        for (size_t other = 0; other < std::size(tabs); ++other) {
            for (const QString& name : tabs[other].controls) {
                EXPECT_EQ(made(name), other <= shown) << name.toStdString();
                if (made(name)) {
                    EXPECT_EQ(w->content()->findChild<QWidget*>(name)->isVisible(), other == shown)
                        << name.toStdString();
                }
            }
        }
    }

    // Each tab, made late, works as it did when made with the window: the
    // focus on its first input, the standard form filled and formed for the
    // pupil, the focus order kept.
    bringToFront(w);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(4).center());
    EXPECT_EQ(w->focusWidget(), w->StandardSentencesListBox());
    EXPECT_EQ(w->StdCategoriesPopupMenu()->rowCount(), 2);
    EXPECT_EQ(w->GetCompleteStdSentence(), "Eva arbeitet zuverlässig.");
    for (QWidget* next : {static_cast<QWidget*>(w->StandardAppendicesListBox()),
                          static_cast<QWidget*>(w->CompleteStdSentenceEditField()),
                          static_cast<QWidget*>(w->PrenameEditField())}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
    }
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(3).center());
    EXPECT_EQ(w->focusWidget(), w->OrientingListBox());
    EXPECT_GT(w->OrientingListBox()->rowCount(), 0);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    ASSERT_EQ(w->focusWidget(), w->CatNoEditField());
    QTest::keyClicks(w->CatNoEditField(), "1");
    w->SubNoEditField()->setText("1");
    EXPECT_EQ(w->SentenceEditField()->text(), "Eva arbeitet fleißig.");
}

// Each tab, however it is chosen, shows its controls filled the moment it is
// the current one; the focus stays on the tab bar while the teacher steps
// through the tabs with the arrow keys.
class TabsChosenOnTheTabBarTest : public TabsWindowTest {
protected:
    // The focus on the tab bar as the teacher gets it there: from the first
    // name, three times Tab.
    QTabBar* focusTabBar()
    {
        QTabBar* bar = w->TabPanel1()->tabBar();
        w->PrenameEditField()->setFocus();
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), bar);
        return bar;
    }
    // The tab shows its controls and what they hold, looked up without
    // asking the window for them (which could make them).
    void expectShown(int tab)
    {
        SCOPED_TRACE(tab);
        ASSERT_EQ(w->TabPanel1()->currentIndex(), tab);
        const QMap<int, QStringList> controls = {
            {1, {"StaticText2", "SentenceEditField", "LittleArrows1", "Label1", "CatNoEditField", "SubNoEditField"}},
            {2, {"StaticText6", "NumListEditField"}},
            {3, {"OrientingListBox", "StaticText8"}},
            {4, {"StaticText9", "StdCategoriesPopupMenu", "StandardSentencesListBox", "StandardAppendicesListBox",
                 "StaticText10", "StaticText11", "CompleteStdSentenceEditField"}},
        };
        for (const QString& name : controls.value(tab)) {
            QWidget* control = w->content()->findChild<QWidget*>(name);
            ASSERT_NE(control, nullptr) << name.toStdString() << " not made";
            EXPECT_TRUE(control->isVisible()) << name.toStdString();
        }
        switch (tab) {
        case 2: EXPECT_EQ(w->content()->findChild<ui::TextArea*>("NumListEditField")->text(), " "); break;
        case 3: EXPECT_GT(w->content()->findChild<ui::ListBox*>("OrientingListBox")->rowCount(), 0); break;
        case 4:
            EXPECT_EQ(w->content()->findChild<ui::PopupMenu*>("StdCategoriesPopupMenu")->rowCount(), 2);
            EXPECT_EQ(w->content()->findChild<ui::TextArea*>("CompleteStdSentenceEditField")->text(),
                      "Eva arbeitet zuverlässig.");
            break;
        }
        // (The please-wait window of the orientation list takes the
        // activation for a moment; the window keeps its focus for its return.)
        EXPECT_EQ(w->focusWidget(), w->TabPanel1()->tabBar());
    }
};

TEST_F(TabsChosenOnTheTabBarTest, TheRightArrowShowsEachTabFilledAndCtrlUHandsOverWhatItShows)
{
    setName("Eva");
    QTabBar* bar = focusTabBar();
    for (int tab = 1; tab <= 4; ++tab) {
        QTest::keyClick(bar, Qt::Key_Right);
        ASSERT_NO_FATAL_FAILURE(expectShown(tab));
    }
    // What the standard form shows is what Strg+U hands over.
    const QString shown = w->content()->findChild<ui::TextArea*>("CompleteStdSentenceEditField")->text();
    ASSERT_EQ(shown, "Eva arbeitet zuverlässig.");
    fake->clipboard->log = &transferLog;
    fake->scripts->log = &transferLog;
    bringToFront(w);
    ASSERT_EQ(QApplication::focusWidget(), bar);
    QTest::keyClick(bar, Qt::Key_U, Qt::ControlModifier);
    ASSERT_FALSE(transferLog.isEmpty());
    EXPECT_EQ(transferLog.first().trimmed(), "clipboard " + shown);
}

TEST_F(TabsChosenOnTheTabBarTest, AClickOnTheFocusedTabBarAndTheLeftArrowShowEachTabFilled)
{
    setName("Eva");
    QTabBar* bar = focusTabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(4).center());
    ASSERT_NO_FATAL_FAILURE(expectShown(4));
    for (int tab = 3; tab >= 1; --tab) {
        QTest::keyClick(bar, Qt::Key_Left);
        ASSERT_NO_FATAL_FAILURE(expectShown(tab));
    }
}

TEST_F(TabsChosenOnTheTabBarTest, ATabChosenByClickOnTheFocusedTabBarIsFilledEachAlone)
{
    setName("Eva");
    for (int tab : {2, 1}) {
        QTabBar* bar = focusTabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
        ASSERT_NO_FATAL_FAILURE(expectShown(tab));
        EXPECT_EQ(w->content()->findChild<QWidget*>("StaticText9"), nullptr) << "the standard form made unseen";
    }
}

// ---- Orientation draft ----------------------------------------------------------------------

TEST_F(TabsWindowTest, OrientationListGradesByKeyAndCell)
{
    w->TabPanel1()->setCurrentIndex(3);
    ui::ListBox* list = w->OrientingListBox();
    ASSERT_EQ(list->rowCount(), 3);
    EXPECT_EQ(QStringList({list->cellText(0, 0), list->cellText(0, 1), list->cellText(0, 2), list->cellText(0, 3),
                           list->cellText(0, 4)}),
              QStringList({"Arbeitsverhalten", "Fleiß : Alle", "-", "1", "2"}));
    EXPECT_EQ(list->cellText(2, 3), "1");
    EXPECT_EQ(list->cellText(2, 4), "3");
    EXPECT_EQ(list->selectedRow(), 0);
    EXPECT_FALSE(w->pOrientingListBoxNeedsUpdate);

    list->setFocus();
    // Typed after a click in the "von" cell, the grades stay in the row
    // clicked: the keys are the grade's, never a search for a row. A letter
    // changes nothing; the arrows still move.
    const QRect von = list->visualRect(list->model()->index(0, 3));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, von.center());
    ASSERT_EQ(list->selectedRow(), 0);
    for (const char* key : {"1", "2", "a", "x"}) {
        QTest::keyClicks(list, key);
        EXPECT_EQ(list->selectedRow(), 0) << key;
    }
    EXPECT_EQ(list->cellText(0, 2), "2");
    EXPECT_EQ(list->cellText(1, 2), "-");
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->selectedRow(), 1);
    list->setCellText(0, 2, "-");

    struct Case { int row; const char* key; const char* grade; } cases[] = {
        {0, "2", "2"}, {0, "3", "2"}, {0, "a", "2"}, {0, "1", "1"}, {2, "3", "3"}, {2, "4", "3"},
    };
    for (const Case& c : cases) {
        list->setSelectedRow(c.row);
        QTest::keyClicks(list, c.key);
        EXPECT_EQ(list->cellText(c.row, 2), c.grade) << c.row << " " << c.key;
    }
    EXPECT_EQ(fake->sound->beeps, 0);

    // A cell edited out of range sounds once and becomes "-"; "-" stands.
    list->setCellText(1, 2, "7");
    w->OrientingListBox_CellLostFocus(1, 2);
    EXPECT_EQ(list->cellText(1, 2), "-");
    EXPECT_EQ(fake->sound->beeps, 1);
    w->OrientingListBox_CellLostFocus(1, 2);
    EXPECT_EQ(fake->sound->beeps, 1);
    list->setCellText(1, 2, "12");
    w->OrientingListBox_CellLostFocus(1, 2);
    EXPECT_EQ(list->cellText(1, 2), "-");
    list->setCellText(1, 2, "2");
    w->OrientingListBox_CellLostFocus(1, 2);
    EXPECT_EQ(list->cellText(1, 2), "2");

    // The grade cell's editor checks as the teacher types: out of range or
    // longer than one character sounds and turns into "-".
    const int beeps = fake->sound->beeps;
    bringToFront(w);  // the build's please-wait window took the activation
    list->editCell(1, 2);
    QLineEdit* editor = list->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setFocus();
    editor->selectAll();
    QTest::keyClicks(editor, "7");
    EXPECT_EQ(editor->text(), "-");
    EXPECT_EQ(fake->sound->beeps, beeps + 1);
    editor->selectAll();
    QTest::keyClicks(editor, "1");
    EXPECT_EQ(editor->text(), "1");
    QTest::keyClicks(editor, "2");
    EXPECT_EQ(editor->text(), "-");
    EXPECT_EQ(fake->sound->beeps, beeps + 2);
    editor->selectAll();
    QTest::keyClicks(editor, "2");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(list->cellText(1, 2), "2");
    EXPECT_EQ(fake->sound->beeps, beeps + 2);
}

TEST_F(TabsWindowTest, DraftTakesTheGradedRowsInTheOrderShown)
{
    setName("Eva");
    w->TabPanel1()->setCurrentIndex(3);
    ui::ListBox* list = w->OrientingListBox();
    EXPECT_EQ(w->GetTransferSentence(), "");  // nothing graded
    list->setCellText(0, 2, "1");
    list->setCellText(2, 2, "3");
    fake->random->values = {0.99};  // the second sentence where there are two
    EXPECT_EQ(w->GetTransferSentence(), " Sie lernt gern. Eva hilft selten.");
    // Grade 2 of Fleiß holds one sentence and an empty line: the pick skips it.
    list->setCellText(0, 2, "2");
    EXPECT_EQ(w->GetTransferSentence(), " Eva arbeitet meist fleißig. Eva hilft selten.");
    // Rows in another order give their sentences in that order.
    list->insertRow(0, {list->cellText(2, 0), list->cellText(2, 1), list->cellText(2, 2), list->cellText(2, 3),
                        list->cellText(2, 4)});
    list->removeRow(3);
    EXPECT_EQ(w->GetTransferSentence(), " Eva hilft selten. Eva arbeitet meist fleißig.");
    // A graded row without any sentence gives the draft's notice.
    list->setCellText(2, 2, "2");
    EXPECT_TRUE(w->GetTransferSentence().contains("Ordnung : Heft, Stufe 2: Keine Formulierungen"));
}

TEST_F(TabsWindowTest, AnEmptyListSaysSoAndIgnoresKeys)
{
    app->setQMCategories(QString(), QString());
    w->InitOrientingListBox();
    w->TabPanel1()->setCurrentIndex(3);
    ui::ListBox* list = w->OrientingListBox();
    EXPECT_EQ(list->rowCount(), 0);
    list->setFocus();
    QTest::keyClicks(list, "1");  // no row to grade: nothing happens
    EXPECT_EQ(w->doOrientingListSentences(), "");
    EXPECT_TRUE(fake->dialogs->log.contains("plain Die Liste ist leer!"));
}

TEST_F(TabsWindowTest, ABuildAskedForDuringABuildRunsAfterIt)
{
    w->TabPanel1()->setCurrentIndex(3);
    ui::ListBox* list = w->OrientingListBox();
    int builds = 0;
    int buildsInsideTheSecondCall = -1;
    // Every build starts by emptying the list. The count is this test's: it
    // ends with the test, before the fixture takes the window down.
    const QObject counting;
    QObject::connect(list->model(), &QAbstractItemModel::modelReset, &counting, [&] { ++builds; });
    // While the first build lets events run, a second one is asked for: it
    // must not run inside the first, but after it.
    QTimer::singleShot(0, w, [&] {
        const int before = builds;
        w->InitOrientingListBox();
        buildsInsideTheSecondCall = builds - before;
    });
    w->InitOrientingListBox();
    EXPECT_EQ(buildsInsideTheSecondCall, 0);
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(list->rowCount(), 3);
    EXPECT_EQ(list->cellText(2, 1), "Hilfe : Andere");
    EXPECT_FALSE(w->pOrientingListBoxNeedsUpdate);
}

// The orientation list when the preferences reopen the database: the Du form
// switched, or another database chosen.
class DraftAcrossReloadTest : public TabsWindowTest {
protected:
    void SetUp() override
    {
        TabsWindowTest::SetUp();
        PrefsDialog::registerClass();
        app->prefs()->SetSentencesDBName(dbPath);
        w->TabPanel1()->setCurrentIndex(3);
        list = w->OrientingListBox();
        ASSERT_EQ(list->rowCount(), 3);
    }
    // Each row as "criterion grade".
    QStringList draft() const
    {
        QStringList rows;
        for (int row = 0; row < list->rowCount(); ++row)
            rows << list->cellText(row, 1) + " " + list->cellText(row, 2);
        return rows;
    }
    // Grades typed as the teacher types them: a row chosen, then its digit.
    void grade(int row, const char* digit)
    {
        list->setSelectedRow(row);
        QTest::keyClicks(list, digit);
    }
    // Ticks or unticks the Du form in the preferences and saves them.
    void switchDuForm()
    {
        PrefsDialog& d = PrefsDialog::instance();
        if (!d.UseDuCheckBox->isChecked())
            fake->dialogs->execAnswers.push_back([](QDialog&) { return 1; });  // the Du notice
        QTest::mouseClick(d.UseDuCheckBox, Qt::LeftButton, {}, QPoint(5, 11));
        QTest::mouseClick(d.SaveButton, Qt::LeftButton);
        flushDeletes();
    }
    ui::ListBox* list = nullptr;
};

TEST_F(DraftAcrossReloadTest, TheDuFormKeepsTheTypedGradesAndTheirOrder)
{
    grade(0, "2");
    grade(2, "3");
    // The teacher's order: "Hilfe" moved to the top.
    list->insertRow(0, {list->cellText(2, 0), list->cellText(2, 1), list->cellText(2, 2), list->cellText(2, 3),
                        list->cellText(2, 4)});
    list->removeRow(3);
    list->setSelectedRow(1);
    const QStringList typed = {"Hilfe : Andere 3", "Fleiß : Alle 2", "Ordnung : Heft -"};
    ASSERT_EQ(draft(), typed);
    struct Case {
        const char* name;
        int tabWhileSaving;  // the draft is built again when shown next
    };
    for (const Case& c : {Case{"Du form on, draft shown", 3}, Case{"Du form off, another tab shown", 0},
                          Case{"Du form on, another tab shown", 1}}) {
        SCOPED_TRACE(c.name);
        const bool duBefore = app->prefs()->GetUseDu();
        const SentenceDatabase* before = app->sentenceDatabase();
        w->TabPanel1()->setCurrentIndex(c.tabWhileSaving);
        fake->dialogs->log.clear();
        switchDuForm();
        ASSERT_NE(app->prefs()->GetUseDu(), duBefore);
        ASSERT_NE(app->sentenceDatabase(), before) << "the database was reopened";
        w->TabPanel1()->setCurrentIndex(3);
        EXPECT_FALSE(w->pOrientingListBoxNeedsUpdate);
        EXPECT_EQ(draft(), typed) << draft().join(" | ").toStdString();
        EXPECT_EQ(list->selectedRow(), 1);
        EXPECT_FALSE(fake->dialogs->log.join('\n').contains("MessageDialog")) << "nothing to ask";
    }
    // Another class level is another list, its grades not typed yet.
    w->ClassesPopupMenu()->setSelectedRow(4);
    EXPECT_EQ(draft(), QStringList());
    w->ClassesPopupMenu()->setSelectedRow(2);
    EXPECT_EQ(draft(), QStringList({"Fleiß : Alle -", "Ordnung : Heft -", "Hilfe : Andere -"}));
}

// Grades belong to the class level they were typed for: another level
// chosen and the first one chosen again, on whichever tab, leaves a list
// built anew with none typed, as it is when the draft is shown meanwhile.
// Nothing is asked before another database then: no grade is left to lose.
TEST_F(DraftAcrossReloadTest, AnotherClassLevelMeanwhileDiscardsTheGradesOnEveryTab)
{
    const QStringList fresh = {"Fleiß : Alle -", "Ordnung : Heft -", "Hilfe : Andere -"};
    for (int tab : {3, 0, 1, 4}) {
        SCOPED_TRACE(tab);
        w->TabPanel1()->setCurrentIndex(3);
        grade(0, "2");
        grade(2, "3");
        ASSERT_EQ(draft(), QStringList({"Fleiß : Alle 2", "Ordnung : Heft -", "Hilfe : Andere 3"}));
        w->TabPanel1()->setCurrentIndex(tab);
        w->ClassesPopupMenu()->setSelectedRow(4);
        w->ClassesPopupMenu()->setSelectedRow(2);
        ASSERT_EQ(w->getClass(), "3");
        fake->dialogs->log.clear();
        EXPECT_TRUE(w->mayChangeDatabase(w));
        EXPECT_FALSE(fake->dialogs->log.join('\n').contains("MessageDialog")) << "nothing to ask";
        w->TabPanel1()->setCurrentIndex(3);
        EXPECT_EQ(draft(), fresh) << draft().join(" | ").toStdString();
    }
}

// The number tab across the same reopening: the pair shown, told as found
// before, may now name a sentence of the other form only. Nothing of it goes
// out before the teacher is told.
using NumberAcrossReloadTest = DraftAcrossReloadTest;

TEST_F(NumberAcrossReloadTest, ThePairShownIsToldAnewOnceTheDuFormIsSwitched)
{
    setName("Eva");
    w->TabPanel1()->setCurrentIndex(1);
    w->CatNoEditField()->setText("6");
    w->SubNoEditField()->setText("1");
    w->SubNoEditField()->setFocus();
    QTest::keyClick(w->SubNoEditField(), Qt::Key_Return);
    ASSERT_EQ(dialogs(), 0);
    switchDuForm();
    ASSERT_TRUE(app->prefs()->GetUseDu());
    fake->dialogs->log.clear();
    QStringList told;
    fake->dialogs->execAnswers.push_back([&](QDialog& d) {
        for (QLabel* label : d.findChildren<QLabel*>())
            told << label->text();
        return 0;
    });
    EXPECT_EQ(w->GetTransferSentence(), "Eva hilft selten.");
    EXPECT_EQ(dialogs(), 1);
    EXPECT_TRUE(told.contains("Eine „Du“-Formulierungen mit dieser Nummer ist nicht vorhanden. Die korrespondierende "
                              "normale Formulierung wird verwendet."))
        << told.join('|').toStdString();
    EXPECT_EQ(w->GetTransferSentence(), "Eva hilft selten.");
    EXPECT_EQ(dialogs(), 1) << "told twice";
}

TEST_F(DraftAcrossReloadTest, AnotherDatabaseAsksFirstAndKeepsTheGradesItCan)
{
    // The other database: "Fleiß" as here, "Hilfe" only up to grade 2,
    // "Ordnung : Mappe" in place of "Ordnung : Heft".
    const QString other = home.file("b.avo");
    {
        SentenceDbFixture fx(other);
        fx.saetze("Arbeitsverhalten", "Fleiß", "Alle", 1, 1, 4, 1, {"_ arbeitet fleißig."})
            .saetze("Arbeitsverhalten", "Fleiß", "Alle", 2, 1, 4, 2, {"_ arbeitet meist fleißig."})
            .saetze("Arbeitsverhalten", "Ordnung", "Mappe", 1, 1, 4, 3, {"_ führt die Mappe ordentlich."})
            .saetze("Sozialverhalten", "Hilfe", "Andere", 1, 1, 4, 5, {"_ hilft gern."})
            .saetze("Sozialverhalten", "Hilfe", "Andere", 2, 1, 4, 6, {"_ hilft manchmal."});
    }
    enum Answer { None, Cancel, Change };
    struct Case {
        const char* name;
        bool graded;
        Answer answer;
        QStringList after;  // the draft after saving
    };
    const Case cases[] = {
        {"nothing typed: nothing asked", false, None,
         {"Fleiß : Alle -", "Ordnung : Mappe -", "Hilfe : Andere -"}},
        {"cancelled: nothing changes", true, Cancel, {"Fleiß : Alle 2", "Ordnung : Heft 1", "Hilfe : Andere 3"}},
        {"changed: grades of criteria the database holds alike stay", true, Change,
         {"Fleiß : Alle 2", "Ordnung : Mappe -", "Hilfe : Andere -"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app->prefs()->SetSentencesDBName(dbPath);
        ASSERT_TRUE(app->OpenSentenceDBwithName(dbPath));
        w->getContent(3);
        for (int row = 0; row < list->rowCount(); ++row)
            list->setCellText(row, 2, "-");
        ASSERT_EQ(draft(), QStringList({"Fleiß : Alle -", "Ordnung : Heft -", "Hilfe : Andere -"}));
        if (c.graded) {
            grade(0, "2");
            grade(1, "1");
            grade(2, "3");
        }
        fake->dialogs->log.clear();
        QStringList asked;
        QWidget* askedOver = nullptr;
        if (c.answer != None)
            fake->dialogs->execAnswers.push_back([&, c](QDialog& d) {
                for (QLabel* label : d.findChildren<QLabel*>())
                    asked << label->text();
                askedOver = d.parentWidget();
                d.findChild<QAbstractButton*>(c.answer == Cancel ? "CancelButton" : "ActionButton")->click();
                return 0;
            });
        PrefsDialog& d = PrefsDialog::instance();
        d.SetSentenceDB(other);
        QTest::mouseClick(d.SaveButton, Qt::LeftButton);
        flushDeletes();
        if (c.answer == None) {
            EXPECT_FALSE(fake->dialogs->log.join('\n').contains("MessageDialog")) << "nothing to ask";
        } else {
            EXPECT_EQ(askedOver, &d);
            EXPECT_TRUE(asked.contains("Datenbank wechseln?")) << asked.join('|').toStdString();
            EXPECT_TRUE(asked.contains("Im Orientierungsentwurf sind Stufen eingetragen. Stufen zu Kriterien, die die "
                                       "neue Datenbank nicht ebenso enthält, gehen beim Wechsel verloren."))
                << asked.join('|').toStdString();
        }
        const bool changed = c.answer != Cancel;
        EXPECT_EQ(PrefsDialog::exists(), !changed) << "a cancelled question leaves the dialog open";
        EXPECT_EQ(QFileInfo(app->sentenceDatabase()->databaseFile()).fileName(), changed ? "b.avo" : "s.avo");
        EXPECT_EQ(app->prefs()->GetSentencesDBName(), changed ? other : dbPath);
        EXPECT_EQ(draft(), c.after) << draft().join(" | ").toStdString();
        if (PrefsDialog::exists()) {
            PrefsDialog::instance().close();
            flushDeletes();
        }
    }
}

// The hidden category chooser fills the sentence list at every class-level
// load; its fill shows where the cascade's own fill leaves the list alone.
class HiddenChooserTest : public TabsWindowTest {
protected:
    void fill(SentenceDbFixture& fx) override
    {
        // The cascade ends at grade 0, which has no sentence; the chooser
        // takes the first criterion at grade 1.
        fx.saetze("Arbeitsverhalten", "Fleiß", "Alle", 1, 1, 4, 1, {"_ arbeitet fleißig.", "_ lernt gern."})
            .saetze("Arbeitsverhalten", "Fleiß", "Alle", 0, 1, 4, 2, {})
            .saetze("Arbeitsverhalten", "Fleiß", "Alle", 1, 5, 9, 3, {"_ arbeitet selbstständig."})
            .saetze("Arbeitsverhalten", "Fleiß", "Alle", 0, 5, 9, 4, {});
    }
};

TEST_F(HiddenChooserTest, TheFirstCriterionAtGradeOneFillsTheListWhereTheCascadeFindsNothing)
{
    EXPECT_EQ(w->getCategory(), "Fleiß : Alle");
    EXPECT_EQ(w->getSection(), "1");
    EXPECT_EQ(w->getCurrSection(), "0");
    EXPECT_EQ(rows(), QStringList({"_ arbeitet fleißig.", "_ lernt gern.", "", "", "", "", ""}));
    EXPECT_EQ(w->SentenceListBox()->selectedRow(), -1);
    EXPECT_EQ(w->pCurrClass, 3);
    EXPECT_FALSE(w->pCurrUseDu);

    // Another class level: the chooser fills for that level.
    w->ClassesPopupMenu()->setSelectedRow(5);
    EXPECT_EQ(w->getCategory(), "Fleiß : Alle");
    EXPECT_EQ(w->getCurrSection(), "0");
    EXPECT_EQ(rows(), QStringList({"_ arbeitet selbstständig.", "", "", "", "", ""}));
    EXPECT_EQ(w->pCurrClass, 6);
}

class DescendingGradesTest : public TabsWindowTest {
protected:
    // The best grade is 6, as in a Swiss database.
    void fill(SentenceDbFixture& fx) override
    {
        fx.saetze("Arbeit", "Fleiß", "Alle", 6, 1, 9, 1, {"_ arbeitet sehr fleißig."})
            .saetze("Arbeit", "Fleiß", "Alle", 4, 1, 9, 2, {"_ arbeitet genügend."})
            .saetze("Arbeit", "Fleiß", "Alle", 2, 1, 9, 3, {"_ arbeitet kaum."});
    }
};

TEST_F(DescendingGradesTest, GradesBetweenTheSmallerAndTheLargerEnd)
{
    setName("Eva");
    w->TabPanel1()->setCurrentIndex(3);
    ui::ListBox* list = w->OrientingListBox();
    ASSERT_EQ(list->rowCount(), 1);
    EXPECT_EQ(list->cellText(0, 3), "6");
    EXPECT_EQ(list->cellText(0, 4), "2");
    list->setFocus();
    QTest::keyClicks(list, "4");
    EXPECT_EQ(list->cellText(0, 2), "4");
    QTest::keyClicks(list, "7");
    EXPECT_EQ(list->cellText(0, 2), "4");
    EXPECT_EQ(w->GetTransferSentence(), " Eva arbeitet genügend.");
}

// ---- Standard form ------------------------------------------------------------------------

TEST_F(TabsWindowTest, StandardFormComposesSentenceAndAppendix)
{
    setName("Eva");
    w->TabPanel1()->setCurrentIndex(4);
    ui::PopupMenu* popup = w->StdCategoriesPopupMenu();
    ASSERT_EQ(popup->rowCount(), 2);
    EXPECT_EQ(popup->text(), "Bemerkungen");
    ui::ListBox* sentences = w->StandardSentencesListBox();
    ui::ListBox* appendices = w->StandardAppendicesListBox();
    ASSERT_EQ(sentences->rowCount(), 3);
    EXPECT_EQ(sentences->selectedRow(), 0);
    EXPECT_EQ(appendices->rowCount(), 2);
    EXPECT_EQ(appendices->selectedRow(), -1);
    EXPECT_EQ(w->GetCompleteStdSentence(), "Eva arbeitet zuverlässig.");

    appendices->setSelectedRow(0);
    EXPECT_EQ(w->GetCompleteStdSentence(), "Eva arbeitet zuverlässig, auch in Gruppen.");
    appendices->setSelectedRow(1);  // an empty appendix
    EXPECT_EQ(w->GetCompleteStdSentence(), "Eva arbeitet zuverlässig.");
    EXPECT_EQ(w->GetTransferSentence(), "Eva arbeitet zuverlässig.");

    // The second row is Satznr 3: its own appendix, despite the gap.
    sentences->setSelectedRow(1);
    ASSERT_EQ(appendices->rowCount(), 1);
    EXPECT_EQ(appendices->cellText(0, 0), "vor allem Krimis.");
    appendices->setSelectedRow(0);
    EXPECT_EQ(w->GetCompleteStdSentence(), "Eva liest gern, vor allem Krimis.");

    sentences->setSelectedRow(2);  // an empty standard sentence
    EXPECT_EQ(appendices->rowCount(), 0);
    EXPECT_EQ(w->GetCompleteStdSentence(), "");

    // The teacher's edit stays until the pupil changes; then it is formed anew.
    sentences->setSelectedRow(0);
    w->CompleteStdSentenceEditField()->setText("Eigener Text");
    EXPECT_EQ(w->GetTransferSentence(), "Eigener Text");
    setName("Max", "m");
    EXPECT_EQ(w->GetCompleteStdSentence(), "Max arbeitet zuverlässig.");

    popup->setSelectedRow(1);
    EXPECT_EQ(sentences->rowCount(), 1);
    EXPECT_EQ(w->GetCompleteStdSentence(), "Max wird versetzt.");
}

TEST_F(TabsWindowTest, StandardRowsDragTheirOwnTextAndADoubleClickTransfersTheForm)
{
    setName("Eva");
    w->TabPanel1()->setCurrentIndex(4);
    w->StandardAppendicesListBox()->setSelectedRow(0);
    QMimeData drag;
    EXPECT_TRUE(w->StandardSentencesListBox_DragRow(0, &drag));
    EXPECT_EQ(drag.text(), "Eva arbeitet zuverlässig ");
    EXPECT_TRUE(w->StandardAppendicesListBox_DragRow(0, &drag));
    EXPECT_EQ(drag.text(), handedOver("auch in Gruppen."));

    // A row of the sentence list is selected too: the double-click must not take it.
    w->TabPanel1()->setCurrentIndex(0);
    if (w->SentenceListBox()->rowCount() > 0)
        w->SentenceListBox()->setSelectedRow(0);
    w->TabPanel1()->setCurrentIndex(4);
    fake->clipboard->log = &transferLog;
    fake->scripts->log = &transferLog;
    w->StandardSentencesListBox_DoubleClick();
    EXPECT_TRUE(transferLog.join("\n").contains("Eva arbeitet zuverlässig, auch in Gruppen."))
        << transferLog.join("\n").toStdString();
}

// ---- Edit mode -----------------------------------------------------------------------------

class EditModeTest : public TabsWindowTest {
protected:
    // Shows a grade in the browser and its sentences in the list.
    void showGrade(const QString& super, const QString& category, const QString& sub, const QString& grade)
    {
        select(w->SuperCatListBox(), super);
        select(w->MainCatListBox(), category);
        select(w->SubCatListBox(), sub);
        select(w->SubCatSectionListBox(), grade);
    }
    void select(ui::ListBox* list, const QString& text)
    {
        for (int row = 0; row < list->rowCount(); ++row)
            if (list->cellText(row, 0) == text) {
                list->setSelectedRow(row);
                return;
            }
        FAIL() << "no row " << text.toStdString();
    }
    bool menuMark(int row) { return w->ActionsButton()->isMenuRowChecked(row); }
};

TEST_F(EditModeTest, StateTableMarksAndDisabledPopups)
{
    showGrade("Arbeitsverhalten", "Fleiß", "Alle", "1");
    EXPECT_FALSE(w->IsSentenceListEditable());
    EXPECT_EQ(w->ActionsButton()->menuRowText(0), "Liste änderbar");
    EXPECT_EQ(w->ActionsButton()->menuRowText(1), "Liste nicht änderbar");
    EXPECT_EQ(w->ActionsButton()->menuRowText(3), "Voreinstellungen...");
    EXPECT_FALSE(menuMark(0));
    EXPECT_TRUE(menuMark(1));

    w->TabPanel1()->setCurrentIndex(2);
    w->ActionsButton_Action("Liste änderbar");
    EXPECT_TRUE(w->IsSentenceListEditable());
    EXPECT_EQ(w->TabPanel1()->currentIndex(), 0);
    EXPECT_TRUE(menuMark(0));
    EXPECT_FALSE(menuMark(1));
    EXPECT_FALSE(w->ClassesPopupMenu()->isEnabled());
    EXPECT_FALSE(w->CategoriesPopupMenu()->isEnabled());
    EXPECT_FALSE(w->CatSectionPopupMenu()->isEnabled());
    EXPECT_TRUE(w->SuperCatListBox()->isEnabled());
    w->ActionsButton_Action("liste änderbar");  // again, any case: stays on, no dialog
    EXPECT_TRUE(w->IsSentenceListEditable());
    EXPECT_EQ(dialogs(), 0);

    // A tab switch ends it.
    w->TabPanel1()->setCurrentIndex(1);
    EXPECT_FALSE(w->IsSentenceListEditable());
    EXPECT_TRUE(w->ClassesPopupMenu()->isEnabled());
    EXPECT_TRUE(menuMark(1));

    w->TabPanel1()->setCurrentIndex(0);
    w->ActionsButton_Action("Liste änderbar");
    w->SentenceListBox()->setFocus();
    w->ActionsButton_Action("Liste nicht änderbar");
    EXPECT_FALSE(w->IsSentenceListEditable());
    EXPECT_EQ(w->focusWidget(), nullptr);
    w->ActionsButton_Action("Liste nicht änderbar");  // off already: stays off
    EXPECT_FALSE(w->IsSentenceListEditable());

    // A refill of the list ends it.
    w->ActionsButton_Action("Liste änderbar");
    showGrade("Arbeitsverhalten", "Fleiß", "Alle", "2");
    EXPECT_FALSE(w->IsSentenceListEditable());
}

TEST_F(EditModeTest, EditsWriteTheWholeListBack)
{
    showGrade("Arbeitsverhalten", "Fleiß", "Alle", "1");
    ASSERT_EQ(rows(), QStringList({"_ arbeitet fleißig.", "#Er/Sie# lernt gern.", "", "", "", "", ""}));
    w->ActionsButton_Action("Liste änderbar");

    // Unchanged: nothing written (the record keeps its form byte for byte).
    edit(0, "_ arbeitet fleißig.");
    EXPECT_EQ(stored(1), "_ arbeitet fleißig.|#Er/Sie# lernt gern.");

    edit(4, "_ sagt's gern.");
    // typed into the trailing rows: appended with empty lines before it
    EXPECT_EQ(stored(1), "_ arbeitet fleißig.|#Er/Sie# lernt gern.|||_ sagt's gern.");
    edit(1, "");  // emptied in the middle: the line stays, numbers do not move
    EXPECT_EQ(stored(1), "_ arbeitet fleißig.||||_ sagt's gern.");
    EXPECT_EQ(app->getSentence2Number(1, 5, "3", false), "_ sagt's gern.");
    EXPECT_EQ(rows().size(), 7);  // the list is not refilled

    // The edit survives closing and reopening the database (a restart).
    app->sentenceDatabase()->commit();
    app->sentenceDatabase()->close();
    SentenceDatabase reopened;
    ASSERT_TRUE(reopened.openWithKeyOrPlain(dbPath));
    EXPECT_EQ(reopened.getSentences2CatNumber(1, "3", false).replace('\n', '|'),
              "_ arbeitet fleißig.||||_ sagt's gern.");
}

TEST_F(EditModeTest, TheDuNoticeRowIsNoSentence)
{
    app->prefs()->SetUseDu(true);
    showGrade("Arbeitsverhalten", "Fleiß", "Alle", "2");
    ASSERT_EQ(rows().value(0), tabs::noDuSentencesNotice());
    w->ActionsButton_Action("Liste änderbar");
    edit(1, "Du arbeitest meist fleißig.");
    EXPECT_EQ(stored(2, true), "Du arbeitest meist fleißig.");
}

TEST_F(EditModeTest, RowsOfAnEarlierGradeAreNeverWrittenUnderANewOne)
{
    showGrade("Arbeitsverhalten", "Ordnung", "Heft", "1");
    showGrade("Arbeitsverhalten", "Ordnung", "Heft", "2");  // empty: the rows of grade 1 stay
    ASSERT_EQ(rows().value(0), "_ führt das Heft ordentlich.");
    w->ActionsButton_Action("Liste änderbar");
    // The empty grade is edited in empty rows of its own.
    EXPECT_TRUE(w->IsSentenceListEditable());
    EXPECT_EQ(rows(), QStringList(5, QString()));
    EXPECT_EQ(fake->sound->beeps, 0);
    EXPECT_EQ(stored(4), "");
    edit(0, "_ hat ein sauberes Heft.");
    EXPECT_EQ(stored(4), "_ hat ein sauberes Heft.");
    EXPECT_EQ(stored(3), "_ führt das Heft ordentlich.");
}

TEST_F(EditModeTest, AFailedWriteIsReportedAndTheRowsStay)
{
    showGrade("Arbeitsverhalten", "Fleiß", "Alle", "1");
    w->ActionsButton_Action("Liste änderbar");
    // The record goes away behind the window's back.
    ASSERT_TRUE(app->sentenceDatabase()->execute("delete from Saetze where Nr = 1", {}));
    answerWith("ActionButton");
    edit(0, "Neu");
    EXPECT_EQ(fake->dialogs->log, QStringList({"exec MessageDialog"}));
    EXPECT_EQ(rows().value(0), "Neu");
}

TEST_F(EditModeTest, ReadOnlyDatabaseOffersToQuit)
{
    showGrade("Arbeitsverhalten", "Fleiß", "Alle", "1");
    // A database that cannot be written: read-only for this user, or, where
    // permissions do not apply (root), a connection that is closed.
    app->sentenceDatabase()->close();
    QFile::setPermissions(dbPath, QFileDevice::ReadOwner | QFileDevice::ReadUser);
    ASSERT_TRUE(app->OpenSentenceDBwithName(dbPath));
    if (app->SentenceDBisEditable())
        app->sentenceDatabase()->close();
    ASSERT_FALSE(app->SentenceDBisEditable());
    fake->dialogs->execAnswers.push_back([](QDialog& d) {
        EXPECT_TRUE(d.findChild<QLabel*>() != nullptr);
        const QString all = [&] {
            QString t;
            for (QLabel* l : d.findChildren<QLabel*>())
                t += l->text() + "|";
            return t;
        }();
        EXPECT_TRUE(all.contains("Formulierungshilfen-Datenbank schreibgeschützt!")) << all.toStdString();
        EXPECT_EQ(d.findChild<QAbstractButton*>("ActionButton")->text(), "Beenden");
        EXPECT_EQ(d.findChild<QAbstractButton*>("AlternateButton")->text(), "Weiter");
        EXPECT_EQ(d.findChild<QAbstractButton*>("CancelButton"), nullptr);
        d.findChild<QAbstractButton*>("AlternateButton")->click();
        return 0;
    });
    w->ActionsButton_Action("Liste änderbar");
    EXPECT_FALSE(w->IsSentenceListEditable());
    EXPECT_EQ(fake->sound->beeps, 1);
    EXPECT_TRUE(quits.empty());
    EXPECT_TRUE(menuMark(1));

    answerWith("ActionButton");  // "Beenden"
    w->ActionsButton_Action("Liste änderbar");
    EXPECT_FALSE(w->IsSentenceListEditable());
    EXPECT_FALSE(quits.empty());
}

}  // namespace
