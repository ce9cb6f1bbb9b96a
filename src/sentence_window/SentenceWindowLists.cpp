// The sentence list and the collect box of the tab "Satzliste".
#include "SentenceWindow.h"

bool SentenceWindow::SentenceListBox_CellBackgroundPaint(QPainter& g, int row, int column, const QRect& cell,
                                                         bool selected)
{
    Q_UNUSED(g);
    Q_UNUSED(row);
    Q_UNUSED(column);
    Q_UNUSED(cell);
    Q_UNUSED(selected);
    return false;
}

void SentenceWindow::SentenceListBox_Change() {}

bool SentenceWindow::SentenceListBox_DragRow(int row, QMimeData* drag)
{
    Q_UNUSED(row);
    Q_UNUSED(drag);
    return false;
}

void SentenceWindow::SentenceListBox_DoubleClick() {}

void SentenceWindow::CollectButton_Action()
{
    resizeCatBrowser();
}

void SentenceWindow::TrashcanButton_Action() {}
