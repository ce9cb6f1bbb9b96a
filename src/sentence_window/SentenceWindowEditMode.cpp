// The sentence editing mode and the actions menu of the main window.
#include "SentenceWindow.h"

void SentenceWindow::SentenceListBox_CellGotFocus(int, int) {}

void SentenceWindow::SentenceListBox_CellTextChange(int, int) {}

void SentenceWindow::SentenceListBox_CellAction(int, int) {}

void SentenceWindow::ActionsButton_Open() {}

void SentenceWindow::ActionsButton_Action(const QString&) {}
