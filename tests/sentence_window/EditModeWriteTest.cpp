// Where edited rows of the sentence list are written: under the grade whose
// fill put them there, and only while the database still holds what that
// fill read (two programs or two teachers on one shared database).
#include <QLineEdit>
#include <QMessageBox>
#include <QAbstractButton>

#include "SentenceWindowFixture.h"

namespace {

class EditModeWrite : public SentenceWindowFixture {
protected:
    void SetUp() override
    {
        SentenceWindowFixture::SetUp();
        app->pPrefs->SetUseDu(false);
        // The first category line, "Fleiß : Alle", is found by the hidden
        // chooser in the record of "Betragen" (first in the table), while
        // the browser's first super category is "Arbeitsverhalten", whose
        // grade 1 has no sentence yet.
        ASSERT_NO_FATAL_FAILURE(openDatabase([](SentenceDbFixture& fx) {
            fx.saetze("Betragen", "Fleiß", "Alle", 1, 1, 4, 5, {"B-Satz."})
                .saetze("Arbeitsverhalten", "Fleiß", "Alle", 1, 1, 4, 1, {})
                .saetze("Arbeitsverhalten", "Fleiß", "Alle", 2, 1, 4, 2, {"Eins.", "Zwei."});
        }));
        app->pPrefs->SetLastClass(9);  // nothing serves it: the window opens with an empty list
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

    // Another program (or a colleague on the shared file) changes row 2.
    {
        SentenceDatabase other;
        ASSERT_TRUE(other.openWithKeyOrPlain(dbPath));
        ASSERT_EQ(other.putSentencesIfUnchanged({"Arbeitsverhalten", "Fleiß", "Alle", "2", {}, 3, false},
                                                "Eins.\nZwei.", "Eins.\rZwei, anders.")
                      .status,
                  SentenceDatabase::WriteOutcome::Written);
    }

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

}  // namespace
