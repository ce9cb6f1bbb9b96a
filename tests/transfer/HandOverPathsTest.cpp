// Every way a text leaves the program for the word processor, from every tab
// of the main window and from the conduct-grade window: pasted through the
// clipboard, handed to a program's own script, dragged out of a list or off a
// transfer button. Each hands over the text in one form: no blank at its
// start, exactly one at its end, single blanks between its sentences.
#include <QMimeData>
#include <QTest>
#include <functional>

#include "BevelButton.h"
#include "CustomListbox.h"
#include "HeadRatingWindow.h"
#include "Menu.h"
#include "PressTracker.h"
#include "Schueler.h"
#include "SentenceWindowFixture.h"
#include "HandedOver.h"

namespace {

// Category name shared by the database setup, the criteria and the ratings set in the
// conduct-grade window.
const QString AV = QStringLiteral("Arbeitsverhalten");
const QString LB = QStringLiteral("Lernbereitschaft");

// Fixture with a database holding two sentences of one record, one of another category, a two-part
// standard sentence and two rated criteria, on a main window for the female pupil "Eva"; every
// script the program runs lands in `log`.
class HandOverPathsTest : public SentenceWindowFixture {
protected:
    void SetUp() override
    {
        SentenceWindowFixture::SetUp();
        app->prefs()->SetUseDu(false);
        app->prefs()->SetLastClass(3);
        // The target name reappears in each logged script line, such as "script setSelectionMSWD
        // Writer < …".
        app->prefs()->SetTargetProcessname("Writer");
        ASSERT_NO_FATAL_FAILURE(openDatabase([](SentenceDbFixture& fx) {
            fx.saetze(AV, "Fleiß", "Alle", 1, 1, 4, 1, {"_ arbeitet fleißig.", "#Er/Sie# lernt gern."})
                .saetze("Sozialverhalten", "Hilfe", "Andere", 3, 1, 4, 6, {"_ hilft selten."})
                .standard("Bemerkungen", 1, 1, 0, "_ arbeitet zuverlässig")
                .standard("Bemerkungen", 1, 1, 1, "auch in Gruppen.")
                .criterion(AV, LB, 1, "Hört zu")
                .criterion(AV, LB, 2, "Fragt nach");
        }));
        openWindow();
        // With sex row 1 and this prename, the expected texts show "_" becoming "Eva" and
        // "#Er/Sie#" becoming "Sie".
        w->SexPopupMenu()->setSelectedRow(1);
        w->PrenameEditField()->setText("Eva");
        // Registered so that the new-pupil action in conductWindow can open a conduct-grade
        // window.
        HeadRatingWindow::registerClass();
        // The fake script runner appends one line per script call, which is how the tests tell
        // pasted from direct hand-overs.
        fake->scripts->log = &log;
    }

    // The conduct-grade window of a new pupil with both criteria rated and
    // their rows selected: its report text holds two blanks between them.
    HeadRatingWindow* conductWindow()
    {
        // Opens a conduct-grade window for a new pupil; earlier cases may have left their own
        // windows open.
        app->_kFileMenuSNew_Action();
        HeadRatingWindow* h = nullptr;
        // The "seen" mark set below lets a repeated call pick the window it just opened rather
        // than one from an earlier case.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* candidate = qobject_cast<HeadRatingWindow*>(top);
                candidate && candidate->isVisible() && !candidate->property("seen").toBool())
                h = candidate;
        if (!h)
            return nullptr;
        h->setProperty("seen", true);
        // Row 1 is the category; expanding it makes the criteria rows 2 and 3.
        h->KatListBox->setExpanded(1, true);  // rows 2 and 3: the two criteria
        h->s->setRating(AV, LB, "1", 4);
        h->s->setRating(AV, LB, "2", 2);
        h->KatListBox->rowItem(2)->setSelected(true);
        h->KatListBox->rowItem(3)->setSelected(true);
        bringToFront(h);
        return h;
    }
    // A press held on `button` until it drags: the dragged text and its
    // UTF-8 data.
    QPair<QString, QString> heldDrag(QAbstractButton* button)
    {
        // The drag count is taken first, so only exactly one new drag counts as this press's drag.
        const size_t before = fake->drags->drags.size();
        // The fake input reports the button as held while the fake clock advances by the hold
        // time, which is what turns the press into a drag.
        fake->input->mouse = true;
        QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
        fake->clock->advance(ui::PressTracker::kHoldTime);
        fake->input->mouse = false;
        QTest::mouseRelease(button, Qt::LeftButton, {}, button->rect().center());
        // The marker text matches no expected text, so a press that starts no drag, or more than
        // one, fails the comparison.
        if (fake->drags->drags.size() != before + 1)
            return {QStringLiteral("(no drag)"), QString()};
        const auto& drag = fake->drags->drags.back();
        return {drag.text, QString::fromUtf8(drag.utf8)};
    }
    // A click on a transfer button, as the teacher makes it.
    void clickButton(QAbstractButton* button)
    {
        fake->input->mouse = true;
        QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
        // A short press on the fake clock; the second advance after release lets time pass before
        // the case checks its results.
        fake->clock->advance(100);
        fake->input->mouse = false;
        QTest::mouseRelease(button, Qt::LeftButton, {}, button->rect().center());
        fake->clock->advance(1000);
    }
    static QPair<QString, QString> rowDrag(const std::function<bool(QMimeData*)>& hook)
    {
        QMimeData data;
        // The list's drag hook fills the given mime data; false means the row offered nothing to
        // drag.
        if (!hook(&data))
            return {QStringLiteral("(no drag)"), QString()};
        // Both the plain text and the explicit UTF-8 data are returned, so each can be checked
        // against the same form.
        return {data.text(), QString::fromUtf8(data.data("text/plain;charset=utf-8"))};
    }
    static void clickRow(ui::ListBox* list, int row)
    {
        // Qt item views take mouse events on their viewport, so the click goes there, at the
        // centre of the row's rectangle.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->rowItem(row)).center());
    }
    static void doubleClickRow(ui::ListBox* list, int row)
    {
        // The row is selected before the double-click, so the hand-over works on that row.
        list->setSelectedRow(row);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->rowItem(row)).center());
    }

    QStringList log;
};

TEST_F(HandOverPathsTest, EveryTransferPastesAndHandsOverTheSameForm)
{
    struct Case {
        const char* name;
        std::function<void()> transfer;
        QString expected;
    };
    // Shared by the three cases that hand over both sentences of record 1.
    const QString twoSentences = handedOver(QStringLiteral("Eva arbeitet fleißig. Sie lernt gern."));
    const std::vector<Case> cases = {
        {"Satzliste: a collection, by the button",
         [&] {
             // Collect mode: each sentence after a blank, the first one too.
             w->TabPanel1()->setCurrentIndex(0);
             w->TrashcanButton()->click();
             // The first click starts collect mode and the second ends it; the two row clicks in
             // between add the two sentences.
             w->CollectButton()->click();
             clickRow(w->SentenceListBox(), 0);
             clickRow(w->SentenceListBox(), 1);
             w->CollectButton()->click();
             clickButton(w->TransferNumListButton());
         },
         twoSentences},
        {"Satzliste: a double-click on a sentence",
         [&] { doubleClickRow(w->SentenceListBox(), 1); }, handedOver(QStringLiteral("Sie lernt gern."))},
        {"Nummerneingabe, by Ctrl+U",
         [&] {
             w->TabPanel1()->setCurrentIndex(1);
             // Two trailing blanks typed in the field must come out as the one blank of the
             // handed-over form.
             w->SentenceEditField()->setText(QStringLiteral("_ hilft selten.  "));
             Menu::instance().item("TransferMenuItem")->trigger();
         },
         handedOver(QStringLiteral("Eva hilft selten."))},
        {"Nummernliste, by Ctrl+U",
         [&] {
             w->TabPanel1()->setCurrentIndex(2);
             w->NumListEditField()->setText(QStringLiteral("1-1, 1-2"));
             Menu::instance().item("TransferMenuItem")->trigger();
         },
         twoSentences},
        {"Orientierungsentwurf, by Ctrl+U",
         [&] {
             w->TabPanel1()->setCurrentIndex(3);
             ui::ListBox* list = w->OrientingListBox();
             for (int row = 0; row < list->rowCount(); ++row)
                 list->setCellText(row, 2, row == 0 ? QStringLiteral("1") : QString());
             fake->random->values = {0.99};  // the second sentence
             Menu::instance().item("TransferMenuItem")->trigger();
         },
         handedOver(QStringLiteral("Sie lernt gern."))},
        {"Standardisierte Form, by the button",
         [&] {
             w->TabPanel1()->setCurrentIndex(4);
             // A leading blank and a double blank between the parts, both of which the hand-over
             // must remove.
             w->CompleteStdSentenceEditField()->setText(QStringLiteral(" Eva arbeitet zuverlässig  auch in Gruppen."));
             clickButton(w->TransferNumListButton());
         },
         handedOver(QStringLiteral("Eva arbeitet zuverlässig auch in Gruppen."))},
        {"Standardisierte Form: a double-click on a standard sentence",
         [&] {
             w->TabPanel1()->setCurrentIndex(4);
             doubleClickRow(w->StandardSentencesListBox(), 0);
         },
         handedOver(QStringLiteral("Eva arbeitet zuverlässig."))},
        {"conduct-grade window, by Ctrl+U",
         [&] {
             HeadRatingWindow* h = conductWindow();
             // The assertion only leaves this lambda; a missing window then shows up as a failed
             // comparison below.
             ASSERT_TRUE(h);
             Menu::instance().item("TransferMenuItem")->trigger();
         },
         QStringLiteral("Hört zu 2 Fragt nach 4 ")},
    };
    // The clipboard and paste script, and a program's own script, which
    // receives the text on its standard input.
    for (const bool direct : {false, true}) {
        // The creator and connection type choose the path: "MSWD" with a custom connection runs
        // the program's own script, "ttxt" with the generic one pastes.
        app->prefs()->SetTargetProcessCreator(direct ? "MSWD" : "ttxt");
        app->prefs()->SetConnectionType(direct ? "ConectCustom" : "ConnectGeneric");
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (direct ? ", direct" : ", pasted"));
            // The log and clipboard are emptied before each case, so what is checked comes from
            // that case alone.
            log.clear();
            fake->clipboard->text.clear();
            // Conduct-grade cases leave their window in front, so the main window is raised before
            // the next transfer.
            bringToFront(w);
            c.transfer();
            if (direct) {
                // The script's standard input is logged after " < ", so the rest of the line is
                // the handed-over text.
                const QString prefix = QStringLiteral("script setSelectionMSWD Writer < ");
                ASSERT_EQ(log.size(), 1) << log.join(" / ").toStdString();
                ASSERT_TRUE(log.first().startsWith(prefix)) << log.first().toStdString();
                EXPECT_EQ(log.first().mid(prefix.size()), c.expected);
            } else {
                // On the pasted path, only the paste script runs and the text itself travels
                // through the clipboard.
                EXPECT_EQ(log, QStringList{"script setSelectionWithPaste Writer"});
                EXPECT_EQ(fake->clipboard->text, c.expected);
            }
        }
    }
}

TEST_F(HandOverPathsTest, EveryDragCarriesTheSameForm)
{
    struct Case {
        const char* name;
        std::function<QPair<QString, QString>()> drag;
        QString expected;
    };
    const std::vector<Case> cases = {
        {"Satzliste: a sentence row",
         [&] { return rowDrag([&](QMimeData* d) { return w->SentenceListBox_DragRow(0, d); }); },
         handedOver(QStringLiteral("Eva arbeitet fleißig."))},
        {"Standardisierte Form: a standard sentence row",
         [&] { return rowDrag([&](QMimeData* d) { return w->StandardSentencesListBox_DragRow(0, d); }); },
         QStringLiteral("Eva arbeitet zuverlässig ")},
        {"Standardisierte Form: an appendix row",
         [&] { return rowDrag([&](QMimeData* d) { return w->StandardAppendicesListBox_DragRow(0, d); }); },
         handedOver(QStringLiteral("auch in Gruppen."))},
        {"Nummernliste: the button held",
         [&] {
             w->TabPanel1()->setCurrentIndex(2);
             w->NumListEditField()->setText(QStringLiteral("1-1, 1-2"));
             return heldDrag(w->TransferNumListButton());
         },
         handedOver(QStringLiteral("Eva arbeitet fleißig. Sie lernt gern."))},
        {"conduct-grade window: a category row",
         [&] {
             HeadRatingWindow* h = conductWindow();
             // An empty pair fails both comparisons below, which reports the missing window.
             if (!h)
                 return QPair<QString, QString>();
             // The drag comes from the category row, whose text covers both of its selected
             // criteria.
             return rowDrag([&](QMimeData* d) { return h->KatListBox_DragRow(1, d); });
         },
         QStringLiteral("Hört zu 2 Fragt nach 4 ")},
        {"conduct-grade window: the button held",
         [&] {
             HeadRatingWindow* h = conductWindow();
             return h ? heldDrag(h->TransferNumListButton) : QPair<QString, QString>();
         },
         QStringLiteral("Hört zu 2 Fragt nach 4 ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each drag yields its text and its UTF-8 data, and both must equal the expected form.
        const auto [text, utf8] = c.drag();
        EXPECT_EQ(text, c.expected);
        EXPECT_EQ(utf8, c.expected);
    }
}

}  // namespace
