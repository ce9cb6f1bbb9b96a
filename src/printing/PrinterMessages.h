#pragma once
// The messages both printouts show when printing cannot start, has nothing
// to print or fails at its end. Each stands above `owner`, the window whose
// printout it is about (a modal window would otherwise cover it).

#include <memory>

#include "Services.h"

class QWidget;

namespace printermessages {

// Nothing can print at all: the alert sound and "Drucker nicht gefunden!".
void reportNoPrinter(QWidget* owner);
// The chosen printer or output file could not be opened, for `reason`
// (empty: none known).
void reportPrinterNotOpened(QWidget* owner, const QString& reason);
// "Drucken nicht möglich!" with `reason`.
void reportPrintFailed(QWidget* owner, const QString& reason);
// Nothing to print, as `explanation` says; no page was printed.
void reportNothingToPrint(QWidget* owner, const QString& explanation);
// Finishes `job`; tells the teacher when the pages did not reach the printer
// or file whole. True when they did.
bool finishPrintJob(QWidget* owner, platform::PrintJob& job);
// The print dialog for `setup`, shown without parent window and offering
// `proposedFile` for printing into a file: the job to draw into, or nothing
// when the teacher cancelled or, after telling why, when the chosen printer
// or file could not be opened. While it is open it is a question of
// `owner`'s window; nothing when that window went or the program ended
// meanwhile.
std::unique_ptr<platform::PrintJob> openPrinterFromDialog(QWidget* owner, platform::Printing& printing,
                                                          const QPageLayout& setup, const QString& proposedFile);

}  // namespace printermessages
