// Where edited rows of the sentence list are written: under the grade whose
// fill put them there, and only while the database still holds what that
// fill read (two programs or two teachers on one shared database).
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QAbstractButton>
#include <QTest>
#include <functional>
#include <sys/stat.h>
#include <memory>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "AppWindows.h"
#include "FileTypes.h"
#include "HeadRatingWindow.h"
#include "KeptSentenceRows.h"
#include "PrefsDialog.h"
#include "SessionEnd.h"
#include "SentenceWindowFixture.h"
#include "UiKit.h"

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

// Return on the refused row, its editor closed (the keyboard is on the row
// again after the refusal), stores it as Return in its editor does; still
// locked, it is refused and told again and keeps the typed text.
TEST_F(EditModeUnderALock, ReturnOnTheRefusedRowWithItsEditorClosedStoresIt)
{
    const struct {
        const char* name;
        bool lockEnded;
        QString storedAfter;
    } cases[] = {
        {"still locked", false, "Eins.|Zwei."},
        {"lock ended", true, "Eins, neu.|Zwei."},
    };
    ASSERT_NO_FATAL_FAILURE(refusedEdit());
    ui::ListBox* list = w->SentenceListBox();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.lockEnded) {
            ASSERT_NO_FATAL_FAILURE(unlock());
        } else {
            recordMessage();  // the refusal
        }
        list->setSelectedRow(0);
        list->setFocus();
        ASSERT_FALSE(list->openEditor());
        QTest::keyClick(list, Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(stored(2), c.storedAfter);
        EXPECT_EQ(rows().value(0), "Eins, neu.");
        EXPECT_EQ(shown.size(), c.lockEnded ? 0 : 1) << shown.join(" / ").toStdString();
        if (!c.lockEnded) {
            EXPECT_TRUE(shown.value(0).startsWith("FEHLER")) << shown.value(0).toStdString();
        }
        shown.clear();
    }
    // Stored: leaving asks nothing.
    const qsizetype told = fake->dialogs->log.size();
    w->ActionsButton_Action("Liste nicht änderbar");
    EXPECT_EQ(fake->dialogs->log.size(), told) << fake->dialogs->log.join(" / ").toStdString();
}

// The window taken down (at the program's end) while a row's editor holds
// typed text: Qt moves the focus as it closes the window, after the window's
// own members are gone, and the editor's text must not reach its handlers.
TEST_F(EditModeUnderALock, AWindowTakenDownWithARowsEditorOpenHandsItNothing)
{
    ASSERT_NO_FATAL_FAILURE(refusedEdit());
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    ui::ListBox* list = w->SentenceListBox();
    list->setSelectedRow(0);
    list->editCell(0, 0);
    const QList<QLineEdit*> editors = list->viewport()->findChildren<QLineEdit*>();
    ASSERT_FALSE(editors.isEmpty());
    editors.last()->setFocus();
    QTest::keyClicks(editors.last(), " Mehr.");
    ASSERT_EQ(QApplication::focusWidget(), editors.last());
    const QStringList asked = fake->dialogs->log;
    ui::deleteParentlessWindows();
    EXPECT_FALSE(SentenceWindow::exists());
    EXPECT_EQ(fake->dialogs->log, asked) << "no handler of the window ran as it went";
    EXPECT_EQ(stored(2), "Eins.|Zwei.") << "nothing written unseen";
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

// Quitting (Strg+Q, "Beenden", or the last window closed) with a row the
// locked database refused asks as leaving the grade does, with "Abbrechen"
// to stay: "Sichern" stores the rows, and when they still cannot be stored
// the program does not end.
class QuitUnderALock : public EditModeUnderALock {
protected:
    // Strg+Q, from wherever the keyboard is.
    void ctrlQ()
    {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : static_cast<QWidget*>(w);
        QTest::keyClick(target, Qt::Key_Q, Qt::ControlModifier);
        QCoreApplication::processEvents();
    }
    // The quit's question, once.
    void expectAskedOnce()
    {
        const QStringList asked = shown.filter("Geänderte Formulierungen nicht gesichert! | ");
        ASSERT_EQ(asked.size(), 1) << shown.join(" / ").toStdString();
        EXPECT_TRUE(asked.first().startsWith("Geänderte Formulierungen nicht gesichert! | "));
        EXPECT_TRUE(asked.first().endsWith("Gelingt das nicht, wird das Programm nicht beendet, und Ihr geänderter "
                                           "Text bleibt in der Liste."))
            << asked.first().toStdString();
    }
};

TEST_F(QuitUnderALock, CtrlQWithTheRowsEditorClosedAsksAndSichernStores)
{
    ASSERT_NO_FATAL_FAILURE(refusedEdit());
    ASSERT_NO_FATAL_FAILURE(unlock());
    answer("ActionButton");
    ctrlQ();
    ASSERT_NO_FATAL_FAILURE(expectAskedOnce());
    EXPECT_EQ(stored(2), "Eins, neu.|Zwei.");
    EXPECT_EQ(quits, std::vector<int>({0}));
}

// The editor still open holds more typing while the lock lasts: it is
// finished as Return finishes it (refused and told), then the question
// asks; the lock has ended by the time the teacher answers.
TEST_F(QuitUnderALock, CtrlQWithTheRowsEditorOpenAsksAndSichernStoresWhatItHeld)
{
    ASSERT_NO_FATAL_FAILURE(refusedEdit());
    ui::ListBox* list = w->SentenceListBox();
    list->setSelectedRow(0);
    list->editCell(0, 0);
    auto* editor = list->viewport()->findChildren<QLineEdit*>().last();
    editor->setFocus();
    editor->end(false);
    QTest::keyClicks(editor, " Mehr.");
    recordMessage();  // the refusal of the open edit
    fake->dialogs->execAnswers.push_back([this](QDialog& dialog) {
        if (auto* box = qobject_cast<QMessageBox*>(&dialog))
            shown << box->text() + " | " + box->informativeText();
        unlock();
        dialog.findChild<QAbstractButton*>("ActionButton")->click();
        return int(QDialog::Accepted);
    });
    QTest::keyClick(editor, Qt::Key_Q, Qt::ControlModifier);
    QCoreApplication::processEvents();
    ASSERT_EQ(shown.size(), 2) << fake->dialogs->log.join(" / ").toStdString();
    EXPECT_TRUE(shown.at(0).startsWith("FEHLER")) << shown.at(0).toStdString();
    ASSERT_NO_FATAL_FAILURE(expectAskedOnce());
    EXPECT_EQ(stored(2), "Eins, neu. Mehr.|Zwei.");
    EXPECT_EQ(quits, std::vector<int>({0}));
}

TEST_F(QuitUnderALock, StillRefusedOrCancelledTheProgramStaysWithTheRowAsTyped)
{
    const struct {
        const char* name;
        const char* button;
        bool secondRefusal;
    } cases[] = {
        {"Sichern, still locked", "ActionButton", true},
        {"Abbrechen", "CancelButton", false},
    };
    ASSERT_NO_FATAL_FAILURE(refusedEdit());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fake->dialogs->log.clear();
        shown.clear();
        answer(c.button);
        if (c.secondRefusal)
            recordMessage();
        ctrlQ();
        ASSERT_NO_FATAL_FAILURE(expectAskedOnce());
        EXPECT_EQ(shown.size(), c.secondRefusal ? 2 : 1);
        EXPECT_TRUE(quits.empty());
        EXPECT_FALSE(app->isQuitting());
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(w->IsSentenceListEditable());
        EXPECT_EQ(rows().value(0), "Eins, neu.");
        EXPECT_EQ(stored(2), "Eins.|Zwei.");
    }
}

// The main window closed first (it hides), then "Beenden" or the last
// window closed: it is asked all the same, and shown for the question.
TEST_F(QuitUnderALock, TheClosedMainWindowIsAskedAndShownAgain)
{
    ASSERT_NO_FATAL_FAILURE(refusedEdit());
    w->close();
    ASSERT_FALSE(w->isVisible());
    answer("CancelButton");
    app->DoQuit();
    ASSERT_NO_FATAL_FAILURE(expectAskedOnce());
    EXPECT_TRUE(quits.empty());
    EXPECT_TRUE(w->isVisible());

    answer("AlternateButton");  // "Verwerfen"
    app->DoQuit();
    EXPECT_EQ(quits, std::vector<int>({0}));
    EXPECT_EQ(stored(2), "Eins.|Zwei.");
}

// Where the program must end without asking (SIGTERM, SIGHUP, a logout
// that allows no question) the refused rows are kept in a private file of
// the recovery folder, and the next start offers them; the database is
// written only when the teacher says so.
class KeptRows : public QuitUnderALock {
protected:
    QString folder() const { return home.file("Wiederherstellung"); }
    static int mode(const QString& path)
    {
        struct stat st = {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    }
    QStringList keptFiles() const
    {
        return QDir(folder()).entryList({"formulierungen-*.qmformulierungen"}, QDir::Files);
    }
};

TEST_F(KeptRows, AtTheEndOfTheSessionTheRefusedRowIsKeptPrivatelyAndNotStored)
{
    app->setRecoveryFolder(folder());
    const struct {
        const char* name;
        bool editorOpen;
        QString kept;  // row 0 as kept
    } cases[] = {
        {"editor closed", false, "Eins, neu."},
        {"editor open, more typed", true, "Eins, neu. Mehr."},
    };
    ASSERT_NO_FATAL_FAILURE(refusedEdit());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder()).removeRecursively();
        if (c.editorOpen) {
            ui::ListBox* list = w->SentenceListBox();
            list->setSelectedRow(0);
            list->editCell(0, 0);
            auto* editor = list->viewport()->findChildren<QLineEdit*>().last();
            editor->setFocus();
            editor->end(false);
            QTest::keyClicks(editor, " Mehr.");
        }
        app->saveAtSessionEnd();
        EXPECT_TRUE(shown.isEmpty()) << shown.join(" / ").toStdString();
        const QStringList files = keptFiles();
        ASSERT_EQ(files.size(), 1) << QDir(folder()).entryList().join(", ").toStdString();
        const QString file = QDir(folder()).filePath(files.first());
        EXPECT_EQ(mode(folder()), 0700);
        EXPECT_EQ(mode(file), 0600);
        QFile read(file);
        ASSERT_TRUE(read.open(QIODevice::ReadOnly));
        EXPECT_TRUE(read.readAll().contains(c.kept.toUtf8()));
        EXPECT_EQ(stored(2), "Eins.|Zwei.");
    }
}

// While the teacher works, a refused row is kept a moment after the
// refusal (so that a crash or the X server ending loses nothing), held
// against other programs sharing the home; the file goes once the row is
// stored or discarded.
TEST_F(KeptRows, WhileWorkingTheRefusedRowIsKeptAMomentAfterUntilStoredOrDiscarded)
{
    app->setRecoveryFolder(folder());
    const struct {
        const char* name;
        std::function<void()> end;
        QString storedAfter;
    } cases[] = {
        {"stored by Return",
         [this] {
             unlock();
             edit(0, QString(), false);
         },
         "Eins, neu.|Zwei."},
        {"discarded on leaving",
         [this] {
             unlock();
             answer("AlternateButton");
             w->ActionsButton_Action("Liste nicht änderbar");
         },
         "Eins.|Zwei."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        w->ActionsButton_Action("Liste änderbar");
        ASSERT_EQ(rows().value(0), "Eins.");
        ASSERT_NO_FATAL_FAILURE(refusedEdit());
        ASSERT_TRUE(QTest::qWaitFor([this] { return keptFiles().size() == 1; }, 5000))
            << "the refused row was not kept while working";
        const QString file = QDir(folder()).filePath(keptFiles().first());
        EXPECT_EQ(mode(file), 0600);
        QFile read(file);
        ASSERT_TRUE(read.open(QIODevice::ReadOnly));
        EXPECT_TRUE(read.readAll().contains("Eins, neu."));
        EXPECT_TRUE(keptrows::claim(folder()).isEmpty()) << "offered by another program while kept here";
        EXPECT_EQ(stored(2), "Eins.|Zwei.");

        c.end();
        QCoreApplication::processEvents();
        EXPECT_EQ(stored(2), c.storedAfter);
        EXPECT_TRUE(keptFiles().isEmpty()) << keptFiles().join(", ").toStdString();
        // Put back for the next case.
        SentenceDatabase other;
        ASSERT_TRUE(other.openWithKeyOrPlain(dbPath));
        other.putSentences2Category("Arbeitsverhalten", "Fleiß", "Alle", "2", 3, false, "Eins.\rZwei.");
        selectGrade("1");
        selectGrade("2");
    }
}

// Two programs sharing a home kept their rows at the same time: neither
// replaced the other's, and a program offering one holds it, so another
// started meanwhile leaves it alone.
TEST_F(KeptRows, KeptFilesOfTwoProgramsNeverReplaceEachOther)
{
    keptrows::Rows rows;
    rows.place = {"Arbeitsverhalten", "Fleiß", "Alle", "2", {}, 3, false};
    rows.read = "Eins.\nZwei.";
    rows.text = "Eins, A.\rZwei.";
    const QString a = keptrows::keep(folder(), rows);
    rows.text = "Eins, B.\rZwei.";
    const QString b = keptrows::keep(folder(), rows);
    ASSERT_FALSE(a.isEmpty());
    ASSERT_FALSE(b.isEmpty());
    EXPECT_NE(a, b);
    auto first = keptrows::claim(folder());
    ASSERT_EQ(first.size(), 2);
    EXPECT_EQ(first.at(0)->rows.text + first.at(1)->rows.text, "Eins, A.\rZwei.Eins, B.\rZwei.");
    EXPECT_TRUE(keptrows::claim(folder()).isEmpty()) << "a file offered elsewhere was offered again";
    first.clear();
    EXPECT_EQ(keptrows::claim(folder()).size(), 2);
}

TEST_F(KeptRows, TheNextStartOffersTheKeptRowsAndSichernStoresThem)
{
    ASSERT_TRUE(appwindows::registry().mainWindowOfferKeptRows);
    keptrows::Rows rows;
    rows.place = {"Arbeitsverhalten", "Fleiß", "Alle", "2", {}, 3, false};
    rows.read = "Eins.\nZwei.";
    rows.text = "Eins, neu.\rZwei.";
    rows.database = dbPath;
    const struct {
        const char* name;
        const char* button;
        QString storedAfter;
        bool keptAfter;
    } cases[] = {
        {"Später", "CancelButton", "Eins.|Zwei.", true},
        {"Verwerfen", "AlternateButton", "Eins.|Zwei.", false},
        {"Sichern", "ActionButton", "Eins, neu.|Zwei.", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder()).removeRecursively();
        ASSERT_FALSE(keptrows::keep(folder(), rows).isEmpty());
        shown.clear();
        answer(c.button);
        appwindows::registry().mainWindowOfferKeptRows(folder());
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown.at(0).startsWith("Nicht gesicherte Formulierungen | ")) << shown.at(0).toStdString();
        EXPECT_TRUE(shown.at(0).contains("Arbeitsverhalten / Fleiß / Alle, Note 2, Klasse 3:\n• Eins, neu.\n"))
            << shown.at(0).toStdString();
        EXPECT_EQ(stored(2), c.storedAfter);
        EXPECT_EQ(keptFiles().size(), c.keptAfter ? 1 : 0);
    }
}

// A kept file that cannot be read is named at every start until the teacher
// sets it aside: it stays in its folder under the name the message gives,
// and no start names it again. "Später" leaves it for the next start.
TEST_F(KeptRows, AFileThatCannotBeReadCanBeSetAsideAndIsNotNamedAgain)
{
    const QString damaged = QDir(folder()).filePath("formulierungen-1700000000000-1-0000abcd.qmformulierungen");
    const auto bytesOf = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
    };
    // The dialogs of one start: each message's texts, its button pressed.
    QStringList told;
    const auto press = [&](const char* button) {
        fake->dialogs->execAnswers.push_back([&told, button](QDialog& d) {
            if (auto* box = qobject_cast<QMessageBox*>(&d))
                told << box->text() + " | " + box->informativeText();
            else if (auto* text = d.findChild<QLabel*>("SubText"))
                told << d.findChild<QLabel*>("HeaderText")->text() + " | " + text->text();
            if (auto* b = d.findChild<QAbstractButton*>(button))
                b->click();
            return int(QDialog::Accepted);
        });
    };
    const struct {
        const char* name;
        const char* button;
        bool aside;
    } cases[] = {
        {"Später", "ActionButton", false},
        {"Beiseitelegen", "AlternateButton", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder()));
        {
            QFile file(damaged);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("{kaputt");
        }
        told.clear();
        press(c.button);
        press("OKButton");
        appwindows::registry().mainWindowOfferKeptRows(folder());
        ASSERT_EQ(told.size(), c.aside ? 2 : 1) << told.join(" / ").toStdString();
        EXPECT_TRUE(told.at(0).startsWith("Nicht gesicherte Formulierungen | Diese aufbewahrten Formulierungen "
                                          "konnten nicht gelesen werden:\n\n" + damaged + "\n\n"))
            << told.at(0).toStdString();
        EXPECT_TRUE(told.at(0).contains(QStringLiteral("„Beiseitelegen“")));
        if (c.aside) {
            EXPECT_EQ(told.at(1), "Beiseitegelegt | Die Dateien liegen jetzt hier:\n\n" + damaged + ".beiseite");
            EXPECT_FALSE(QFile::exists(damaged));
            EXPECT_EQ(bytesOf(damaged + ".beiseite"), "{kaputt") << "nothing is lost";
        } else {
            EXPECT_EQ(bytesOf(damaged), "{kaputt");
        }

        // The next start names only what was not set aside.
        told.clear();
        fake->dialogs->execAnswers.clear();
        press("ActionButton");
        appwindows::registry().mainWindowOfferKeptRows(folder());
        EXPECT_EQ(told.size(), c.aside ? 0 : 1) << told.join(" / ").toStdString();
        fake->dialogs->execAnswers.clear();
        EXPECT_EQ(bytesOf(c.aside ? damaged + ".beiseite" : damaged), "{kaputt");
    }
}

// Still locked at the next start: the refusal is told, the question comes
// again, and "Später" keeps the rows for the start after.
TEST_F(KeptRows, OfferedUnderALockTheRowsStayKept)
{
    keptrows::Rows rows;
    rows.place = {"Arbeitsverhalten", "Fleiß", "Alle", "2", {}, 3, false};
    rows.read = "Eins.\nZwei.";
    rows.text = "Eins, neu.\rZwei.";
    ASSERT_FALSE(keptrows::keep(folder(), rows).isEmpty());
    ASSERT_NO_FATAL_FAILURE(lock());
    answer("ActionButton");
    recordMessage();  // the refusal
    answer("CancelButton");
    appwindows::registry().mainWindowOfferKeptRows(folder());
    ASSERT_EQ(shown.size(), 3) << shown.join(" / ").toStdString();
    EXPECT_TRUE(shown.at(1).startsWith("FEHLER")) << shown.at(1).toStdString();
    EXPECT_TRUE(shown.at(2).startsWith("Nicht gesicherte Formulierungen | "));
    EXPECT_EQ(keptFiles().size(), 1);
    EXPECT_EQ(stored(2), "Eins.|Zwei.");
}

// A refused row is kept the moment it is refused: the file holds it while
// the refusal is still shown (the X server may end meanwhile).
TEST_F(KeptRows, TheRefusedRowIsKeptBeforeTheRefusalIsTold)
{
    app->setRecoveryFolder(folder());
    ASSERT_NO_FATAL_FAILURE(lock());
    QString keptWhileTold = "(not told)";
    fake->dialogs->execAnswers.push_back([this, &keptWhileTold](QDialog&) {
        const QStringList files = keptFiles();
        QFile file(files.size() == 1 ? QDir(folder()).filePath(files.first()) : QString());
        keptWhileTold = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll())
                                                       : QStringLiteral("%1 files").arg(files.size());
        return int(QDialog::Accepted);
    });
    edit(0, "Eins, neu.");
    EXPECT_TRUE(keptWhileTold.contains("Eins, neu.")) << keptWhileTold.toStdString();
    EXPECT_TRUE(keptWhileTold.contains(QFileInfo(dbPath).fileName())) << "kept for its database";
    ASSERT_NO_FATAL_FAILURE(unlock());
}

// A row refused for one database goes only into that database. Before the
// database changes (handed over by a second start, or saved in
// "Voreinstellungen...") the teacher is asked about it while its own
// database is still open; here the other database is a copy of the same
// file, which never receives the row. Still refused, the row stays kept for
// its own database.
class RowsOfOneDatabase : public KeptRows {
protected:
    void SetUp() override
    {
        KeptRows::SetUp();
        FileTypes::Initialize();
        PrefsDialog::registerClass();
        HeadRatingWindow::registerClass();
        QDir(home.path()).mkpath("config");
        fake->paths->prefs = home.file("config");
        app->prefs()->SetSentencesDBName(dbPath);
        app->setRecoveryFolder(folder());
        {
            SentenceDatabase db;
            ASSERT_TRUE(db.openWithKeyOrPlain(dbPath));
            ASSERT_TRUE(db.insertKopfnotenDBRec("Arbeitsverhalten", "Sorgfalt", 4, 0, "Arbeitet sauber", "", "1"));
        }
        copyPath = home.file("Kopie.avo");
        ASSERT_TRUE(QFile::copy(dbPath, copyPath));
    }
    // Record 2's sentences in the database `path`, lines joined by "|".
    static QString storedIn(const QString& path)
    {
        SentenceDatabase other;
        EXPECT_TRUE(other.openWithKeyOrPlain(path));
        return other.getSentences2CatNumber(2, "3", false).replace('\n', '|');
    }
    static QString criterionIn(const QString& path)
    {
        SentenceDatabase other;
        EXPECT_TRUE(other.openWithKeyOrPlain(path));
        const auto rows =
            other.select("SELECT Satz FROM Kopfnotensaetze WHERE Satzgruppennr = 4 AND Satznr = 0", {});
        return rows && rows->rowCount() == 1 ? rows->valueAt(0, 0) : QString("(none)");
    }
    // The refused row of record 2 kept for `database`; the kept file's path.
    QString keepRows(const QString& database)
    {
        keptrows::Rows kept;
        kept.place = {"Arbeitsverhalten", "Fleiß", "Alle", "2", {}, 3, false};
        kept.read = "Eins.\nZwei.";
        kept.text = "Eins, neu.\rZwei.";
        kept.database = database;
        return keptrows::keep(folder(), kept);
    }
    // A refused criterion text kept for `database`; the kept file's path.
    QString keepCriterionText(const QString& database)
    {
        QJsonObject text{{"category", "Arbeitsverhalten"},
                         {"subCategory", "Sorgfalt"},
                         {"group", "4"},
                         {"text", "Schmiert"},
                         {"stored", "Arbeitet sauber"}};
        QJsonObject kept{{"database", database}, {"texts", QJsonArray{text}}};
        const QString path = QDir(folder()).filePath("kriterientexte-1-1-a.qmkriterientexte");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(kept).toJson());
        return path;
    }
    // The question about the refused row answered "Sichern", noting which
    // database was open while it was asked.
    void answerSichern(QString* openWhileAsked)
    {
        fake->dialogs->execAnswers.push_back([this, openWhileAsked](QDialog& dialog) {
            if (auto* box = qobject_cast<QMessageBox*>(&dialog))
                shown << box->text() + " | " + box->informativeText();
            *openWhileAsked = databaseInUse();
            dialog.findChild<QAbstractButton*>("ActionButton")->click();
            return int(QDialog::Accepted);
        });
    }
    QString copyPath;
};

TEST_F(RowsOfOneDatabase, ARefusedRowIsAskedAboutBeforeASwitchAndGoesOnlyIntoItsOwnDatabase)
{
    const struct {
        const char* name;
        std::function<void(const QString&)> switchTo;
    } ways[] = {
        {"handed over by a second start", [this](const QString& path) { app->Event_OpenDocument(path); }},
        {"Sichern in Voreinstellungen...",
         [](const QString& path) {
             PrefsDialog& dialog = PrefsDialog::instance();
             dialog.SetSentenceDB(path);
             dialog.SaveButton->click();
         }},
    };
    const struct {
        const char* name;
        bool stillLocked;
        QString storedAfter;
    } locks[] = {{"the lock gone", false, "Eins, neu.|Zwei."}, {"still locked", true, "Eins.|Zwei."}};
    for (const auto& way : ways) {
        for (const auto& lk : locks) {
            SCOPED_TRACE(std::string(way.name) + ", " + lk.name);
            shown.clear();
            ASSERT_NO_FATAL_FAILURE(refusedEdit());
            if (!lk.stillLocked) {
                ASSERT_NO_FATAL_FAILURE(unlock());
            }
            QString openWhileAsked = "(not asked)";
            answerSichern(&openWhileAsked);
            if (lk.stillLocked)
                recordMessage();  // refused again, told
            way.switchTo(copyPath);
            QCoreApplication::processEvents();
            EXPECT_EQ(shown.filter("Geänderte Formulierungen nicht gesichert!").size(), 1)
                << shown.join(" / ").toStdString();
            EXPECT_EQ(openWhileAsked, "s.avo") << "asked after the other database was open";
            EXPECT_EQ(databaseInUse(), "Kopie.avo");
            EXPECT_EQ(storedIn(copyPath), "Eins.|Zwei.") << "written into the other database";
            EXPECT_EQ(storedIn(dbPath), lk.storedAfter);
            if (lk.stillLocked) {
                // Kept for its own database (and held by this program).
                ASSERT_EQ(keptFiles().size(), 1);
                QFile file(QDir(folder()).filePath(keptFiles().first()));
                ASSERT_TRUE(file.open(QIODevice::ReadOnly));
                const QJsonObject kept = QJsonDocument::fromJson(file.readAll()).object();
                EXPECT_EQ(kept.value("database").toString(), dbPath);
                EXPECT_TRUE(kept.value("text").toString().startsWith("Eins, neu.")) << "the row typed";
                ASSERT_NO_FATAL_FAILURE(unlock());
            } else {
                EXPECT_TRUE(keptFiles().isEmpty());
            }
            // Back on the original, as it was, for the next case.
            fake->dialogs->execAnswers.clear();
            QDir(folder()).removeRecursively();
            {
                SentenceDatabase other;
                ASSERT_TRUE(other.openWithKeyOrPlain(dbPath));
                other.putSentences2Category("Arbeitsverhalten", "Fleiß", "Alle", "2", 3, false, "Eins.\rZwei.");
            }
            app->Event_OpenDocument(dbPath);
            ASSERT_EQ(databaseInUse(), "s.avo");
            ASSERT_NO_FATAL_FAILURE(load(3));
            ASSERT_NO_FATAL_FAILURE(selectGrade("1"));
            ASSERT_NO_FATAL_FAILURE(selectGrade("2"));
            w->ActionsButton_Action("Liste änderbar");
            ASSERT_EQ(rows().value(0), "Eins.");
        }
    }
}

// The start's offers are questions: a database handed over by a second start
// while one is open waits for the answer, and "Sichern" writes into the
// database the text was typed for, before the other one opens.
// The program ends (SIGTERM, a logout without questions) while "Sichern" in
// "Voreinstellungen..." asks about the refused row before the switch:
// nothing is shown after that, and the database stays.
TEST_F(RowsOfOneDatabase, AnEndWhileTheRowIsAskedBeforeASwitchShowsNothingMore)
{
    ASSERT_NO_FATAL_FAILURE(refusedEdit());
    fake->dialogs->execAnswers.push_back([this](QDialog& dialog) {
        if (auto* box = qobject_cast<QMessageBox*>(&dialog))
            shown << box->text() + " | " + box->informativeText();
        app->sessionEnd().endWithoutAQuestion();
        return int(QDialog::Rejected);
    });
    recordMessage();  // anything told after the end
    PrefsDialog& dialog = PrefsDialog::instance();
    dialog.SetSentenceDB(copyPath);
    dialog.SaveButton->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(shown.size(), 1) << shown.join(" / ").toStdString();
    EXPECT_TRUE(shown.first().contains("Geänderte Formulierungen nicht gesichert!")) << shown.first().toStdString();
    EXPECT_EQ(databaseInUse(), "s.avo");
    ASSERT_NO_FATAL_FAILURE(unlock());
}

TEST_F(RowsOfOneDatabase, ADatabaseHandedOverWhileAStartOfferIsOpenWaitsForIt)
{
    ASSERT_FALSE(keepRows(dbPath).isEmpty());
    ASSERT_NO_FATAL_FAILURE(keepCriterionText(dbPath));
    const struct {
        const char* name;
        std::function<void()> offer;
        std::function<QString(const QString&)> storedIn;
        QString typed, before;
    } offers[] = {
        {"Nicht gesicherte Formulierungen",
         [this] { appwindows::registry().mainWindowOfferKeptRows(folder()); }, &RowsOfOneDatabase::storedIn,
         "Eins, neu.|Zwei.", "Eins.|Zwei."},
        {"Nicht gesicherte Kriterientexte",
         [this] { appwindows::registry().offerKeptCriterionTexts(folder()); }, &RowsOfOneDatabase::criterionIn,
         "Schmiert", "Arbeitet sauber"},
    };
    for (const auto& o : offers) {
        SCOPED_TRACE(o.name);
        ASSERT_EQ(databaseInUse(), "s.avo");
        QString openWhileAsked = "(not asked)";
        fake->dialogs->execAnswers.push_back([&](QDialog& dialog) {
            // A second start hands the copy over now (its files wait while a
            // question is open, as App::openPendingDocuments waits).
            app->sessionEnd().afterQuestions("documents", [this] { app->Event_OpenDocument(copyPath); });
            QCoreApplication::processEvents();
            openWhileAsked = databaseInUse();
            dialog.findChild<QAbstractButton*>("ActionButton")->click();
            return int(QDialog::Accepted);
        });
        o.offer();
        EXPECT_EQ(openWhileAsked, "s.avo") << "switched while the offer was open";
        EXPECT_EQ(o.storedIn(dbPath), o.typed);
        EXPECT_EQ(o.storedIn(copyPath), o.before) << "written into the other database";
        QTest::qWait(20);
        EXPECT_EQ(databaseInUse(), "Kopie.avo") << "the hand-over did not go on after the answer";
        fake->dialogs->execAnswers.clear();
        app->Event_OpenDocument(dbPath);
    }
}

// Kept for a database that is not open, rows and criterion texts are offered
// naming that file and are written into none; "Später" keeps them.
TEST_F(RowsOfOneDatabase, KeptForADatabaseNotOpenTheyAreWrittenNowhere)
{
    const QString keptRows = keepRows(copyPath);
    ASSERT_FALSE(keptRows.isEmpty());
    const QString keptTexts = keepCriterionText(copyPath);
    const struct {
        const char* name;
        std::function<void()> offer;
        std::function<QString(const QString&)> storedIn;
        QString before;
        QString file;
    } offers[] = {
        {"Nicht gesicherte Formulierungen", [this] { appwindows::registry().mainWindowOfferKeptRows(folder()); },
         &RowsOfOneDatabase::storedIn, "Eins.|Zwei.", keptRows},
        {"Nicht gesicherte Kriterientexte", [this] { appwindows::registry().offerKeptCriterionTexts(folder()); },
         &RowsOfOneDatabase::criterionIn, "Arbeitet sauber", keptTexts},
    };
    for (const auto& o : offers) {
        SCOPED_TRACE(o.name);
        ASSERT_EQ(databaseInUse(), "s.avo");
        shown.clear();
        answer("ActionButton");
        o.offer();
        ASSERT_EQ(shown.size(), 1) << shown.join(" / ").toStdString();
        EXPECT_TRUE(shown[0].contains(QStringLiteral("Sie gehören zur Formulierungshilfen-Datenbank „%1“, die jetzt "
                                                     "nicht geöffnet ist.")
                                          .arg(QDir::toNativeSeparators(copyPath))))
            << shown[0].toStdString();
        EXPECT_EQ(o.storedIn(dbPath), o.before) << "written into the database open now";
        EXPECT_EQ(o.storedIn(copyPath), o.before);
        EXPECT_TRUE(QFile::exists(o.file)) << "no longer kept";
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
