// Message boxes, the alert sound and the maker's web pages.
#include <QDir>
#include <QPointer>

#include "App.h"
#include "FileFunctions.h"
#include "MessageDialog.h"
#include "OKDialog.h"

// A message with a parent window is made on the heap: should the window go
// while it is open, the window takes its message with it, and nothing here
// deletes it a second time.
void App::ShowOKDialog(const QString& header, const QString& text, const QString& caption, QWidget* parent)
{
    // The dialog sits on the heap and is watched through a QPointer. If its parent window is
    // destroyed during exec, the pointer turns null. The delete below then gets a null pointer and
    // does nothing.
    const QPointer<OKDialog> dialog = new OKDialog(parent);
    dialog->InitOKDialog(header, text, caption);
    services().dialogs->exec(*dialog);
    delete dialog.data();
}

void App::ShowOKSheetDialog(const QString& header, const QString& text, const QString& caption)
{
    // With no parent window the sheet can live on the stack. It is destroyed when this call
    // returns.
    OKSheetDialog sheet(header, text, caption);
    services().dialogs->exec(sheet);
}

int App::ShowMessageDialog(const QString& message, const QString& explanation, const QString& actionCaption,
                           const QString& alternateCaption, const QString& cancelCaption, QWidget* parent)
{
    // Taken before the dialog opens, so a quit that begins while it is open can be told from one
    // that had already begun.
    const bool endedBefore = hasQuit();
    const QPointer<MessageDialog> dialog =
        new MessageDialog(message, explanation, actionCaption, alternateCaption, cancelCaption, parent);
    services().dialogs->exec(*dialog);
    // Gone with its window, or closed without a button as the program
    // ended: nothing was chosen.
    int answer = -1;
    // A clicked button always counts. Without one, the dialog's answer counts only if quitting had
    // begun before it opened, or has not begun at all. Example: not quitting at the start,
    // quitting while the dialog is open, no button clicked: the answer stays -1.
    if (dialog && (dialog->clickedButton() || endedBefore || !hasQuit()))
        answer = dialog->answer();
    delete dialog.data();
    return answer;
}

void App::offerToSetAside(const QString& header, const QString& what, const QStringList& files, QWidget* parent)
{
    if (files.isEmpty())
        return;
    const int answer = ShowMessageDialog(
        header,
        what + QStringLiteral(" konnten nicht gelesen werden:\n\n") + files.join(QLatin1Char('\n')) +
            QStringLiteral("\n\nMit „Beiseitelegen“ bekommen sie in ihrem Ordner einen Namen mit der Endung "
                           "„.beiseite“ und werden beim Start nicht mehr genannt; gelöscht wird nichts. Mit „Später“ "
                           "werden Sie beim nächsten Start wieder gefragt."),
        QStringLiteral("Später"), QStringLiteral("Beiseitelegen"), QString(), parent);
    // Only answer 0 sets the files aside. -1 (nothing chosen) and every other answer leave them
    // where they are.
    if (answer != 0)
        return;
    QStringList aside, failed;
    for (const QString& file : files) {
        QString why;
        // An empty result means the file stayed put, and why holds the reason. Otherwise the
        // result is the file's new path.
        const QString now = files::setAside(QDir::fromNativeSeparators(file), &why);
        if (now.isEmpty())
            failed << QStringLiteral("%1: %2").arg(file, why);
        else
            aside << QDir::toNativeSeparators(now);
    }
    QString text;
    if (!aside.isEmpty())
        text = QStringLiteral("Die Dateien liegen jetzt hier:\n\n") + aside.join(QLatin1Char('\n'));
    if (!failed.isEmpty()) {
        if (!text.isEmpty())
            text += QStringLiteral("\n\n");
        text += QStringLiteral("Diese Dateien ließen sich nicht beiseitelegen und bleiben, wo sie sind:\n\n") +
                failed.join(QLatin1Char('\n'));
    }
    // The header depends only on whether any file failed. The text lists the moved files, then the
    // failed ones, with a blank line between them when both lists are present.
    ShowOKDialog(failed.isEmpty() ? QStringLiteral("Beiseitegelegt") : QStringLiteral("Nicht alles beiseitegelegt"),
                 text, QStringLiteral("OK"), parent);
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
