// Message boxes, the alert sound and the maker's web pages.
#include "App.h"
#include "MessageDialog.h"
#include "OKDialog.h"

void App::ShowOKDialog(const QString& header, const QString& text, const QString& caption, QWidget* parent)
{
    OKDialog dialog(parent);
    dialog.InitOKDialog(header, text, caption);
    services().dialogs->exec(dialog);
}

void App::ShowOKSheetDialog(const QString& header, const QString& text, const QString& caption)
{
    OKSheetDialog sheet(header, text, caption);
    services().dialogs->exec(sheet);
}

int App::ShowMessageDialog(const QString& message, const QString& explanation, const QString& actionCaption,
                           const QString& alternateCaption, const QString& cancelCaption, QWidget* parent)
{
    MessageDialog dialog(message, explanation, actionCaption, alternateCaption, cancelCaption, parent);
    services().dialogs->exec(dialog);
    return dialog.answer();
}

void App::ShowHLQhomepage()
{
    services().desktop->openUrl(QStringLiteral(QM_HOMEPAGE_URL));
}

void App::ShowSupportPage()
{
    services().desktop->openUrl(QStringLiteral(QM_SUPPORT_URL));
}

void App::MsgBox(const QString& text)
{
    services().dialogs->plainMessage(text);
}

void App::Beep()
{
    services().sound->beep();
}
