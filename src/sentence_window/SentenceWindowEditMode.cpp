// The sentence editing mode and the actions menu of the main window.
#include "App.h"
#include "AppWindows.h"
#include "SentenceWindow.h"
#include "TabsLogic.h"

namespace {

const QString kEditable = QStringLiteral("Liste änderbar");
const QString kNotEditable = QStringLiteral("Liste nicht änderbar");
const QString kPreferences = QStringLiteral("Voreinstellungen...");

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
        // The rows must be the ones of the grade the browser shows: an empty
        // grade leaves the rows of an earlier one in the list, and writing
        // them would store them under the wrong grade.
        if (!sentenceListRowsMatchBrowser()) {
            app.Beep();
            InitActionsMenuItems();
            return;
        }
        SentenceListBox()->setColumnEditable(0, true);
        CategoriesPopupMenu()->setEnabled(false);
        CatSectionPopupMenu()->setEnabled(false);
        ClassesPopupMenu()->setEnabled(false);
        TabPanel1()->setCurrentIndex(0);
        InitActionsMenuItems();
        return;
    }
    SentenceListBox()->setColumnEditable(0, false);
    CategoriesPopupMenu()->setEnabled(true);
    CatSectionPopupMenu()->setEnabled(true);
    ClassesPopupMenu()->setEnabled(true);
    InitActionsMenuItems();
}

// ---- Which grade the rows belong to ------------------------------------------------------------

tabs::SentenceListKey SentenceWindow::browserSentenceListKey() const
{
    return {getCurrSuperCategory(), getCurrMainCategory(), getCurrSubCategory(), getCurrSection(), pCurrClass,
            pCurrUseDu};
}

void SentenceWindow::sentenceListRowsFilled()
{
    m_sentenceListFilledFor = browserSentenceListKey();
    m_sentenceListFilled = true;
}

bool SentenceWindow::sentenceListRowsMatchBrowser() const
{
    return m_sentenceListFilled && m_sentenceListFilledFor == browserSentenceListKey();
}

// ---- Cell edits and writing -------------------------------------------------------------------

void SentenceWindow::SentenceListBox_CellGotFocus(int row, int column)
{
    pHasDirtyCell = false;
    m_cellTextAtEditStart = SentenceListBox()->cellText(row, column);
}

void SentenceWindow::SentenceListBox_CellTextChange(int row, int column)
{
    Q_UNUSED(row);
    Q_UNUSED(column);
    pHasDirtyCell = true;
}

void SentenceWindow::SentenceListBox_CellAction(int row, int column)
{
    if (!IsSentenceListEditable())
        return;
    // Typing and then undoing it changes nothing: nothing is written.
    const bool changed = pHasDirtyCell && SentenceListBox()->cellText(row, column) != m_cellTextAtEditStart;
    pHasDirtyCell = false;
    if (changed)
        SaveSentences();
}

QString SentenceWindow::GetSentenceListBoxText() const
{
    ui::ListBox* list = SentenceListBox();
    QStringList rows;
    for (int row = 0; row < list->rowCount(); ++row)
        rows << list->cellText(row, 0);
    while (!rows.isEmpty() && rows.last().isEmpty())
        rows.removeLast();
    return rows.join(QLatin1Char('\n'));
}

bool SentenceWindow::SaveSentences()
{
    App& app = App::instance();
    if (!sentenceListRowsMatchBrowser()) {
        app.Beep();
        return false;
    }
    ui::ListBox* list = SentenceListBox();
    QStringList rows;
    for (int row = 0; row < list->rowCount(); ++row)
        rows << list->cellText(row, 0);
    // A failure is reported by App; the rows stay as typed, so nothing is lost.
    return app.PutSentences2Category(getCurrSuperCategory(), getCurrMainCategory(), getCurrSubCategory(),
                                     getCurrSection(), int(pCurrClass), pCurrUseDu,
                                     tabs::storedSentencesText(rows));
}
