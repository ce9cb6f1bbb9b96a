// The sentence editing mode and the actions menu of the main window.
#include <QTimer>

#include "App.h"
#include "SessionEnd.h"
#include "AppWindows.h"
#include "SentenceWindow.h"
#include "TabsLogic.h"
#include "TextFunctions.h"

namespace {

const QString kEditable = QStringLiteral("Liste änderbar");
const QString kNotEditable = QStringLiteral("Liste nicht änderbar");
const QString kPreferences = QStringLiteral("Voreinstellungen...");
const QString kRowsNotStored = QStringLiteral("Geänderte Formulierungen nicht gesichert!");
const QString kNoGradeShown = QStringLiteral(
    "Die Satzliste zeigt keine Formulierungen einer Note. Bitte wählen Sie zuerst die Note aus, deren "
    "Formulierungen Sie ändern wollen.");

bool sameText(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

}  // namespace

// ---- The actions menu -------------------------------------------------------------------

void SentenceWindow::ActionsButton_Open()
{
    InitActionsMenuItems();
}

void SentenceWindow::InitActionsMenuItems()
{
    ui::BevelButton* button = ActionsButton();
    button->removeAllMenuRows();
    button->addMenuRow(kEditable);
    button->addMenuRow(kNotEditable);
    const bool editable = IsSentenceListEditable();
    button->setMenuRowChecked(0, editable);
    button->setMenuRowChecked(1, !editable);
    button->addMenuSeparator();
    button->addMenuRow(kPreferences);
}

void SentenceWindow::ActionsButton_Action(const QString& chosenRow)
{
    if (sameText(chosenRow, kEditable))
        SetSentenceListEditable(true);
    if (sameText(chosenRow, kNotEditable)) {
        SetSentenceListEditable(false);
        clearFocusOfWindow();
    }
    if (sameText(chosenRow, kPreferences)) {
        App::instance()._EditPrefsMenuItem_Action();
        InitActionsMenuItems();
    }
}

// ---- Switching the mode ---------------------------------------------------------------------

bool SentenceWindow::IsSentenceListEditable() const
{
    return SentenceListBox()->isColumnEditable(0);
}

void SentenceWindow::SetSentenceListEditable(bool editable)
{
    App& app = App::instance();
    if (editable) {
        if (!app.SentenceDBisEditable()) {
            app.Beep();
            const int answer = app.ShowMessageDialog(
                QStringLiteral("Formulierungshilfen-Datenbank schreibgeschützt!"),
                QStringLiteral("Formulierungshilfen-Datenbank ist schreibgeschützt! Änderungen in den "
                               "Formulierungshilfen und Kopfnotenkriterien (Gewichtungen) können nicht gesichert "
                               "werden! \rSoll das Programm jetzt beendet werden, damit Sie der "
                               "Formulierungshilfen-Datenbank die notwendigen Schreib-/Leserechte geben können?"),
                QStringLiteral("Beenden"), QStringLiteral("Weiter"), QString(), this);
            InitActionsMenuItems();
            if (answer == 1)
                app.DoQuit();
            return;
        }
        // Rows read from a database used before this one are no grade of it.
        const bool rowsOfThisDatabase =
            m_rowsPlace && app.belongsToDatabaseInUse(m_rowsDatabase);
        if (!rowsOfThisDatabase && !m_emptyGradePlace) {
            app.Beep();
            app.ShowMessageDialog(QStringLiteral("Liste nicht änderbar"), kNoGradeShown, QStringLiteral("OK"),
                                  QString(), QString(), this);
            InitActionsMenuItems();
            return;
        }
        // The browser's grade has no sentence yet while the rows of an
        // earlier fill still stand: its own, empty rows are what the teacher
        // fills in.
        if (m_emptyGradePlace) {
            m_rowsPlace = m_emptyGradePlace;
            m_rowsRead.clear();
            m_rowsDatabase = app.databaseFileInUse();
            m_emptyGradePlace.reset();
            showSentenceRows(QString(), m_rowsPlace->useDu);
        }
        SentenceListBox()->setColumnEditable(0, true);
        CategoriesPopupMenu()->setEnabled(false);
        CatSectionPopupMenu()->setEnabled(false);
        ClassesPopupMenu()->setEnabled(false);
        TabPanel1()->setCurrentIndex(0);
        InitActionsMenuItems();
        return;
    }
    if (IsSentenceListEditable() && rowsNotStored())
        askToStoreRows();
    leaveEditMode();
}

void SentenceWindow::leaveEditMode()
{
    SentenceListBox()->setColumnEditable(0, false);
    CategoriesPopupMenu()->setEnabled(true);
    CatSectionPopupMenu()->setEnabled(true);
    ClassesPopupMenu()->setEnabled(true);
    InitActionsMenuItems();
}

void SentenceWindow::settleRowsBeforeDatabaseChange()
{
    if (IsSentenceListEditable()) {
        // A row's editor still open is finished as Return finishes it.
        SentenceListBox()->commitEdit();
        // Changed elsewhere meanwhile: the typed rows go to the collect box
        // (its message is on the way), nothing is written.
        if (!m_changedElsewherePending && rowsNotStored())
            askToStoreRows(true);
        if (App::instance().hasQuit())
            return;  // ended meanwhile: the rows are kept as they are
        leaveEditMode();
    }
    m_keepRowsTimer->stop();
    // What stays kept belongs to the database in use now; rows of the next
    // one get a file of their own.
    if (!m_keptRows.path().isEmpty()) {
        m_keptForEarlierDatabases.push_back(std::move(m_keptRows));
        m_keptRows = keptrows::newFile();
    }
}

// ---- Cell edits and writing -------------------------------------------------------------------

void SentenceWindow::SentenceListBox_CellGotFocus(int row, int column)
{
    Q_UNUSED(row);
    Q_UNUSED(column);
    pHasDirtyCell = false;
}

void SentenceWindow::SentenceListBox_CellTextChange(int row, int column)
{
    Q_UNUSED(row);
    Q_UNUSED(column);
    pHasDirtyCell = true;
}

void SentenceWindow::SentenceListBox_CellAction(int row, int column)
{
    Q_UNUSED(column);
    if (!IsSentenceListEditable())
        return;
    pHasDirtyCell = false;
    // The rows are written whenever they differ from what the database
    // holds: typing and then undoing it writes nothing, and a write the
    // database refused (another program held the file locked) is done by
    // the next Return.
    if (rowsNotStored() && !SaveSentences())
        keyboardBackToRow(row);
}

void SentenceWindow::keyboardBackToRow(int row)
{
    // A refused write was told from inside the list's commit of the edit: the
    // message took the focus from the row's editor, which is closed only now,
    // so the list would not take the focus back by itself. The teacher's next
    // Return on the row is what stores it once the database is free again.
    QTimer::singleShot(0, this, [this, row] {
        ui::ListBox* list = SentenceListBox();
        if (QTreeWidgetItem* item = list->rowItem(row))
            list->setCurrentItem(item, 0);
        list->setFocus(Qt::OtherFocusReason);
    });
}

QString SentenceWindow::rowsText() const
{
    ui::ListBox* list = SentenceListBox();
    QStringList rows;
    for (int row = 0; row < list->rowCount(); ++row)
        rows << list->cellText(row, 0);
    return tabs::storedSentencesText(rows);
}

bool SentenceWindow::rowsNotStored() const
{
    return m_rowsPlace && rowsText() != m_rowsStoredText;
}

QStringList SentenceWindow::typedRows(const QStringList& rows) const
{
    const QStringList read = text::splitLines(m_rowsRead);
    QStringList typed;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QString& row = rows.at(i);
        if (!row.isEmpty() && row != tabs::noDuSentencesNotice() && row != read.value(i))
            typed << row;
    }
    return typed;
}

void SentenceWindow::askToStoreRows(bool beforeDatabaseChange)
{
    App& app = App::instance();
    ui::ListBox* list = SentenceListBox();
    QStringList rows;
    for (int row = 0; row < list->rowCount(); ++row)
        rows << list->cellText(row, 0);
    SessionEnd::Question question(this);
    const int answer = app.ShowMessageDialog(
        kRowsNotStored, rowsNotStoredExplanation(beforeDatabaseChange ? RowsLeave::Database : RowsLeave::Grade),
                                             QStringLiteral("Sichern"), QStringLiteral("Verwerfen"), QString(), this);
    // The program ended meanwhile: the rows are kept as they are.
    if (!question.answered())
        return;
    const QString readBefore = m_rowsRead;
    if (answer == 1 && SaveSentences())
        return;
    if (answer != 1)
        forgetKeptRows();
    // Changed elsewhere meanwhile: the list and the collect box are looked
    // after as for any edit (the rows read are then the ones stored now).
    if (m_rowsRead != readBefore)
        return;
    const QStringList typed = typedRows(rows);
    if (answer == 1 && !typed.isEmpty()) {
        ui::TextArea* box = SentenceFromListField();
        const QString kept = typed.join(QLatin1Char('\n'));
        box->setText(box->text().isEmpty() ? kept : box->text() + QLatin1Char('\n') + kept);
        m_collectBoxHoldsRescue = true;
    }
    // The list shows what the database holds.
    if (m_rowsPlace && rowsNotStored())
        showSentenceRows(m_rowsRead, m_rowsPlace->useDu);
}

QString SentenceWindow::rowsNotStoredExplanation(RowsLeave leaving)
{
    const QString notStored = QStringLiteral(
        "Ihre Änderung der Formulierungen dieser Note ist noch nicht in der Formulierungshilfen-Datenbank gesichert "
        "(die Datenbank konnte nicht beschrieben werden, z. B. weil ein anderes Programm sie gerade benutzt). ");
    switch (leaving) {
    case RowsLeave::Quit:
        return notStored + QStringLiteral("Soll sie jetzt gesichert werden? Gelingt das nicht, wird das Programm "
                                          "nicht beendet, und Ihr geänderter Text bleibt in der Liste.");
    case RowsLeave::Database:
        return notStored +
               QStringLiteral("Soll sie jetzt in „%1“ gesichert werden, bevor die Datenbank gewechselt wird? Gelingt "
                              "das nicht, wird sie für diese Datenbank aufbewahrt und beim nächsten Start angeboten, "
                              "und Ihr geänderter Text steht danach in der Sammelbox unter der Liste.")
                   .arg(App::GetFilenameFromPath(App::instance().databaseFileInUse()));
    case RowsLeave::Grade:
        break;
    }
    return notStored + QStringLiteral("Soll sie jetzt gesichert werden? Gelingt das nicht, steht Ihr geänderter Text "
                                      "danach in der Sammelbox unter der Liste.");
}

bool SentenceWindow::mayQuit()
{
    if (!IsSentenceListEditable())
        return true;
    // A row's editor still open is finished as Return finishes it, so its
    // text is written or, when refused, asked for like any row not stored.
    SentenceListBox()->commitEdit();
    // The grade was changed elsewhere: the teacher reads that message and
    // finds the typed text in the collect box first.
    if (m_changedElsewherePending)
        return false;
    if (!rowsNotStored())
        return true;
    // The teacher sees the rows the question is about (the window may have
    // been closed before the program was quit).
    show();
    raise();
    activateWindow();
    App& app = App::instance();
    SessionEnd::Question question(this);
    const int answer =
        app.ShowMessageDialog(kRowsNotStored, rowsNotStoredExplanation(RowsLeave::Quit), QStringLiteral("Sichern"),
                              QStringLiteral("Verwerfen"), QStringLiteral("Abbrechen"), this);
    if (!question.answered())
        return false;  // the program ended meanwhile: the rows are kept as they are
    if (answer == 0) {
        forgetKeptRows();
        showSentenceRows(m_rowsRead, m_rowsPlace->useDu);
        return true;
    }
    // A refusal was told; the rows stay as typed.
    if (answer == 1 && SaveSentences())
        return true;
    question.cancelled();
    return false;
}

bool SentenceWindow::SaveSentences()
{
    App& app = App::instance();
    if (!m_rowsPlace) {
        app.Beep();
        app.ShowMessageDialog(QStringLiteral("Formulierungen nicht gesichert"), kNoGradeShown, QStringLiteral("OK"),
                              QString(), QString(), this);
        return false;
    }
    ui::ListBox* list = SentenceListBox();
    QStringList rows;
    for (int row = 0; row < list->rowCount(); ++row)
        rows << list->cellText(row, 0);
    const QString text = tabs::storedSentencesText(rows);
    // Only into the database the rows were read from.
    if (!app.belongsToDatabaseInUse(m_rowsDatabase)) {
        keepUnstoredRows(app.recoveryFolder());
        return false;
    }
    // A failure is reported by App, the rows kept before it is told; they
    // stay as typed, so nothing is lost.
    const SentenceDatabase::WriteOutcome outcome = app.putSentencesIfUnchanged(
        *m_rowsPlace, m_rowsRead, text, [this] { keepUnstoredRows(App::instance().recoveryFolder()); });
    if (outcome.ok()) {
        m_rowsRead = SentenceDatabase::sentencesAsRead(text);
        m_rowsStoredText = text;
        forgetKeptRows();
        return true;
    }
    if (outcome.status == SentenceDatabase::WriteOutcome::Changed)
        sentencesChangedElsewhere(rows, outcome.storedText);
    else
        m_keepRowsTimer->start(kKeepRowsDelayMs);  // kept for the next start, whatever ends the program
    return false;
}

void SentenceWindow::sentencesChangedElsewhere(const QStringList& rows, const QString& storedNow)
{
    // What the teacher typed: the rows that differ from what was read.
    const QStringList typed = typedRows(rows);
    m_rowsRead = storedNow;
    const bool useDu = m_rowsPlace->useDu;
    m_changedElsewherePending = true;
    // The list's own edit is still being committed: the rows are replaced
    // once it has ended.
    QTimer::singleShot(0, this, [this, typed, storedNow, useDu] {
        m_changedElsewherePending = false;
        showSentenceRows(storedNow, useDu);
        QString kept;
        if (!typed.isEmpty()) {
            ui::TextArea* box = SentenceFromListField();
            kept = typed.join(QLatin1Char('\n'));
            box->setText(box->text().isEmpty() ? kept : box->text() + QLatin1Char('\n') + kept);
            m_collectBoxHoldsRescue = true;
        }
        QString explanation = QStringLiteral(
            "Die Formulierungen dieser Note wurden inzwischen an anderer Stelle geändert, von einem anderen "
            "Programm oder an einem anderen Rechner mit derselben Formulierungshilfen-Datenbank. Ihre Änderung "
            "wurde nicht gesichert, damit die andere Änderung nicht verloren geht. Die Liste zeigt jetzt die "
            "gesicherten Formulierungen.");
        if (!kept.isEmpty())
            explanation += QStringLiteral(" Ihr geänderter Text steht in der Sammelbox unter der Liste: Bitte "
                                          "tragen Sie ihn dort, wo er hingehört, noch einmal ein.");
        App::instance().ShowMessageDialog(QStringLiteral("Formulierungen inzwischen geändert!"), explanation,
                                          QStringLiteral("OK"), QString(), QString(), this);
    });
}
