#pragma once
// The printing walks: the real page set-up and print dialogs answered by
// keyboard, as a teacher without an installed printer prints into a PDF file.

#include <QFile>

#include "../PdfProbe.h"
#include "WalkTest.h"

class PrintWalk : public WalkTest {
protected:
    // Starts the real program on the demo database with its main window in
    // front; `main` is that window.
    ::testing::AssertionResult startInFront(x11::Program& program, QString& main)
    {
        if (!program.writePreferences() || !program.start())
            return ::testing::AssertionFailure() << "the program did not start\n" << program.output().toStdString();
        main = program.mainWindow();
        if (main.isEmpty() || !x.activate(main))
            return ::testing::AssertionFailure() << "no main window in front\n" << program.output().toStdString();
        return ::testing::AssertionSuccess();
    }
    // Opens the printing window from "Ablage" of `main`; `list` is that window.
    ::testing::AssertionResult openPrintWindow(const x11::Program& program, const QString& main, QString& list,
                                               int timeoutMs = 15000)
    {
        // "Ablage", then from the bottom: "Beenden", "Satzliste drucken...".
        x.click(main, {22, 10});
        if (x.waitForMenu(main).isEmpty())
            return ::testing::AssertionFailure() << "\"Ablage\" did not open";
        x.key("Up");
        x.key("Up");
        x.key("Return");
        list = x.waitForWindow("^Satzlistendruck$", timeoutMs, program.pid());
        if (list.isEmpty())
            return ::testing::AssertionFailure() << "no printing window\n" << program.output().toStdString();
        return ::testing::AssertionSuccess();
    }
    // Confirms the page set-up dialog; in the print dialog types `pdf` into
    // the output file ("Ausgabedatei", Alt+D; "Output file", Alt+F, where Qt
    // speaks English), or keeps the printer it offers when `pdf` is
    // empty, and presses Return; succeeds once the print dialog is gone.
    // Screenshots: <shots>-page-setup.png, <shots>-print-dialog.png.
    ::testing::AssertionResult answerPrintDialogs(const x11::Program& program, const QString& pdf,
                                                  const QString& shots)
    {
        const QString setup = x.waitForWindow("Seite einrichten|Page Setup", 15000, program.pid());
        if (setup.isEmpty())
            return ::testing::AssertionFailure() << "no page set-up dialog\n" << program.output().toStdString();
        x.saveScreenshot(setup, x11::shotPath(shots + "-page-setup"));
        x.activate(setup);
        x.key("Return");
        const QString print = x.waitForWindow("^(Drucken|Print)$", 30000, program.pid());
        if (print.isEmpty())
            return ::testing::AssertionFailure() << "no print dialog\n" << program.output().toStdString();
        x.activate(print);
        if (!pdf.isEmpty()) {
            // "Ausgabe&datei" in Qt's German, "Output &file" without it.
            const QString mnemonic = x.title(print) == QStringLiteral("Drucken") ? "alt+d" : "alt+f";
            if (::testing::AssertionResult filled = typed(pdf, [&] { x.key(mnemonic); }); !filled)
                return filled;
        }
        x.saveScreenshot(print, x11::shotPath(shots + "-print-dialog"));
        x.key("Return");
        if (!x.waitForWindowGone(print, 30000))
            return ::testing::AssertionFailure() << "the print dialog stayed";
        return ::testing::AssertionSuccess();
    }
    // The same into the PDF file `pdf`; succeeds once the file holds text.
    ::testing::AssertionResult printIntoPdf(const x11::Program& program, const QString& pdf, const QString& shots)
    {
        if (::testing::AssertionResult answered = answerPrintDialogs(program, pdf, shots); !answered)
            return answered;
        if (!x11::Session::waitFor([&] { return QFile::exists(pdf) && !pdf::pageTexts(pdf).isEmpty(); }, 60000))
            return ::testing::AssertionFailure() << "no PDF printed\n" << program.output().toStdString();
        return ::testing::AssertionSuccess();
    }
};
