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

}  // namespace printermessages
