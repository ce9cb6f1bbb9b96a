// The main road of the main window on a fixture database: class level,
// category cascade, sentence list, collect box, pupil name and sex, transfer
// button, double-click, Ctrl+U and drag-out.
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <functional>
#include <QTest>

#include "Menu.h"
#include "SentenceDbFixture.h"
#include "SentenceWindow.h"
#include "AppFixture.h"
#include "HandedOver.h"

namespace {

QStringList rows(const ui::ListBox* list)
{
    QStringList out;
    for (int r = 0; r < list->rowCount(); ++r)
        out << list->cellText(r, 0);
    return out;
}

QStringList withFiveEmpty(QStringList lines)
{
    for (int i = 0; i < 5; ++i)
        lines << QString();
    return lines;
}

class MainRoadTest : public AppFixture {
protected:
    MainRoadTest() : AppFixture({.menu = true}) {}
    void SetUp() override
    {
        AppFixture::SetUp();
        SentenceDbFixture db(home.file("s.avo"));
        // Level 10 has nothing; "Heft" serves from level 3 on.
        db.saetze("Arbeitsverhalten", "Fleiß", "Hausaufgaben", 1, 1, 9, 1,
                  {"_s Heft ist sauber.", "#Er/Sie# arbeitet gut mit.", "", "_ lernt gern."})
            .saetze("Arbeitsverhalten", "Fleiß", "Hausaufgaben", 2, 1, 9, 2, {"_ vergisst manchmal etwas."})
            .saetze("Arbeitsverhalten", "Ordnung", "Material", 1, 1, 9, 3, {"_ hält Ordnung."})
            .saetze("Arbeitsverhalten", "Ordnung", "Heft", 0, 3, 9, 4, {"Die Heftführung ist gut."})
            .saetze("Arbeitsverhalten", "Ordnung", "Heft", 1, 3, 9, 5, {"Die Heftführung ist sehr gut."})
            .saetze("Sozialverhalten", "Mitarbeit", "Gruppe", 1, 1, 9, 6, {"_ hilft anderen."});
        db.close();
        fake->clipboard->log = &log;
        fake->scripts->log = &log;
        app->setPrefs(std::make_unique<PreferencesClass>());
        app->prefs()->SetTargetProcessCreator("ttxt");
        app->prefs()->SetTargetProcessname("Writer");
        app->prefs()->SetLastClass(5);
        ASSERT_TRUE(app->OpenSentenceDBwithName(db.path()));
        SentenceWindow::registerClass();
    }
    SentenceWindow& shown()
    {
        SentenceWindow& w = SentenceWindow::instance();
        bringToFront(&w);
        return w;
    }
    // A click on a row of a list, with modifiers.
    static void clickRow(ui::ListBox* list, int row, Qt::KeyboardModifiers mods = {})
    {
        const QRect rect = list->visualItemRect(list->rowItem(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, mods, rect.center());
    }
    QStringList log;
};

TEST_F(MainRoadTest, TheCascadeSelectsTheFirstRowOfEveryListDownToTheSentences)
{
    SentenceWindow& w = shown();
    EXPECT_EQ(w.getClass(), "5");
    EXPECT_EQ(rows(w.SuperCatListBox()), (QStringList{"Arbeitsverhalten", "Sozialverhalten"}));
    EXPECT_EQ(rows(w.MainCatListBox()), (QStringList{"Fleiß", "Ordnung"}));
    EXPECT_EQ(rows(w.SubCatListBox()), (QStringList{"Hausaufgaben"}));
    EXPECT_EQ(rows(w.SubCatSectionListBox()), (QStringList{"1", "2"}));
    for (ui::ListBox* list : {w.SuperCatListBox(), w.MainCatListBox(), w.SubCatListBox(), w.SubCatSectionListBox()})
        EXPECT_EQ(list->selectedRow(), 0);
    // Empty lines stay rows, then five empty rows; nothing selected.
    EXPECT_EQ(rows(w.SentenceListBox()),
              withFiveEmpty({"_s Heft ist sauber.", "#Er/Sie# arbeitet gut mit.", "", "_ lernt gern."}));
    EXPECT_EQ(w.SentenceListBox()->selectedRow(), -1);
    EXPECT_EQ(w.pCurrClass, 5);
    EXPECT_FALSE(w.pCurrUseDu);

    // Another grade, then another category: sub-category and grade start over.
    clickRow(w.SubCatSectionListBox(), 1);
    EXPECT_EQ(rows(w.SentenceListBox()), withFiveEmpty({"_ vergisst manchmal etwas."}));
    clickRow(w.MainCatListBox(), 1);
    EXPECT_EQ(rows(w.SubCatListBox()), (QStringList{"Material", "Heft"}));
    EXPECT_EQ(w.SubCatListBox()->selectedRow(), 0);
    EXPECT_EQ(rows(w.SubCatSectionListBox()), (QStringList{"1"}));
    EXPECT_EQ(w.SubCatSectionListBox()->selectedRow(), 0);
    EXPECT_EQ(rows(w.SentenceListBox()), withFiveEmpty({"_ hält Ordnung."}));
    // Grade 0 counts, in the query's order.
    clickRow(w.SubCatListBox(), 1);
    EXPECT_EQ(rows(w.SubCatSectionListBox()), (QStringList{"0", "1"}));
    EXPECT_EQ(rows(w.SentenceListBox()), withFiveEmpty({"Die Heftführung ist gut."}));
}

TEST_F(MainRoadTest, AClassLevelIsStoredAndAnEmptyOneLeavesTheLowerLists)
{
    SentenceWindow& w = shown();
    w.ClassesPopupMenu()->setSelectedRow(1);  // level 2: no "Heft" yet
    EXPECT_EQ(app->prefs()->GetLastClass(), 2);
    clickRow(w.MainCatListBox(), 1);
    EXPECT_EQ(rows(w.SubCatListBox()), (QStringList{"Material"}));
    EXPECT_EQ(w.pCurrClass, 2);

    w.ClassesPopupMenu()->setSelectedRow(9);
    EXPECT_EQ(app->prefs()->GetLastClass(), 10);
    EXPECT_EQ(w.SuperCatListBox()->rowCount(), 0);
    EXPECT_EQ(rows(w.MainCatListBox()), (QStringList{"Fleiß", "Ordnung"}));
    EXPECT_EQ(rows(w.SentenceListBox()), withFiveEmpty({"_ hält Ordnung."}));
}

TEST_F(MainRoadTest, TheDuFormWithoutSentencesShowsTheNoticeRow)
{
    app->prefs()->pUseDuSentences = true;
    SentenceWindow& w = shown();
    EXPECT_EQ(rows(w.SentenceListBox()),
              withFiveEmpty({"*** Keine Formulierungen zu diesem Kriterium vorhanden! Sie haben bei den "
                             "Voreinstellungen die Du-Form eingestellt! ***"}));
    EXPECT_TRUE(w.pCurrUseDu);
    EXPECT_EQ(w.pCurrClass, 5);
}

TEST_F(MainRoadTest, CollectBoxReplacesAppendsAndEmpties)
{
    SentenceWindow& w = shown();
    w.PrenameEditField()->setText("Jonas");
    ui::ListBox* list = w.SentenceListBox();
    ui::TextArea* box = w.SentenceFromListField();
    clickRow(list, 0);
    EXPECT_EQ(box->text(), "Jonas' Heft ist sauber.");
    clickRow(list, 3);
    EXPECT_EQ(box->text(), "Jonas lernt gern.");
    for (Qt::KeyboardModifier append : {Qt::AltModifier, Qt::ControlModifier}) {
        clickRow(list, 1, append);
        EXPECT_EQ(box->text(), "Jonas lernt gern. Er arbeitet gut mit.");
        clickRow(list, 3);  // the modifier counted for its own click only
        EXPECT_EQ(box->text(), "Jonas lernt gern.");
    }
    // Without collect mode the arrow keys and Return put the chosen sentence
    // in place of the box's text.
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Up);  // the empty line
    EXPECT_EQ(box->text(), "Jonas lernt gern.");
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(box->text(), "Er arbeitet gut mit.");
    box->setText("eigener Text");
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(box->text(), "Er arbeitet gut mit.");
    clickRow(list, 3);
    // An empty row leaves the box as it is (further cases below).
    clickRow(list, 2);
    EXPECT_EQ(box->text(), "Jonas lernt gern.");
    w.TrashcanButton()->click();
    EXPECT_EQ(box->text(), "");
    w.CollectButton()->click();
    clickRow(list, 0);
    EXPECT_EQ(box->text(), " Jonas' Heft ist sauber.");
    clickRow(list, 4);
    EXPECT_EQ(box->text(), " Jonas' Heft ist sauber.");
    // Arrow keys only move the selection; Return appends.
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(list->selectedRow(), 2);
    EXPECT_EQ(box->text(), " Jonas' Heft ist sauber.");
    QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(box->text(), " Jonas' Heft ist sauber. Er arbeitet gut mit.");
    w.TrashcanButton()->click();
    EXPECT_EQ(box->text(), "");
    // A refill of the list leaves the box alone.
    box->setText("eigener Text");
    clickRow(w.SubCatSectionListBox(), 1);
    EXPECT_EQ(box->text(), "eigener Text");
}

// A row that holds no sentence (an empty line among the sentences, one of
// the empty rows at the end, the Du notice) is never formed into the collect
// box nor handed over, whatever the gesture.
struct NoSentenceRow {
    const char* name;
    bool du;
    int row;
};

class NoSentenceRowTest : public MainRoadTest, public ::testing::WithParamInterface<NoSentenceRow> {};

TEST_P(NoSentenceRowTest, LeavesTheCollectBoxAndHandsNothingOver)
{
    app->prefs()->pUseDuSentences = GetParam().du;
    SentenceWindow& w = shown();
    w.PrenameEditField()->setText("Jonas");
    ui::ListBox* list = w.SentenceListBox();
    ui::TextArea* box = w.SentenceFromListField();
    const int row = GetParam().row;
    ASSERT_LT(row, list->rowCount());
    ASSERT_EQ(list->cellText(0, 0).contains("***"), GetParam().du);
    const QRect rect = list->visualItemRect(list->rowItem(row));
    const struct {
        const char* name;
        std::function<void()> act;
    } gestures[] = {
        {"click", [&] { clickRow(list, row); }},
        {"Ctrl+click", [&] { clickRow(list, row, Qt::ControlModifier); }},
        {"Alt+click", [&] { clickRow(list, row, Qt::AltModifier); }},
        {"Return",
         [&] {
             list->setFocus();
             list->setSelectedRow(row);
             QTest::keyClick(list, Qt::Key_Return);
         }},
        {"collect button",
         [&] {
             w.CollectButton()->click();
             clickRow(list, row);
             QTest::keyClick(list, Qt::Key_Return);
             w.CollectButton()->click();
         }},
        {"double-click", [&] { QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center()); }},
        {"drag",
         [&] {
             QMimeData data;
             EXPECT_FALSE(w.SentenceListBox_DragRow(row, &data));
             EXPECT_FALSE(data.hasText());
         }},
    };
    for (const auto& gesture : gestures) {
        SCOPED_TRACE(gesture.name);
        list->setSelectedRow(-1);
        box->setText("Jonas hilft anderen.");
        log.clear();
        gesture.act();
        EXPECT_EQ(box->text(), "Jonas hilft anderen.");
        EXPECT_TRUE(log.isEmpty()) << log.join(" / ").toStdString();
        EXPECT_FALSE(w.CollectButton()->isChecked());
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, NoSentenceRowTest,
                         ::testing::Values(NoSentenceRow{"EmptyLineAmongTheSentences", false, 2},
                                           NoSentenceRow{"EmptyRowAtTheEnd", false, 5},
                                           NoSentenceRow{"DuNotice", true, 0},
                                           NoSentenceRow{"EmptyRowBelowTheDuNotice", true, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainRoadTest, NameAndSexRefreshOnlyWhatTheProgramFormed)
{
    SentenceWindow& w = shown();
    ui::TextArea* box = w.SentenceFromListField();
    clickRow(w.SentenceListBox(), 0);
    EXPECT_EQ(box->text(), "_s Heft ist sauber.");
    QTest::keyClicks(w.PrenameEditField(), "Lena");
    EXPECT_EQ(box->text(), "Lenas Heft ist sauber.");
    clickRow(w.SentenceListBox(), 1);
    w.SexPopupMenu()->setSelectedRow(1);
    EXPECT_EQ(box->text(), "Sie arbeitet gut mit.");
    EXPECT_EQ(w.GetTransferSentence(), "Sie arbeitet gut mit.");

    // The teacher's own edit stays, whatever the name becomes.
    box->setText("Sie arbeitet gut mit. Weiter so!");
    w.SexPopupMenu()->setSelectedRow(0);
    QTest::keyClick(w.PrenameEditField(), Qt::Key_Backspace);
    EXPECT_EQ(box->text(), "Sie arbeitet gut mit. Weiter so!");
    // In collect mode a name change appends nothing, even with Alt held.
    w.TrashcanButton()->click();
    w.CollectButton()->click();
    clickRow(w.SentenceListBox(), 3);
    EXPECT_EQ(box->text(), " Len lernt gern.");
    QTest::keyClicks(w.PrenameEditField(), "a", Qt::AltModifier);
    w.SexPopupMenu()->setSelectedRow(1);
    EXPECT_EQ(box->text(), " Len lernt gern.");
}

TEST_F(MainRoadTest, ANameChangeLeavesACollectionAsItStands)
{
    SentenceWindow& w = shown();
    ui::ListBox* list = w.SentenceListBox();
    ui::TextArea* box = w.SentenceFromListField();
    auto collectWithButton = [&](const std::function<void()>& second) {
        clickRow(list, 0);
        w.CollectButton()->click();
        second();
        w.CollectButton()->click();  // up again: the collection stays one
    };
    struct Way {
        const char* name;
        std::function<void()> collect;
    } ways[] = {
        {"Alt+click", [&] { clickRow(list, 0); clickRow(list, 3, Qt::AltModifier); }},
        {"Ctrl+click", [&] { clickRow(list, 0); clickRow(list, 3, Qt::ControlModifier); }},
        {"collect button", [&] { collectWithButton([&] { clickRow(list, 3); }); }},
        {"Return", [&] {
             collectWithButton([&] {
                 list->setFocus();
                 for (int i = 0; i < 3; ++i)
                     QTest::keyClick(list, Qt::Key_Down);
                 QTest::keyClick(list, Qt::Key_Return);
             });
         }},
    };
    for (const Way& way : ways) {
        w.TrashcanButton()->click();
        w.SexPopupMenu()->setSelectedRow(0);
        w.PrenameEditField()->setText("Jonas");
        way.collect();
        const QString collected = "Jonas' Heft ist sauber. Jonas lernt gern.";
        ASSERT_EQ(box->text(), collected) << way.name;
        QTest::keyClick(w.PrenameEditField(), Qt::Key_Backspace);
        EXPECT_EQ(box->text(), collected) << way.name;
        QTest::keyClicks(w.PrenameEditField(), "s");
        w.SexPopupMenu()->setSelectedRow(1);
        EXPECT_EQ(box->text(), collected) << way.name;
    }
    // One sentence chosen again follows the pupil again.
    clickRow(list, 0);
    EXPECT_EQ(box->text(), "Jonas' Heft ist sauber.");
    QTest::keyClick(w.PrenameEditField(), Qt::Key_Backspace);
    EXPECT_EQ(box->text(), "Jonas Heft ist sauber.");
    // An emptied box stays empty.
    w.TrashcanButton()->click();
    QTest::keyClicks(w.PrenameEditField(), "s");
    EXPECT_EQ(box->text(), "");
}

TEST_F(MainRoadTest, RowsAlternateTheTwoListColours)
{
    SentenceWindow& w = shown();
    ui::ListBox* list = w.SentenceListBox();
    const QImage picture = list->viewport()->grab().toImage();
    for (int row : {0, 1, 2, 5}) {
        const QRect rect = list->visualItemRect(list->rowItem(row));
        const QColor expected = row % 2 == 0 ? QColor(250, 250, 230) : QColor(230, 250, 230);
        EXPECT_EQ(picture.pixelColor(rect.right() - 3, rect.center().y()), expected) << row;
    }
}

TEST_F(MainRoadTest, TransferTextPerTab)
{
    SentenceWindow& w = shown();
    w.PrenameEditField()->setText("Jonas");
    w.SentenceFromListField()->setText("_ bleibt wie er ist.");
    w.SentenceEditField()->setText("_s Heft.");
    w.NumListEditField()->setText("1-1");
    w.CompleteStdSentenceEditField()->setText("_ fertig.");
    const QStringList expected = {"_ bleibt wie er ist.", "Jonas' Heft.",
                                  app->getFormedSentences2NumList("1-1", "5", true, "Jonas"), "",
                                  "_ fertig."};
    EXPECT_TRUE(expected[2].contains("Jonas' Heft ist sauber."));
    for (int tab = 0; tab < 5; ++tab) {
        w.TabPanel1()->setCurrentIndex(tab);
        EXPECT_EQ(w.GetTransferSentence(), expected[tab]) << tab;
    }
}

TEST_F(MainRoadTest, TransferButtonClickLongPressAndDoubleClickOnASentence)
{
    SentenceWindow& w = shown();
    w.SentenceFromListField()->setText("Jonas lernt gern.");
    ui::BevelButton* button = w.TransferNumListButton();
    const QPoint inside = button->rect().center();
    const QStringList transfer = {"clipboard " + handedOver("Jonas lernt gern."), "script setSelectionWithPaste Writer"};

    // A click: exactly one transfer.
    fake->input->mouse = true;
    QTest::mousePress(button, Qt::LeftButton, {}, inside);
    fake->clock->advance(100);
    fake->input->mouse = false;
    QTest::mouseRelease(button, Qt::LeftButton, {}, inside);
    fake->clock->advance(1000);
    EXPECT_EQ(log, transfer);

    // Held: one drag with the text, no transfer, also after the release.
    log.clear();
    fake->input->mouse = true;
    QTest::mousePress(button, Qt::LeftButton, {}, inside);
    fake->clock->advance(ui::PressTracker::kHoldTime);
    fake->input->mouse = false;
    QTest::mouseRelease(button, Qt::LeftButton, {}, inside);
    ASSERT_EQ(fake->drags->drags.size(), 1u);
    EXPECT_EQ(fake->drags->drags[0].text, handedOver("Jonas lernt gern."));
    EXPECT_TRUE(log.isEmpty());

    // A double-click on a sentence transfers it formed.
    QTest::mouseDClick(w.SentenceListBox()->viewport(), Qt::LeftButton, {},
                       w.SentenceListBox()->visualItemRect(w.SentenceListBox()->rowItem(3)).center());
    EXPECT_EQ(log, (QStringList{"clipboard " + handedOver("_ lernt gern."), "script setSelectionWithPaste Writer"}));
}

TEST_F(MainRoadTest, ARowDragsItsSentenceFormed)
{
    SentenceWindow& w = shown();
    w.PrenameEditField()->setText("Zoë");
    QMimeData data;
    EXPECT_TRUE(w.SentenceListBox_DragRow(0, &data));
    EXPECT_EQ(data.text(), handedOver("Zoës Heft ist sauber."));
    EXPECT_EQ(QString::fromUtf8(data.data("text/plain;charset=utf-8")), handedOver("Zoës Heft ist sauber."));
}

// The right button (looking for a menu) and the middle button choose
// nothing: the collection stays, nothing is handed over.
TEST_F(MainRoadTest, OnlyTheLeftButtonChoosesASentence)
{
    SentenceWindow& w = shown();
    w.PrenameEditField()->setText("Jonas");
    ui::ListBox* list = w.SentenceListBox();
    ui::TextArea* box = w.SentenceFromListField();
    QWidget* viewport = list->viewport();
    const QPoint third = list->visualItemRect(list->rowItem(3)).center();
    const QPoint below = third + QPoint(0, 3 * list->defaultRowHeight());
    const struct {
        const char* name;
        std::function<void()> act;
    } gestures[] = {
        {"right click", [&] { QTest::mouseClick(viewport, Qt::RightButton, {}, third); }},
        {"Ctrl+right click", [&] { QTest::mouseClick(viewport, Qt::RightButton, Qt::ControlModifier, third); }},
        {"right double-click", [&] { QTest::mouseDClick(viewport, Qt::RightButton, {}, third); }},
        {"middle click", [&] { QTest::mouseClick(viewport, Qt::MiddleButton, {}, third); }},
        {"right drag",
         [&] {
             QTest::mousePress(viewport, Qt::RightButton, {}, third);
             QTest::mouseMove(viewport, below);
             QTest::mouseRelease(viewport, Qt::RightButton, {}, below);
         }},
    };
    for (const auto& gesture : gestures) {
        SCOPED_TRACE(gesture.name);
        list->setSelectedRow(-1);
        box->setText(QString());
        clickRow(list, 0);
        clickRow(list, 1, Qt::ControlModifier);
        ASSERT_EQ(box->text(), "Jonas' Heft ist sauber. Er arbeitet gut mit.");
        log.clear();
        gesture.act();
        QCoreApplication::processEvents();
        EXPECT_EQ(box->text(), "Jonas' Heft ist sauber. Er arbeitet gut mit.");
        EXPECT_EQ(list->selectedRow(), 1);
        EXPECT_TRUE(log.isEmpty()) << log.join(" / ").toStdString();
    }
}

// The press that starts a drag leaves the collect box as it is: a row is
// formed into the box only when the button comes up without a drag.
TEST_F(MainRoadTest, APressFormsNothingUntilItIsAClick)
{
    SentenceWindow& w = shown();
    w.PrenameEditField()->setText("Jonas");
    ui::ListBox* list = w.SentenceListBox();
    ui::TextArea* box = w.SentenceFromListField();
    QWidget* viewport = list->viewport();
    const QString collected = QStringLiteral("Jonas lernt gern. Er arbeitet gut mit.");
    for (Qt::KeyboardModifiers mods : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ControlModifier)}) {
        SCOPED_TRACE(int(mods));
        list->setSelectedRow(-1);
        box->setText(collected);
        const QPoint first = list->visualItemRect(list->rowItem(0)).center();
        QTest::mousePress(viewport, Qt::LeftButton, mods, first);
        EXPECT_EQ(box->text(), collected) << "the press";
        // Far enough to start the drag (offscreen it ends at once, dropping
        // nothing); a click would form the row at the release.
        const QPoint away = first + QPoint(0, 4 * QApplication::startDragDistance());
        QTest::mouseMove(viewport, first + QPoint(0, 2));
        QTest::mouseMove(viewport, away);
        QTest::mouseRelease(viewport, Qt::LeftButton, mods, away);
        QCoreApplication::processEvents();
        EXPECT_EQ(box->text(), collected) << "the drag";
        // The row the drag's press chose is still formed by a click on it.
        clickRow(list, 0, mods);
        EXPECT_EQ(box->text(), mods ? collected + " Jonas' Heft ist sauber." : "Jonas' Heft ist sauber.");
    }
}

// A sentence dropped on the collect box, wherever the pointer is, is added
// whole at the end of the box as plain text, as the collect button adds; the
// drop is a copy (a source that is told "moved" deletes its text), and it can
// be taken back.
TEST_F(MainRoadTest, ADroppedTextIsAddedWholeAtTheEndOfTheCollectBox)
{
    SentenceWindow& w = shown();
    w.PrenameEditField()->setText("Anna");
    ui::TextArea* box = w.SentenceFromListField();
    const QString collected = QStringLiteral("Anna lernt gern und bereichert den Unterricht sehr.");
    QMimeData fromList;
    ASSERT_TRUE(w.SentenceListBox_DragRow(0, &fromList));
    QMimeData fromWriter;
    fromWriter.setText("Anna liest viel. ");
    QMimeData htmlOnly;  // as a browser may drag a selection
    htmlOnly.setHtml("<p><b>Anna</b> hilft <i>anderen</i>&nbsp;gern.</p>");
    QMimeData htmlAndText;
    htmlAndText.setHtml("<b>Anna malt</b> <u>schön</u>.");
    htmlAndText.setText("Anna malt schön.");
    const struct {
        const char* name;
        QMimeData* data;
        const char* added;
    } drops[] = {
        {"a sentence of the list", &fromList, "Annas Heft ist sauber."},
        {"text of another program", &fromWriter, "Anna liest viel."},
        {"formatted text alone", &htmlOnly, "Anna hilft anderen gern."},
        {"formatted text with its plain text", &htmlAndText, "Anna malt schön."},
    };
    // Whether any of the box's text is bold, italic or underlined.
    const auto formatted = [box] {
        for (QTextBlock block = box->document()->begin(); block.isValid(); block = block.next())
            for (auto part = block.begin(); !part.atEnd(); ++part) {
                const QTextCharFormat f = part.fragment().charFormat();
                if (f.fontWeight() > QFont::Normal || f.fontItalic() || f.fontUnderline())
                    return true;
            }
        return false;
    };
    for (const auto& drop : drops) {
        SCOPED_TRACE(drop.name);
        box->setText(collected);
        QTextCursor inWord(box->document());
        inWord.setPosition(collected.indexOf("bereichert") + 5);
        const QPoint at = box->cursorRect(inWord).center();
        QWidget* target = box->viewport();
        // The source offers a copy or a move and proposes the move (as Shift
        // held during the drag asks for one).
        const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(at, offered, drop.data, Qt::LeftButton, Qt::ShiftModifier);
        ASSERT_EQ(enter.proposedAction(), Qt::MoveAction);
        QCoreApplication::sendEvent(target, &enter);
        EXPECT_TRUE(enter.isAccepted());
        EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
        QDragMoveEvent move(at, offered, drop.data, Qt::LeftButton, Qt::ShiftModifier);
        QCoreApplication::sendEvent(target, &move);
        EXPECT_TRUE(move.isAccepted());
        EXPECT_EQ(move.dropAction(), Qt::CopyAction);
        QDropEvent dropEvent(at, offered, drop.data, Qt::LeftButton, Qt::ShiftModifier);
        QCoreApplication::sendEvent(target, &dropEvent);
        EXPECT_TRUE(dropEvent.isAccepted());
        EXPECT_EQ(dropEvent.dropAction(), Qt::CopyAction) << "the source keeps its text";
        EXPECT_EQ(box->text().toStdString(), (collected + " " + drop.added).toStdString());
        EXPECT_FALSE(formatted());
        box->setFocus();
        Menu::instance().update();
        Menu::instance().item("EditUndo")->trigger();
        EXPECT_EQ(box->text(), collected);
    }
}

// Whatever a click or key puts into the collect box in place of its text,
// "Widerrufen" of the "Bearbeiten" menu (Strg+Z) brings back what the teacher
// had there, with the focus in the box or still on the list.
TEST_F(MainRoadTest, WiderrufenBringsBackTheTextAClickReplaced)
{
    SentenceWindow& w = shown();
    w.PrenameEditField()->setText("Jonas");
    ui::ListBox* list = w.SentenceListBox();
    ui::TextArea* box = w.SentenceFromListField();
    const auto selectFirst = [&] { list->setSelectedRow(0); };
    const auto selectNone = [&] { list->setSelectedRow(-1); };
    const struct {
        const char* name;
        std::function<void()> before;  // before the teacher types
        std::function<void()> act;
        QWidget* undoFrom;  // the focus as the teacher chooses "Widerrufen"
    } replacements[] = {
        {"click on a sentence", selectNone, [&] { clickRow(list, 3); }, list},
        {"click on a sentence, then into the box", selectNone, [&] { clickRow(list, 3); }, box},
        {"Return on a sentence", selectFirst,
         [&] {
             list->setFocus();
             QTest::keyClick(list, Qt::Key_Return);
         },
         list},
        {"arrow key onto a sentence", selectFirst,
         [&] {
             list->setFocus();
             QTest::keyClick(list, Qt::Key_Down);
         },
         box},
        {"collect button", selectNone,
         [&] {
             w.CollectButton()->click();
             clickRow(list, 0);
             w.CollectButton()->click();
         },
         list},
        {"trash can", selectNone, [&] { QTest::mouseClick(w.TrashcanButton(), Qt::LeftButton); }, box},
    };
    for (const auto& replacement : replacements) {
        SCOPED_TRACE(replacement.name);
        replacement.before();
        box->setText(QString());
        box->setFocus();
        QTest::keyClicks(box, "Mein eigener Text.");
        replacement.act();
        ASSERT_NE(box->text(), "Mein eigener Text.");
        replacement.undoFrom->setFocus();
        EXPECT_TRUE(Menu::instance().item("EditUndo")->isEnabled());
        QTest::keyClick(replacement.undoFrom, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(box->text(), "Mein eigener Text.");
    }
}

// The collect box's own menu (right-click) names its entries as the
// "Bearbeiten" menu does.
TEST_F(MainRoadTest, TheCollectBoxMenuSpeaksTheWordsOfTheEditMenu)
{
    SentenceWindow& w = shown();
    ui::TextArea* box = w.SentenceFromListField();
    box->setText("Jonas lernt gern.");
    box->setFocus();
    box->selectAll();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), box->viewport()->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(box->viewport(), &event);
    QMenu* menu = nullptr;
    for (QMenu* candidate : box->findChildren<QMenu*>())
        if (candidate->isVisible())
            menu = candidate;
    ASSERT_NE(menu, nullptr);
    const std::pair<const char*, const char*> entries[] = {
        {"edit-undo", "EditUndo"},   {"edit-cut", "EditCut"},     {"edit-copy", "EditCopy"},
        {"edit-paste", "EditPaste"}, {"edit-delete", "EditClear"}, {"select-all", "EditSelectAll"},
    };
    for (const auto& [entry, item] : entries) {
        QAction* action = menu->findChild<QAction*>(entry);
        ASSERT_NE(action, nullptr) << entry;
        EXPECT_EQ(action->text().section('\t', 0, 0), Menu::instance().item(item)->text()) << entry;
    }
    // The same words with the same access keys.
    EXPECT_EQ(menu->findChild<QAction*>("edit-undo")->text().section('\t', 0, 0), "&Widerrufen");
    menu->close();
}

TEST_F(MainRoadTest, CtrlUInTheFirstNameFieldTransfersAndKeepsTheName)
{
    SentenceWindow& w = shown();
    w.PrenameEditField()->setFocus();
    QTest::keyClicks(w.PrenameEditField(), "Lena");
    clickRow(w.SentenceListBox(), 3);
    w.PrenameEditField()->setFocus();
    QTest::keyClick(w.PrenameEditField(), Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(w.PrenameEditField()->text(), "Lena");
    EXPECT_EQ(log, (QStringList{"clipboard " + handedOver("Lena lernt gern."), "script setSelectionWithPaste Writer"}));
}

TEST_F(MainRoadTest, EndToEndJonasFromClassFiveToTheWordProcessor)
{
    SentenceWindow& w = shown();
    QTest::keyClicks(w.PrenameEditField(), "Jonas");
    w.SexPopupMenu()->setSelectedRow(0);
    w.ClassesPopupMenu()->setSelectedRow(4);
    clickRow(w.MainCatListBox(), 0);
    clickRow(w.SentenceListBox(), 0);
    EXPECT_EQ(w.SentenceFromListField()->text(), "Jonas' Heft ist sauber.");
    QTest::mouseClick(w.CollectButton(), Qt::LeftButton);
    clickRow(w.SentenceListBox(), 3);
    const QString text = "Jonas' Heft ist sauber. Jonas lernt gern.";
    EXPECT_EQ(w.SentenceFromListField()->text(), text);
    w.PrenameEditField()->setFocus();
    QTest::keyClick(&w, Qt::Key_U, Qt::ControlModifier);
    // Handed over with one blank after it, for the next sentence to follow.
    EXPECT_EQ(log, (QStringList{"clipboard " + handedOver(text), "script setSelectionWithPaste Writer"}));
    EXPECT_EQ(fake->clipboard->text, handedOver(text));
}

}  // namespace

// Qt finishes taking the window down after its destructor has run: the
// sentence list, still focused after a click, loses the focus then. What
// watches its clicks must be gone by that time, or it writes its flags into
// a window whose members are gone (the AddressSanitizer tree reports the
// write; here the watcher is seen still there when the list goes).
TEST_F(MainRoadTest, AWindowTakenDownAfterASentenceClickHearsNothingFromItsList)
{
    SentenceWindow* w = &shown();
    ui::ListBox* list = w->SentenceListBox();
    ASSERT_GT(list->rowCount(), 0);
    clickRow(list, 0);
    list->setFocus();
    ASSERT_TRUE(list->hasFocus());
    QPointer<QObject> watcher = w->findChild<QObject*>(QStringLiteral("sentenceClickWatcher"));
    ASSERT_TRUE(watcher);
    bool watcherOutlivedTheWindow = false;
    QObject::connect(list, &QObject::destroyed, [&] { watcherOutlivedTheWindow = !watcher.isNull(); });
    // As the program's end deletes it (its destructor is not public).
    delete static_cast<QWidget*>(w);
    EXPECT_FALSE(watcherOutlivedTheWindow);
}
