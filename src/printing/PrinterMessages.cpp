/*
 * These are the shared printer messages and job steps for the printing windows. Each report shows
 * an OK dialog owned by the window passed in. The two job functions open a job through the printer
 * dialog and finish it, reporting any failure themselves, so callers only test the result.
 */
#include "PrinterMessages.h"

#include "App.h"
#include "WindowDialogs.h"

namespace printermessages {

void reportNoPrinter(QWidget* owner)
{
    App& app = App::instance();
    // Only this report beeps.
    app.Beep();
    app.ShowOKDialog(QStringLiteral("Drucker nicht gefunden!"),
                     QStringLiteral("Der Drucker wurde nicht gefunden oder es ist keiner eingestellt!"),
                     QStringLiteral("OK"), owner);
}

void reportPrinterNotOpened(QWidget* owner, const QString& reason)
{
    // An empty reason falls back to a general message about the printer or output file.
    App::instance().ShowOKDialog(
        QStringLiteral("Drucken nicht möglich!"),
        reason.isEmpty() ? QStringLiteral("Der Drucker oder die Ausgabedatei konnte nicht geöffnet werden.") : reason,
        QStringLiteral("OK"), owner);
}

void reportPrintFailed(QWidget* owner, const QString& reason)
{
    App::instance().ShowOKDialog(QStringLiteral("Drucken nicht möglich!"), reason, QStringLiteral("OK"), owner);
}

void reportNothingToPrint(QWidget* owner, const QString& explanation)
{
    App::instance().ShowOKDialog(QStringLiteral("Nichts zu drucken!"), explanation, QStringLiteral("OK"), owner);
}

bool finishPrintJob(QWidget* owner, platform::PrintJob& job)
{
    // An empty string from finish() means success; any other text is reported with a note that
    // nothing was printed.
    const QString error = job.finish();
    if (error.isEmpty())
        return true;
    reportPrintFailed(owner, error + QStringLiteral(" Es wurde nichts gedruckt."));
    return false;
}

std::unique_ptr<platform::PrintJob> openPrinterFromDialog(QWidget* owner, platform::Printing& printing,
                                                          const QPageLayout& setup, const QString& proposedFile)
{
    // Shown without a parent, it is a dialog of the window it prints for.
    const WindowDialog dialog(owner);
    // The printer dialog gets no parent; the WindowDialog ties it to owner instead.
    std::unique_ptr<platform::PrintJob> job = printing.printDialog(setup, nullptr, proposedFile);
    // A job opened after the owner may no longer go on is aborted and dropped.
    if (job && !dialog.mayGoOn()) {
        job->abort();
        job.reset();
    }
    // A job that opened but is not active is reported with its own error and returned as null.
    if (job && !job->isActive()) {
        reportPrinterNotOpened(dialog.window(), job->openError());
        job.reset();
    }
    return job;
}

}  // namespace printermessages
