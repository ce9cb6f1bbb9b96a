// The sentence editing mode and the actions menu of the main window.
#include "SentenceWindow.h"

void SentenceWindow::SentenceListBox_CellGotFocus(int row, int column)
{
    Q_UNUSED(row);
    Q_UNUSED(column);
}

void SentenceWindow::SentenceListBox_CellTextChange(int row, int column)
{
    Q_UNUSED(row);
    Q_UNUSED(column);
}

void SentenceWindow::SentenceListBox_CellAction(int row, int column)
{
    Q_UNUSED(row);
    Q_UNUSED(column);
}

void SentenceWindow::ActionsButton_Open() {}

void SentenceWindow::ActionsButton_Action(const QString& chosenRow)
{
    Q_UNUSED(chosenRow);
}

bool SentenceWindow::IsSentenceListEditable() const
{
    return SentenceListBox()->isColumnEditable(0);
}

void SentenceWindow::SetSentenceListEditable(bool editable)
{
    SentenceListBox()->setColumnEditable(0, editable);
}
