// The pupil's first name and sex in the main window's top row.
#include "SentenceWindow.h"

QString SentenceWindow::getName() const
{
    const QString name = PrenameEditField()->text();
    return name.isEmpty() ? QStringLiteral("_") : name;
}

QString SentenceWindow::getSex() const
{
    return SexPopupMenu()->selectedRow() < 0 ? QString() : SexPopupMenu()->text();
}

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
