#pragma once
// The messages both printouts show when printing cannot start.

namespace printermessages {

// Nothing can print at all: the alert sound and "Drucker nicht gefunden!".
void reportNoPrinter();
// The chosen printer or output file could not be opened.
void reportPrinterNotOpened();

}  // namespace printermessages
