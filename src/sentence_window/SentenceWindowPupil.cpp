// The pupil's first name and sex in the main window's top row.
#include "SentenceWindow.h"

void SentenceWindow::PrenameEditField_TextChange() {}

bool SentenceWindow::PrenameEditField_KeyDown(QKeyEvent*)
{
    return false;
}

void SentenceWindow::SexPopupMenu_Open()
{
    SexPopupMenu()->setSelectedRow(0);
}

void SentenceWindow::SexPopupMenu_Change() {}
