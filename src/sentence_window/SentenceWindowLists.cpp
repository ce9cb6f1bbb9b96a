// The sentence list and the collect box of the tab "Satzliste".
#include "SentenceWindow.h"

bool SentenceWindow::SentenceListBox_CellBackgroundPaint(QPainter&, int, int, const QRect&, bool)
{
    return false;
}

void SentenceWindow::SentenceListBox_Change() {}

bool SentenceWindow::SentenceListBox_DragRow(int, QMimeData*)
{
    return false;
}

void SentenceWindow::SentenceListBox_DoubleClick() {}

void SentenceWindow::CollectButton_Action()
{
    resizeCatBrowser();
}

void SentenceWindow::TrashcanButton_Action() {}
