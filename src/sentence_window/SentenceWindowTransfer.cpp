// The transfer text and button, the target display, the lock button and the
// list font of the main window.
#include <QLabel>

#include "App.h"
#include "SentenceWindow.h"
#include "UiKit.h"

QString SentenceWindow::GetTransferSentence()
{
    switch (TabPanel1()->currentIndex()) {
    case 0:
        return SentenceFromListField()->text();
    case 1:
        return App::instance().QM_formSentence(SentenceEditField()->text(), getSex() == QLatin1String("m"),
                                               getName());
    case 2:
        return formedNumListSentences();
    case 3:
        return doOrientingListSentences();
    case 4:
        return GetCompleteStdSentence();
    default:
        // The other tabs offer their texts once they are built.
        return QString();
    }
}

void SentenceWindow::DoTransfer()
{
    if (App::exists())
        App::instance().TransferSentence(GetTransferSentence());
}

bool SentenceWindow::TransferNumListButton_MouseDown(QMouseEvent*)
{
    return false;
}

void SentenceWindow::TransferNumListButton_MouseUp(QMouseEvent*) {}

void SentenceWindow::TransferNumListButton_Action()
{
    DoTransfer();
}

void SentenceWindow::ShowTargetProcessName()
{
    const App* app = App::exists() ? &App::instance() : nullptr;
    TargetProcNameField()->setText(app && app->pPrefs ? app->pPrefs->GetTargetProcessName() : QString());
}

void SentenceWindow::ShowBusyGettingTargetName()
{
    TargetProcNameField()->setText(kBusyGettingTargetName);
    TargetProcNameField()->repaint();
}

void SentenceWindow::LockBevelButton_Open()
{
    if (App::exists() && App::instance().pPrefs)
        App::instance().SetLinkLock(LockBevelButton(), App::instance().pPrefs->GetLinkLocked());
}

void SentenceWindow::LockBevelButton_Action()
{
    if (App::exists())
        App::instance().ToggleLinkLock();
}

QList<QWidget*> SentenceWindow::listFontControls() const
{
    return {SentenceListBox(), SentenceFromListField(), SuperCatListBox(),  MainCatListBox(),
            SubCatListBox(),   SubCatSectionListBox(),  OrientingListBox()};
}

void SentenceWindow::SetListFont(const QString& name, qint64 size)
{
    // A size of 0 or less (a damaged preferences file) is the standard size.
    const int pixels = size > 0 ? int(std::min<qint64>(size, 500)) : 13;
    const QFont font = name.isEmpty() || name == QLatin1String("System") ? ui::systemFont(pixels)
                                                                          : ui::namedFont(name, pixels);
    for (QWidget* control : listFontControls()) {
        control->setFont(font);
        control->update();
    }
    resizeCatBrowser();
}

void SentenceWindow::UpdateListFont()
{
    if (App::exists() && App::instance().pPrefs)
        SetListFont(App::instance().pPrefs->GetListFontName(), App::instance().pPrefs->GetListFontSize());
}
