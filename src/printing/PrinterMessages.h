#pragma once
// The messages both printouts show when printing cannot start, has nothing
// to print or fails at its end.

#include <memory>

#include "Services.h"

namespace printermessages {

// Nothing can print at all: the alert sound and "Drucker nicht gefunden!".
void reportNoPrinter();
// The chosen printer or output file could not be opened.
void reportPrinterNotOpened();
// "Drucken nicht möglich!" with `reason`.
void reportPrintFailed(const QString& reason);
// Nothing to print, as `explanation` says; no page was printed.
void reportNothingToPrint(const QString& explanation);
// Finishes `job`; tells the teacher when the pages did not reach the printer
// or file whole. True when they did.
bool finishPrintJob(platform::PrintJob& job);
// The print dialog for `setup`, shown without parent window: the job to
// draw into, or nothing when the teacher cancelled or, after telling so,
// when the chosen printer or file could not be opened.
std::unique_ptr<platform::PrintJob> openPrinterFromDialog(platform::Printing& printing, const QPageLayout& setup);

}  // namespace printermessages
