// The pupil's first name and sex in the main window's top row.
#include "App.h"
#include "SentenceWindow.h"

QString SentenceWindow::getName() const
{
    const QString name = PrenameEditField()->text();
    return name.isEmpty() ? QStringLiteral("_") : name;
}

QString SentenceWindow::getSex() const
{
    return SexPopupMenu()->text();
}

void SentenceWindow::PrenameEditField_TextChange()
{
    refreshForPupil();
}

bool SentenceWindow::PrenameEditField_KeyDown(QKeyEvent*)
{
    return false;
}

void SentenceWindow::SexPopupMenu_Open()
{
    SexPopupMenu()->setSelectedRow(0);
}

void SentenceWindow::SexPopupMenu_Change()
{
    if (App::instance().isStartingUp()) {
        if (tabMade(4))
            FillCompleteStdSentence(formCompleteStdSentence());
        return;
    }
    refreshForPupil();
}

void SentenceWindow::refreshForPupil()
{
    // The collect box follows the pupil only while it holds exactly the one
    // sentence last formed into it: a collection (Alt/Ctrl+click, Return or
    // the collect button) and the teacher's own edits stay as they are, and
    // a name change never appends.
    if (m_collectBoxHoldsOneFormed && SentenceListBox()->selectedRow() >= 0
        && SentenceFromListField()->text() == m_lastFormedCollectText)
        formIntoCollectBox(QString(m_collectBoxTemplate));
    // A tab not made yet is formed for the pupil when it is made.
    updateSentence2Number();
    if (tabMade(4))
        FillCompleteStdSentence(formCompleteStdSentence());
}
