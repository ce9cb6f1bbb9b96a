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

std::unique_ptr<platform::PrintJob> startPrintJob(platform::Printing& printing, const QPageLayout& setup)
{
    std::unique_ptr<platform::PrintJob> job = printing.printDialog(setup, nullptr);
    if (job && !job->isActive()) {
        reportPrinterNotOpened();
        job.reset();
    }
    return job;
}

}  // namespace printermessages
