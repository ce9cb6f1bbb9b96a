// The transfer text and button, the target display, the lock button and the
// list font of the main window.
#include <QLabel>

#include "App.h"
#include "SentenceWindow.h"
#include "TabsLogic.h"
#include "UiKit.h"

QString SentenceWindow::GetTransferSentence()
{
    switch (TabPanel1()->currentIndex()) {
    case 0:
        return SentenceFromListField()->text();
    case 1:
        // Nothing goes out for a pair the teacher has not been told about.
        numberPairConfirmed();
        return formed(SentenceEditField()->text());
    case 2:
        // Formed sentence by sentence: an unclosed choice part in one
        // sentence cannot swallow the ones after it.
        return formedNumListSentences();
    case 3:
        return doOrientingListSentences();  // formed sentence by sentence
    case 4:
        return GetCompleteStdSentence();
    default:
        return QString();
    }
}

void SentenceWindow::DoTransfer()
{
    App::instance().TransferSentence(GetTransferSentence());
    collectBoxHandedOver();
}

void SentenceWindow::sentenceDoubleClick()
{
    ui::ListBox* list = SentenceListBox();
    const int row = list->selectedRow();
    if (row < 0 || !tabs::holdsSentence(list->cellText(row, 0)))
        return;
    App::instance().TransferSentence(formed(list->cellText(row, 0)));
}

// The press is told apart by ui::PressTracker (made with the controls): a
// click transfers, a long press drags the transfer text out. The two
// handlers below stand for the button's own mouse handling, which the
// tracker has taken over.
bool SentenceWindow::TransferNumListButton_MouseDown(QMouseEvent* event)
{
    Q_UNUSED(event);
    return false;
}

void SentenceWindow::TransferNumListButton_MouseUp(QMouseEvent* event)
{
    Q_UNUSED(event);
}

void SentenceWindow::TransferNumListButton_Action()
{
    DoTransfer();
}

void SentenceWindow::ShowTargetProcessName()
{
    const App& app = App::instance();
    TargetProcNameField()->setText(app.prefs() ? app.prefs()->GetTargetProcessName() : QString());
}

void SentenceWindow::ShowBusyGettingTargetName()
{
    TargetProcNameField()->setText(kBusyGettingTargetName);
    TargetProcNameField()->repaint();
}

void SentenceWindow::LockBevelButton_Open()
{
    if (App::instance().prefs())
        App::instance().SetLinkLock(LockBevelButton(), App::instance().prefs()->GetLinkLocked());
}

void SentenceWindow::LockBevelButton_Action()
{
    App::instance().ToggleLinkLock();
}

namespace {
const char* const kListFontControls[] = {"SentenceListBox", "SentenceFromListField", "SuperCatListBox",
                                         "MainCatListBox",  "SubCatListBox",         "SubCatSectionListBox",
                                         "OrientingListBox"};
}  // namespace

QList<QWidget*> SentenceWindow::listFontControls() const
{
    QList<QWidget*> controls;
    for (const char* name : kListFontControls)
        controls << controlNamed(QLatin1String(name));
    return controls;
}

void SentenceWindow::SetListFont(const QString& name, qint64 size)
{
    // A size of 0 or less (a damaged preferences file) is the standard size;
    // above the largest size a list still shows rows in, that size.
    const int pixels = size > 0 ? int(std::min<qint64>(size, kLargestListFontSize)) : kStandardListFontSize;
    const QFont font = name.isEmpty() || name == QLatin1String("System") ? ui::systemFont(pixels)
                                                                          : ui::namedFont(name, pixels);
    // A control not made yet (the orientation list) takes it when it is made.
    m_listFont = font;
    for (const char* name : kListFontControls) {
        if (QWidget* control = m_controls.value(QLatin1String(name))) {
            control->setFont(font);
            control->update();
        }
    }
    resizeCatBrowser();
}

void SentenceWindow::UpdateListFont()
{
    if (App::instance().prefs())
        SetListFont(App::instance().prefs()->GetListFontName(), App::instance().prefs()->GetListFontSize());
}
