// Report text of the criteria list, the transfer, the close question, and
// commands acting on the window in front.

#include <QComboBox>

#include "ConductWindowFixture.h"
#include "CustomListbox.h"
#include "ExtendedEditField.h"
#include "BevelButton.h"
#include "Menu.h"
#include "HandedOver.h"

namespace {

// Category name passed as the first argument of each `setRating` call below.
const QString AV = QStringLiteral("Arbeitsverhalten");
// Sub-category name under `AV`; its criteria "1", "2" and "3" are rows 2, 3 and 4 once row 1 is
// expanded.
const QString LB = QStringLiteral("Lernbereitschaft");

// Every test starts from one new pupil window named Anna, with sex index 1 and the first
// sub-category expanded.
class TransferTest : public ConductWindowTest {
protected:
    void SetUp() override
    {
        ConductWindowTest::SetUp();
        // `ASSERT_TRUE` ends `SetUp` here if no window came, so the tests never use a null `w`.
        w = newPupil();
        ASSERT_TRUE(w);
        w->PrenameEditField->setText("Anna");
        // Index 1 gives the "die" forms the expected sentences use; index 0 gives "der".
        w->SexPopupMenu->setCurrentIndex(1);
        w->KatListBox->setExpanded(1, true);  // rows 2, 3, 4: criteria 1, 2, 3
    }
    HeadRatingWindow* w = nullptr;
};

TEST_F(TransferTest, RowTexts)
{
    w->s->setRating(AV, LB, "1", 4);  // "+": the sentence of grade 2
    EXPECT_EQ(w->getTransferSentences(2), handedOver("Anna ist die Neugierigste (2)."));
    w->SexPopupMenu->setCurrentIndex(0);
    EXPECT_EQ(w->getTransferSentences(2), handedOver("Anna ist der Neugierigste (2)."));
    w->SexPopupMenu->setCurrentIndex(1);

    // Flag off, or unrated: nothing, and no sound.
    w->KatListBox->rowItem(2)->setCheckState(4, Qt::Unchecked);
    // Column 4 holds the row's flag; unchecked, even the rated row 2 gives an empty text.
    EXPECT_EQ(w->getTransferSentences(2), "");
    w->KatListBox->rowItem(2)->setCheckState(4, Qt::Checked);
    // Row 3 (criterion 2) has no rating yet, so it gives an empty text as well.
    EXPECT_EQ(w->getTransferSentences(3), "");
    // Neither empty result may beep; only a row without sentence groups beeps (see
    // `SelectionTextAndTheTransfer`).
    EXPECT_EQ(fake->sound->beeps, 0);

    // A sentence that leaves a "#" open swallows nothing after it.
    w->s->setRating(AV, LB, "2", 5);
    w->s->setRating(AV, LB, "3", 1);
    // Row 1, the sub-category, joins the sentences of its rated criteria, separated by two blanks.
    EXPECT_EQ(w->getTransferSentences(1), "Anna ist die Neugierigste (2).  Hört zu 5 ");
    // The category row: every criterion of the category, in group order.
    w->s->setRating(AV, "Sorgfalt", "4", 3);
    // Row 0 also takes the `Sorgfalt` criterion, after the `LB` sentences.
    EXPECT_EQ(w->getTransferSentences(0), "Anna ist die Neugierigste (2).  Hört zu 5 Arbeitet sauber 3 ");

    // The Du form: the Du sentences, formed as well.
    app->prefs()->SetUseDu(true);
    // `SetUseDu` stays on for the rest of this test only, since each test builds a fresh fixture.
    EXPECT_EQ(w->getTransferSentences(2), handedOver("Du bist neugierig, Anna (2)."));
}

TEST_F(TransferTest, SelectionTextAndTheTransfer)
{
    w->s->setRating(AV, LB, "1", 4);
    w->s->setRating(AV, LB, "3", 2);
    w->KatListBox->rowItem(2)->setSelected(true);
    w->KatListBox->rowItem(4)->setSelected(true);
    // With no row given, the selected rows 2 and 4 are joined; the text keeps its double blanks
    // here.
    EXPECT_EQ(w->getTransferSentences(), "Anna ist die Neugierigste (2).  Hört zu 4  ");

    // A row without sentence groups beeps twice and gives nothing.
    w->KatListBox->addRow(QStringList{"leer"});
    // The row just appended is the last one.
    const int empty = w->KatListBox->rowCount() - 1;
    EXPECT_EQ(w->getTransferSentences(empty), "");
    // The single call on the empty row accounts for both beeps.
    EXPECT_EQ(fake->sound->beeps, 2);

    // Ctrl+U: the selection's text goes to the target.
    app->prefs()->SetTargetProcessname("Writer");
    // The menu command acts on the window in front, so `w` is brought there first.
    bringToFront(w);
    Menu::instance().item("TransferMenuItem")->trigger();
    // Handed over with single blanks between the sentences.
    EXPECT_EQ(fake->clipboard->text, "Anna ist die Neugierigste (2). Hört zu 4 ");
}

TEST_F(TransferTest, TransferButtonClick)
{
    w->s->setRating(AV, LB, "3", 2);
    w->KatListBox->rowItem(4)->setSelected(true);
    app->prefs()->SetTargetProcessname("Writer");
    ui::BevelButton* button = w->TransferNumListButton;
    EXPECT_EQ(button->text(), "Übernehmen");
    // The click point (10, 10) lies inside this 170×26 rectangle.
    EXPECT_EQ(button->geometry(), QRect(20, 341, 170, 26));
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(fake->clipboard->text, "Hört zu 4 ");
}

TEST_F(TransferTest, NothingToHandOverIsToldAndNothingIsSent)
{
    // Clipboard and script logs both append to `transfers`, so any hand-over by either route shows
    // up.
    QStringList transfers;
    fake->clipboard->log = &transfers;
    fake->scripts->log = &transfers;
    app->prefs()->SetTargetProcessname("Writer");
    w->s->setRating(AV, LB, "1", 4);
    bringToFront(w);
    struct Case {
        const char* name;
        QList<int> selected;
        const char* told;
    };
    const Case cases[] = {
        {"nothing selected", {}, "wählen Sie zuerst"},
        {"an unrated criterion selected", {3}, "nicht bewertet"},
    };
    // By the button and by the menu command (Ctrl+U).
    const std::function<void()> ways[] = {
        [this] { QTest::mouseClick(w->TransferNumListButton, Qt::LeftButton, {}, QPoint(10, 10)); },
        [] { Menu::instance().item("TransferMenuItem")->trigger(); },
    };
    // Each case runs once per way, four runs in all.
    for (const Case& c : cases) {
        for (const auto& transfer : ways) {
            SCOPED_TRACE(c.name);
            // The previous run's selection is cleared so it cannot leak into this case.
            w->KatListBox->clearSelection();
            for (int row : c.selected)
                w->KatListBox->rowItem(row)->setSelected(true);
            QStringList shown;
            // Captures the text of the next message box into `shown`.
            recordNextMessage(shown);
            transfer();
            EXPECT_TRUE(shown.join(' ').contains(QString::fromUtf8(c.told))) << shown.join(" | ").toStdString();
            EXPECT_TRUE(transfers.isEmpty()) << transfers.join(", ").toStdString();
            // The queue of dialog answers must be empty after the run.
            EXPECT_TRUE(fake->dialogs->execAnswers.empty()) << "no message";
            // Cleared anyway so the next run starts with an empty queue.
            fake->dialogs->execAnswers.clear();
        }
    }
    // A rated criterion selected: its sentence goes.
    w->KatListBox->clearSelection();
    w->KatListBox->rowItem(2)->setSelected(true);
    Menu::instance().item("TransferMenuItem")->trigger();
    EXPECT_EQ(fake->clipboard->text, handedOver("Anna ist die Neugierigste (2)."));
    // Only the rated criterion produces a hand-over.
    EXPECT_FALSE(transfers.isEmpty());
}

TEST_F(TransferTest, EachSentenceGoesOnceInListOrderAndCriteriaWithoutDuSentenceAreNamed)
{
    app->prefs()->SetTargetProcessname("Writer");
    w->s->setRating(AV, LB, "1", 4);
    w->s->setRating(AV, LB, "3", 2);
    bringToFront(w);
    // Clears the clipboard text before triggering, so a text left from an earlier hand-over cannot
    // pass as this one's result.
    const auto handOver = [this](std::initializer_list<int> rows) {
        w->KatListBox->clearSelection();
        for (int row : rows)
            w->KatListBox->rowItem(row)->setSelected(true);
        fake->clipboard->text.clear();
        Menu::instance().item("TransferMenuItem")->trigger();
        return fake->clipboard->text;
    };
    // The category, its sub-category and one of its criteria (rows 0, 1, 4):
    // each sentence once, in the list's order; so also from the bottom up.
    for (const QString& text : {handOver({0, 1, 4}), handOver({4, 1})}) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(text.count("Neugierigste"), 1);
        EXPECT_EQ(text.count("Hört zu 4"), 1);
        EXPECT_LT(text.indexOf("Neugierigste"), text.indexOf("Hört zu 4"));
    }
    // No dialog may be logged for these hand-overs.
    EXPECT_EQ(fake->dialogs->log.size(), 0) << fake->dialogs->log.join(", ").toStdString();

    // The Du form, and "Hört zu" has no Du sentence: named, the others go.
    ASSERT_TRUE(app->sentenceDatabase()->execute("UPDATE Kopfnotensaetze SET DuSatz = '' WHERE Satzgruppennr = 3"));
    app->prefs()->SetUseDu(true);
    QStringList shown;
    recordNextMessage(shown);
    // With row 0 selected, the other sentence still goes, while the missing one is named in a
    // message.
    EXPECT_EQ(handOver({0}).trimmed(), "Du bist neugierig, Anna (2).");
    EXPECT_TRUE(shown.join(' ').contains("Zu „Hört zu“ gibt es keine Formulierung in der Du-Form"))
        << shown.join(" | ").toStdString();
    // Nothing else left: told, and nothing sent.
    shown.clear();
    recordNextMessage(shown);
    // With only the criterion that lacks a Du sentence selected, nothing is handed over.
    EXPECT_EQ(handOver({4}), "");
    EXPECT_TRUE(shown.join(' ').contains("„Hört zu“")) << shown.join(" | ").toStdString();
    EXPECT_TRUE(fake->dialogs->execAnswers.empty()) << "one message only";
}

TEST_F(TransferTest, TheWindowAndItsCloseQuestionNameThePupil)
{
    // With both names empty, the title is the bare program title.
    w->PrenameEditField->clear();
    EXPECT_EQ(w->windowTitle(), "Quillmark - Kopfnoten");
    struct Case {
        const char* first;
        const char* last;
        const char* title;
    };
    // Names of blanks only count as empty, as the last case shows.
    const Case cases[] = {{"Anna", "", "Anna - Quillmark - Kopfnoten"},
                          {"Anna", "Muster", "Anna Muster - Quillmark - Kopfnoten"},
                          {"", "Muster", "Muster - Quillmark - Kopfnoten"},
                          {" ", " ", "Quillmark - Kopfnoten"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        w->PrenameEditField->setText(QString::fromUtf8(c.first));
        w->NameEditField->setText(QString::fromUtf8(c.last));
        EXPECT_EQ(w->windowTitle(), c.title);
    }
    // Saved and opened again: the window is titled by its pupil, and asks by name.
    w->PrenameEditField->setText("Anna");
    w->NameEditField->setText("Muster");
    const QString path = home.file("Anna.qmkopfnoten");
    // Setting `f` gives `saveDocument` its path without a dialog answer being queued.
    w->f = path;
    ASSERT_TRUE(w->saveDocument());
    w->close();
    HeadRatingWindow* opened = openPupil(path);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->windowTitle(), "Anna Muster - Quillmark - Kopfnoten");
    // Changing the sex marks the reopened window as changed, so closing it asks.
    opened->SexPopupMenu->setCurrentIndex(0);
    // Queues "Abbrechen" as the answer, so this close is cancelled.
    answerWith("CancelButton");
    opened->close();
    ASSERT_EQ(shownTexts.size(), 1);
    EXPECT_TRUE(shownTexts[0].contains("Änderungen an „Anna Muster“ sichern?")) << shownTexts[0].toStdString();
    // Clearing `dirty` lets the second close go without a question.
    opened->dirty = false;
    opened->close();
}

TEST_F(TransferTest, ClosingThePupilWindow)
{
    struct Case {
        const char* name;
        bool changed;
        bool hasFile;
        const char* answer;          // button of the close question, or none
        const char* saveAnswer;      // file chosen in the save dialog ("" cancels)
        bool staysOpen;
        bool written;
    };
    const Case cases[] = {
        {"unchanged", false, false, nullptr, nullptr, false, false},
        {"Abbrechen", true, false, "CancelButton", nullptr, true, false},
        {"Nicht sichern", true, false, "AlternateButton", nullptr, false, false},
        {"Sichern, with a file", true, true, "ActionButton", nullptr, false, true},
        {"Sichern, file chosen", true, false, "ActionButton", "neu.qmkopfnoten", false, true},
        {"Sichern, dialog cancelled", true, false, "ActionButton", "", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadRatingWindow* pupil = newPupil();
        QPointer<HeadRatingWindow> alive(pupil);
        // A non-empty chosen file name is used as the path; every other case uses
        // "datei.qmkopfnoten".
        const QString path = home.file(c.saveAnswer && *c.saveAnswer ? c.saveAnswer : "datei.qmkopfnoten");
        // Removing the file first means its existence afterwards proves that this case wrote it.
        QFile::remove(path);
        if (c.hasFile)
            pupil->f = path;
        if (c.changed)
            pupil->NameEditField->setText("Muster");
        if (c.answer)
            answerWith(c.answer);
        if (c.saveAnswer)
            fake->dialogs->saveAnswers.push_back(*c.saveAnswer ? path : QString());
        shownTexts.clear();
        pupil->close();
        // Lets any pending close or deletion events run before the checks.
        QCoreApplication::processEvents();
        EXPECT_EQ(!alive.isNull() && alive->isVisible(), c.staysOpen);
        EXPECT_EQ(QFile::exists(path), c.written);
        EXPECT_EQ(shownTexts.size(), c.answer ? 1 : 0);
        if (c.answer) {
            EXPECT_TRUE(shownTexts[0].contains("Änderungen an „Muster“ sichern?")) << shownTexts[0].toStdString();
            EXPECT_TRUE(shownTexts[0].contains(
                "Das Dokument enthält ungesicherte Änderungen! Sollen diese vor dem Schließen gesichert werden?"));
        }
        // A window that stayed open must still be marked changed; it is then cleared and closed so
        // it does not leak into the next case.
        if (alive) {
            EXPECT_TRUE(alive->dirty);
            alive->dirty = false;
            alive->close();
        }
        fake->dialogs->execAnswers.clear();
        // Both answer queues are emptied so unused answers cannot reach the next case.
        fake->dialogs->saveAnswers.clear();
    }
}

TEST_F(TransferTest, QuitCancelledByAChangedPupilLosesNothing)
{
    w->NameEditField->setText("Muster");
    answerWith("CancelButton");
    // The cancelled close question must stop the whole quit.
    app->DoQuit();
    EXPECT_TRUE(quits.empty());
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->dirty);
    EXPECT_EQ(w->NameEditField->text(), "Muster");
    // The sentence database must still be open after the cancelled quit.
    EXPECT_TRUE(app->sentenceDatabase() && app->sentenceDatabase()->isOpen());
}

TEST_F(TransferTest, SaveActsOnTheWindowInFront)
{
    HeadRatingWindow* second = newPupil();
    second->NameEditField->setText("Zweite");
    // Queued answer for the save dialog that Ctrl+S opens for the unsaved `second`.
    fake->dialogs->saveAnswers.push_back(home.file("zweite.qmkopfnoten"));
    bringToFront(second);
    // The key goes to `second`, which is in front; `w` must stay unsaved and changed.
    QTest::keyClick(second, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(second->f, home.file("zweite.qmkopfnoten"));
    EXPECT_TRUE(w->f.isEmpty());
    EXPECT_TRUE(w->dirty);
    EXPECT_FALSE(second->dirty);
}

}  // namespace
