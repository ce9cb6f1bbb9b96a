// The tabs "Nummerneingabe", "Nummernliste", "Orientierungsentwurf" and
// "Standardisierte Form" of the main window.
#include "SentenceWindow.h"

bool SentenceWindow::NumListEditField_KeyDown(QKeyEvent*) { return false; }

bool SentenceWindow::OrientingListBox_KeyDown(QKeyEvent*) { return false; }

bool SentenceWindow::OrientingListBox_CellBackgroundPaint(QPainter&, int, int, const QRect&, bool) { return false; }

void SentenceWindow::OrientingListBox_CellTextChange(int, int) {}

void SentenceWindow::OrientingListBox_CellLostFocus(int, int) {}

void SentenceWindow::StdCategoriesPopupMenu_Change() {}

bool SentenceWindow::StandardSentencesListBox_DragRow(int, QMimeData*) { return false; }

void SentenceWindow::StandardSentencesListBox_DoubleClick() {}

void SentenceWindow::StandardSentencesListBox_Change() {}

bool SentenceWindow::StandardSentencesListBox_CellBackgroundPaint(QPainter&, int, int, const QRect&, bool)
{
    return false;
}

bool SentenceWindow::StandardAppendicesListBox_DragRow(int, QMimeData*) { return false; }

void SentenceWindow::StandardAppendicesListBox_DoubleClick() {}

void SentenceWindow::StandardAppendicesListBox_Change() {}

bool SentenceWindow::StandardAppendicesListBox_CellBackgroundPaint(QPainter&, int, int, const QRect&, bool)
{
    return false;
}

void SentenceWindow::LittleArrows1_Up() {}

void SentenceWindow::LittleArrows1_Down() {}

bool SentenceWindow::CatNoEditField_KeyDown(QKeyEvent*) { return false; }

void SentenceWindow::CatNoEditField_TextChange() {}

bool SentenceWindow::SubNoEditField_KeyDown(QKeyEvent*) { return false; }

void SentenceWindow::SubNoEditField_LostFocus() {}

void SentenceWindow::SubNoEditField_TextChange() {}

// Called by the class-level load, the transfer and the pupil refresh; the
// tabs fill them in.
void SentenceWindow::InitOrientingListBox()
{
    pOrientingListBoxNeedsUpdate = false;
}

QString SentenceWindow::doOrientingListSentences()
{
    return QString();
}

void SentenceWindow::InitStdCategoriesPopUp() {}

void SentenceWindow::updateSentence2Number() {}

QString SentenceWindow::formCompleteStdSentence()
{
    return QString();
}

void SentenceWindow::FillCompleteStdSentence(const QString& sentence)
{
    CompleteStdSentenceEditField()->setText(sentence);
}

QString SentenceWindow::GetCompleteStdSentence() const
{
    return CompleteStdSentenceEditField()->text();
}
