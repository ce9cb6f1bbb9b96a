// Where edited rows of the sentence list are written: under the grade whose
// fill put them there, and only while the database still holds what that
// fill read (two programs or two teachers on one shared database).
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QAbstractButton>
#include <QTest>
#include <functional>
#include <memory>

#include "SentenceWindowFixture.h"

namespace {

class EditModeWrite : public SentenceWindowFixture {
protected:
    void SetUp() override
    {
        SentenceWindowFixture::SetUp();
        app->prefs()->SetUseDu(false);
        // The first category line, "Fleiß : Alle", is found by the hidden
        // chooser in the record of "Betragen" (first in the table), while
        // the browser's first super category is "Arbeitsverhalten", whose
        // grade 1 has no sentence yet.
        ASSERT_NO_FATAL_FAILURE(openDatabase([](SentenceDbFixture& fx) {
            fx.saetze("Betragen", "Fleiß", "Alle", 1, 1, 4, 5, {"B-Satz."})
                .saetze("Arbeitsverhalten", "Fleiß", "Alle", 1, 1, 4, 1, {})
                .saetze("Arbeitsverhalten", "Fleiß", "Alle", 2, 1, 4, 2, {"Eins.", "Zwei."});
        }));
        app->prefs()->SetLastClass(9);  // nothing serves it: the window opens with an empty list
        openWindow();
    }
    // The class level chosen in its pop-up, or loaded again as the
    // preferences dialog reloads it.
    void load(int level)
    {
        if (w->ClassesPopupMenu()->selectedRow() != level - 1)
            w->ClassesPopupMenu()->setSelectedRow(level - 1);
        else
            w->getContent(level);
        QCoreApplication::processEvents();
        ASSERT_EQ(w->getClass(), QString::number(level));
    }
    void selectGrade(const QString& grade)
    {
        ui::ListBox* grades = w->SubCatSectionListBox();
        for (int row = 0; row < grades->rowCount(); ++row)
            if (grades->cellText(row, 0) == grade)
                grades->setSelectedRow(row);
        ASSERT_EQ(w->getCurrSection(), grade);
    }
    // The stored Sentences of record `nr`, lines joined by "|", read as
    // another program reads them.
    QString stored(qint64 nr)
    {
        SentenceDatabase other;
        EXPECT_TRUE(other.openWithKeyOrPlain(dbPath));
        return other.getSentences2CatNumber(nr, "3", false).replace('\n', '|');
    }
    // Answers the next message box with its first button, keeping its texts.
    void recordMessage()
    {
        fake->dialogs->execAnswers.push_back([this](QDialog& dialog) {
            auto* box = qobject_cast<QMessageBox*>(&dialog);
            if (box)
                shown << box->text() + " | " + box->informativeText();
            return int(QDialog::Accepted);
        });
    }

    // Another program (or a colleague on the shared file) changes row 2 of
    // grade 2, which this window shows.
    void changeElsewhere()
    {
        SentenceDatabase other;
        ASSERT_TRUE(other.openWithKeyOrPlain(dbPath));
        ASSERT_EQ(other.putSentencesIfUnchanged({"Arbeitsverhalten", "Fleiß", "Alle", "2", {}, 3, false},
                                                "Eins.\nZwei.", "Eins.\rZwei, anders.")
                      .status,
                  SentenceDatabase::WriteOutcome::Written);
    }
    void clickRow(int row)
    {
        ui::ListBox* list = w->SentenceListBox();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->rowItem(row)).center());
        QCoreApplication::processEvents();
    }

    QStringList shown;
};

TEST_F(EditModeWrite, RowsLeftByTheHiddenChooserAreNeverWrittenUnderTheBrowsersGrade)
{
    // Loaded twice (a preferences reload): the second time the chooser fills
    // the list while the browser still shows the grade of the first load.
    load(3);
    load(3);
    ASSERT_EQ(w->getCurrSuperCategory(), "Arbeitsverhalten");
    ASSERT_EQ(w->getCurrSection(), "1");
    ASSERT_EQ(rows().value(0), "B-Satz.");  // the browser's grade has none: the chooser's rows stay

    w->ActionsButton_Action("Liste änderbar");
    // The grade shown has no sentence: it is edited in empty rows of its own.
    ASSERT_TRUE(w->IsSentenceListEditable());
    EXPECT_EQ(rows(), QStringList(5, QString()));
    edit(0, "A-Satz.");
    EXPECT_EQ(stored(1), "A-Satz.");
    EXPECT_EQ(stored(5), "B-Satz.");
    EXPECT_TRUE(fake->dialogs->log.isEmpty());
}

TEST_F(EditModeWrite, AListFilledByNoGradeSaysWhyItCannotBeEdited)
{
    ASSERT_EQ(w->SentenceListBox()->rowCount(), 0);
    recordMessage();
    w->ActionsButton_Action("Liste änderbar");
    EXPECT_FALSE(w->IsSentenceListEditable());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.at(0).startsWith("Liste nicht änderbar | Die Satzliste zeigt keine Formulierungen einer Note."))
        << shown.at(0).toStdString();

    recordMessage();
    EXPECT_FALSE(w->SaveSentences());
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown.at(1).startsWith("Formulierungen nicht gesichert | Die Satzliste zeigt keine"))
        << shown.at(1).toStdString();
}

TEST_F(EditModeWrite, AnEditOfAnotherProgramMeanwhileIsKeptAndSoIsTheTeachersText)
{
    load(3);
    selectGrade("2");
    ASSERT_EQ(rows(), QStringList({"Eins.", "Zwei.", "", "", "", "", ""}));
    w->ActionsButton_Action("Liste änderbar");

    ASSERT_NO_FATAL_FAILURE(changeElsewhere());

    // This window's edit of row 1 is not written over it.
    recordMessage();
    edit(0, "Eins, neu.");
    EXPECT_EQ(stored(2), "Eins.|Zwei, anders.");
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.at(0).startsWith("Formulierungen inzwischen geändert! | Die Formulierungen dieser Note "
                                       "wurden inzwischen an anderer Stelle geändert"))
        << shown.at(0).toStdString();
    EXPECT_TRUE(shown.at(0).contains("Sammelbox"));
    // The list shows what is stored; the typed text waits in the collect box.
    EXPECT_EQ(rows(), QStringList({"Eins.", "Zwei, anders.", "", "", "", "", ""}));
    // (The click that opened row 1 put its sentence there first.)
    EXPECT_EQ(w->SentenceFromListField()->text(), "Eins.\nEins, neu.");
    EXPECT_TRUE(w->IsSentenceListEditable());

    // Typed again over the list as stored now, it is written.
    edit(0, "Eins, neu.");
    EXPECT_EQ(stored(2), "Eins, neu.|Zwei, anders.");
    EXPECT_EQ(shown.size(), 1);
    edit(2, "Drei.");  // and the next edit builds on it
    EXPECT_EQ(stored(2), "Eins, neu.|Zwei, anders.|Drei.");
}

// The teacher's rescued text waits in the collect box through the clicks
// needed to enter it again, until it is handed over or the box is emptied;
// from then on a click forms its row into the box again.
TEST_F(EditModeWrite, TheRescuedTextWaitsInTheCollectBoxUntilUsedOrEmptied)
{
    const struct {
        const char* name;
        std::function<void()> use;
    } ends[] = {
        {"handed over", [this] { QTest::keyClick(w, Qt::Key_U, Qt::ControlModifier); }},
        {"trash can", [this] { QTest::mouseClick(w->TrashcanButton(), Qt::LeftButton); }},
        {"typed empty",
         [this] {
             ui::TextArea* box = w->SentenceFromListField();
             box->setFocus();
             box->selectAll();
             QTest::keyClick(box, Qt::Key_Backspace);
         }},
    };
    load(3);
    selectGrade("2");
    for (const auto& end : ends) {
        SCOPED_TRACE(end.name);
        w->ActionsButton_Action("Liste nicht änderbar");
        w->SentenceFromListField()->setText(QString());
        {
            SentenceDatabase other;
            ASSERT_TRUE(other.openWithKeyOrPlain(dbPath));
            other.putSentences2Category("Arbeitsverhalten", "Fleiß", "Alle", "2", 3, false, "Eins.\rZwei.");
        }
        selectGrade("1");
        selectGrade("2");
        ASSERT_EQ(rows().value(1), "Zwei.");
        w->ActionsButton_Action("Liste änderbar");
        ASSERT_NO_FATAL_FAILURE(changeElsewhere());
        recordMessage();
        edit(0, "Eins, neu.");
        ASSERT_EQ(shown.size(), 1);
        shown.clear();
        const QString rescued = w->SentenceFromListField()->text();
        ASSERT_TRUE(rescued.endsWith("Eins, neu.")) << rescued.toStdString();

        // The clicks on the rows on the way to enter it again keep it, and
        // the first of them tells why, once.
        recordMessage();
        clickRow(1);
        EXPECT_EQ(w->SentenceFromListField()->text(), rescued);
        clickRow(0);
        EXPECT_EQ(w->SentenceFromListField()->text(), rescued);
        ASSERT_EQ(shown.size(), 1) << fake->dialogs->log.join(" / ").toStdString();
        EXPECT_EQ(shown.at(0),
                  "Ihr nicht gesicherter Text steht in der Sammelbox. | Ein Klick auf eine Formulierung ersetzt "
                  "diesen Text nicht, damit er nicht verloren geht. Tragen Sie ihn dort, wo er hingehört, noch "
                  "einmal ein (mit „Liste änderbar“) oder kopieren Sie ihn, und leeren Sie danach die Sammelbox "
                  "mit dem Papierkorb („Sammelbox löschen“). Bis dahin fügen Strg+Klick und „Text sammeln“ eine "
                  "Formulierung hinten an.");
        shown.clear();
        fake->dialogs->execAnswers.clear();

        end.use();
        QCoreApplication::processEvents();
        clickRow(1);
        EXPECT_EQ(w->SentenceFromListField()->text(), "Zwei, anders.");
        EXPECT_TRUE(shown.isEmpty());
    }
}

// Another program holds the database file locked (a write transaction, as
// the sqlcipher shell holds it): a row edited meanwhile is refused, keeps the
// teacher's text, and is written by the next Return once the lock has ended.
class EditModeUnderALock : public EditModeWrite {
protected:
    void SetUp() override
    {
        EditModeWrite::SetUp();
        ASSERT_NO_FATAL_FAILURE(load(3));
        ASSERT_NO_FATAL_FAILURE(selectGrade("2"));
        w->ActionsButton_Action("Liste änderbar");
        ASSERT_TRUE(w->IsSentenceListEditable());
    }
    void lock()
    {
        locker = std::make_unique<SentenceDatabase>();
        ASSERT_TRUE(locker->openWithKeyOrPlain(dbPath));
        ASSERT_TRUE(locker->beginTransaction(true));
    }
    void unlock()
    {
        ASSERT_TRUE(locker->rollback());
        locker.reset();
    }
    // An edit of row 0 refused under the lock; the lock stays.
    void refusedEdit()
    {
        ASSERT_NO_FATAL_FAILURE(lock());
        recordMessage();  // the refusal is told
        edit(0, "Eins, neu.");
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown.at(0).startsWith("FEHLER")) << shown.at(0).toStdString();
        EXPECT_EQ(rows().value(0), "Eins, neu.");
        EXPECT_EQ(stored(2), "Eins.|Zwei.");
        shown.clear();
    }
    // Answers the next message box with `button`, keeping its texts.
    void answer(const char* button)
    {
        fake->dialogs->execAnswers.push_back([this, button](QDialog& dialog) {
            if (auto* box = qobject_cast<QMessageBox*>(&dialog))
                shown << box->text() + " | " + box->informativeText();
            dialog.findChild<QAbstractButton*>(button)->click();
            return int(QDialog::Accepted);
        });
    }
    std::unique_ptr<SentenceDatabase> locker;
};

TEST_F(EditModeUnderALock, TheRefusedRowKeepsItsTextAndTheNextReturnStoresIt)
{
    ASSERT_NO_FATAL_FAILURE(refusedEdit());
    const qsizetype told = fake->dialogs->log.size();
    ASSERT_NO_FATAL_FAILURE(unlock());
    edit(0, QString(), false);  // Return on the row as it stands
    EXPECT_EQ(stored(2), "Eins, neu.|Zwei.");
    EXPECT_TRUE(shown.isEmpty());
    // Stored: a Return without a change writes nothing more, and leaving
    // asks nothing.
    edit(0, QString(), false);
    w->ActionsButton_Action("Liste nicht änderbar");
    EXPECT_EQ(fake->dialogs->log.size(), told) << fake->dialogs->log.join(" / ").toStdString();
}

// The refusal took the keyboard from the row's editor: once it is closed,
// the keyboard is on the edited row again, and after the lock has ended F2
// and Return store the row without a click.
TEST_F(EditModeUnderALock, AfterTheRefusalTheKeyboardIsOnTheEditedRow)
{
    ui::ListBox* list = w->SentenceListBox();
    fake->dialogs->takesFocus = true;
    ASSERT_NO_FATAL_FAILURE(refusedEdit());
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), list);
    EXPECT_EQ(list->currentItem(), list->rowItem(0));

    ASSERT_NO_FATAL_FAILURE(unlock());
    ASSERT_TRUE(QApplication::focusWidget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(editor) << "F2 opened no editor";
    EXPECT_EQ(editor->text(), "Eins, neu.");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(stored(2), "Eins, neu.|Zwei.");
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), list);
}

TEST_F(EditModeUnderALock, LeavingWithARowNotStoredAsksFirst)
{
    const struct {
        const char* name;
        std::function<void()> leave;
        bool lockEnded;
        const char* button;
        QString storedAfter;    // record 2, lines joined by "|"
        QString collectBoxAfter;
    } cases[] = {
        {"another grade, stored", [this] { selectGrade("1"); }, true, "ActionButton", "Eins, neu.|Zwei.", ""},
        {"edit mode ended, discarded", [this] { w->ActionsButton_Action("Liste nicht änderbar"); }, true,
         "AlternateButton", "Eins.|Zwei.", ""},
        {"another tab, still locked", [this] { w->TabPanel1()->setCurrentIndex(1); }, false, "ActionButton",
         "Eins.|Zwei.", "Eins, neu."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        w->TabPanel1()->setCurrentIndex(0);
        selectGrade("1");
        selectGrade("2");
        w->ActionsButton_Action("Liste änderbar");
        ASSERT_EQ(rows().value(0), "Eins.");
        ASSERT_NO_FATAL_FAILURE(refusedEdit());
        w->SentenceFromListField()->setText(QString());
        if (c.lockEnded) {
            ASSERT_NO_FATAL_FAILURE(unlock());
        }
        answer(c.button);
        if (!c.lockEnded)
            recordMessage();  // the second refusal
        c.leave();
        if (!c.lockEnded) {
            ASSERT_NO_FATAL_FAILURE(unlock());
        }
        ASSERT_GE(shown.size(), 1);
        EXPECT_TRUE(shown.at(0).startsWith("Geänderte Formulierungen nicht gesichert! | ")) << shown.at(0).toStdString();
        shown.clear();
        EXPECT_FALSE(w->IsSentenceListEditable());
        EXPECT_EQ(stored(2), c.storedAfter);
        EXPECT_EQ(w->SentenceFromListField()->text(), c.collectBoxAfter);
        // The list never shows a text the database does not hold.
        if (w->getCurrSection() == "2") {
            EXPECT_EQ(rows().value(0), c.storedAfter.section('|', 0, 0));
        }
        // Put back for the next case.
        SentenceDatabase other;
        ASSERT_TRUE(other.openWithKeyOrPlain(dbPath));
        other.putSentences2Category("Arbeitsverhalten", "Fleiß", "Alle", "2", 3, false, "Eins.\rZwei.");
    }
}

}  // namespace

namespace {

// Ctrl+A is the menu's "Alles auswählen", which comes before the keys of
// every text control: in the editor of a row it selects the row's text, so
// that what is typed next replaces it.
TEST_F(EditModeWrite, CtrlAInARowsEditorSelectsItsWholeText)
{
    ASSERT_NO_FATAL_FAILURE(load(3));
    ASSERT_NO_FATAL_FAILURE(selectGrade("2"));
    w->ActionsButton_Action("Liste änderbar");
    ui::ListBox* list = w->SentenceListBox();
    list->setSelectedRow(0);
    list->editCell(0, 0);
    const QList<QLineEdit*> editors = list->viewport()->findChildren<QLineEdit*>();
    ASSERT_FALSE(editors.isEmpty());
    QLineEdit* editor = editors.last();
    editor->setFocus();
    editor->setCursorPosition(2);
    QCoreApplication::processEvents();
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(editor->selectedText(), "Eins.");
    QTest::keyClicks(editor, "Neu.");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(stored(2), "Neu.|Zwei.");
}

}  // namespace
