#include "PrinterMessages.h"

#include "App.h"

namespace printermessages {

void reportNoPrinter()
{
    App& app = App::instance();
    app.Beep();
    app.ShowOKDialog(QStringLiteral("Drucker nicht gefunden!"),
                     QStringLiteral("Der Drucker wurde nicht gefunden oder es ist keiner eingestellt!"),
                     QStringLiteral("OK"));
}

void reportPrinterNotOpened()
{
    App::instance().ShowOKDialog(QStringLiteral("Drucken nicht möglich!"),
                                 QStringLiteral("Der Drucker oder die Ausgabedatei konnte nicht geöffnet werden."),
                                 QStringLiteral("OK"));
}

void reportPrintFailed(const QString& reason)
{
    App::instance().ShowOKDialog(QStringLiteral("Drucken nicht möglich!"), reason, QStringLiteral("OK"));
}

void reportNothingToPrint(const QString& explanation)
{
    App::instance().ShowOKDialog(QStringLiteral("Nichts zu drucken!"), explanation, QStringLiteral("OK"));
}

bool finishPrintJob(platform::PrintJob& job)
{
    const QString error = job.finish();
    if (error.isEmpty())
        return true;
    reportPrintFailed(error + QStringLiteral(" Es wurde nichts gedruckt."));
    return false;
}

std::unique_ptr<platform::PrintJob> openPrinterFromDialog(platform::Printing& printing, const QPageLayout& setup)
{
    std::unique_ptr<platform::PrintJob> job = printing.printDialog(setup, nullptr);
    if (job && !job->isActive()) {
        reportPrinterNotOpened();
        job.reset();
    }
    return job;
}

}  // namespace printermessages
