// "Satzliste drucken..." as a teacher prints the sentence list into a PDF
// file: the real program, the real page set-up and print dialogs, answered by
// keyboard under the walk's own X server.

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

#include "WalkTest.h"

namespace {

class PrintSentenceListWalk : public WalkTest {};

QString pdfText(const QString& file)
{
    QProcess p;
    p.start("pdftotext", {"-raw", "-enc", "UTF-8", file, "-"});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST_F(PrintSentenceListWalk, WholeListIntoAPdfFileThroughThePrintDialog)
{
    x11::Program program(x);
    ASSERT_TRUE(program.writePreferences());
    ASSERT_TRUE(program.start());
    const QString main = program.mainWindow();
    ASSERT_FALSE(main.isEmpty()) << program.output().toStdString();

    // "Ablage", then from the bottom: "Beenden", "Satzliste drucken...".
    ASSERT_TRUE(x.activate(main));
    x.click(main, {22, 10});
    x11::Session::sleepMs(400);
    x.key("Up");
    x.key("Up");
    x.key("Return");
    const QString list = x.waitForWindow("^Satzlistendruck$", 15000, program.pid());
    ASSERT_FALSE(list.isEmpty()) << program.output().toStdString();
    EXPECT_TRUE(x.saveScreenshot(list, x11::shotPath("print-sentences-window")));

    // "Alles", then "Drucken".
    x.click(list, {316 + 34, 261 + 11});
    x.click(list, {373 + 45, 307 + 11});
    const QString setup = x.waitForWindow("Seite einrichten|Page Setup", 15000, program.pid());
    ASSERT_FALSE(setup.isEmpty()) << program.output().toStdString();
    EXPECT_TRUE(x.saveScreenshot(setup, x11::shotPath("print-sentences-page-setup")));
    x.activate(setup);
    x.key("Return");

    const QString print = x.waitForWindow("^(Drucken|Print)$", 30000, program.pid());
    ASSERT_FALSE(print.isEmpty()) << program.output().toStdString();
    EXPECT_TRUE(x.saveScreenshot(print, x11::shotPath("print-sentences-print-dialog")));
    // Without an installed printer the dialog prints into a PDF file: the
    // teacher types its path into "Output file" (Alt+F) and presses Return.
    const QString pdf = program.home() + "/Satzliste.pdf";
    x.activate(print);
    x.key("alt+f");
    x.key("ctrl+a");
    x.type(pdf);
    x.key("Return");
    ASSERT_TRUE(x11::Session::waitFor([&] { return QFile::exists(pdf) && !pdfText(pdf).isEmpty(); }, 60000))
        << program.output().toStdString();
    ASSERT_TRUE(x.waitForWindowGone(print));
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
