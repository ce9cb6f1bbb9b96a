// "Satzliste drucken..." as a teacher prints the sentence list into a PDF
// file: the real program, the real page set-up and print dialogs, answered by
// keyboard under the walk's own X server.

#include <gtest/gtest.h>

#include <QProcess>

#include "PrintWalk.h"

namespace {

class PrintSentenceListWalk : public PrintWalk {};

QString pdfText(const QString& file)
{
    return pdf::run("pdftotext", {"-raw", "-enc", "UTF-8", file, "-"});
}

TEST_F(PrintSentenceListWalk, WholeListIntoAPdfFileThroughThePrintDialog)
{
    x11::Program program(x);
    QString main;
    ASSERT_TRUE(startInFront(program, main));

    // "Ablage", then from the bottom: "Beenden", "Satzliste drucken...".
    x.click(main, {22, 10});
    ASSERT_FALSE(x.waitForMenu(main).isEmpty()) << "\"Ablage\" did not open";
    x.key("Up");
    x.key("Up");
    x.key("Return");
    const QString list = x.waitForWindow("^Satzlistendruck$", 15000, program.pid());
    ASSERT_FALSE(list.isEmpty()) << program.output().toStdString();
    EXPECT_TRUE(x.saveScreenshot(list, x11::shotPath("print-sentences-window")));

    // "Alles", then "Drucken".
    x.click(list, {316 + 34, 261 + 11});
    x.click(list, {373 + 45, 307 + 11});
    // Without an installed printer the dialog prints into a PDF file.
    const QString pdf = program.home() + "/Satzliste.pdf";
    ASSERT_TRUE(printIntoPdf(program, pdf, "print-sentences"));
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.startsWith("Quillmark 11.5\n")) << text.left(400).toStdString();
    EXPECT_TRUE(text.contains("SATZLISTENDRUCK Quillmark"));
    EXPECT_TRUE(text.contains("Seite 2"));
    EXPECT_TRUE(text.contains("Stufe: 1"));

    // The window stays, with its buttons back.
    EXPECT_TRUE(x.saveScreenshot(list, x11::shotPath("print-sentences-window-after")));
    QProcess::execute("pdftoppm", {"-r", "72", "-png", "-singlefile", "-f", "1", "-l", "1", pdf,
                                   x11::shotPath("print-sentences-pdf-page1").chopped(4)});

    // Escape closes the window; then the program quits as usual.
    x.activate(list);
    x.key("Escape");
    ASSERT_TRUE(x.waitForWindowGone(list));
    ASSERT_TRUE(program.quit()) << program.output().toStdString();
}

}  // namespace
