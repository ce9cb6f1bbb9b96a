// "Drucken..." in a conduct-grade window as a teacher prints a pupil's
// assessment sheet into the PDF file the print dialog proposes: the real program (whose hidden form
// window carries the print), the real page set-up and print dialogs,
// answered by keyboard under the walk's own X server.

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QRegularExpression>

#include "PrintWalk.h"

namespace {

class PrintConductSheetWalk : public PrintWalk {};

TEST_F(PrintConductSheetWalk, RatedPupilIntoAPdfFileThroughThePrintDialog)
{
    x11::Program program(x);
    ASSERT_TRUE(QDir(program.home()).mkdir("Documents"));
    QString main;
    ASSERT_TRUE(startInFront(program, main));

    // Ctrl+N: a new pupil, named, its first criterion graded 1 (the best).
    x.key("ctrl+n");
    const QString pupil = x.waitForWindow("^Quillmark - Kopfnoten$", 20000, program.pid());
    ASSERT_FALSE(pupil.isEmpty()) << program.output().toStdString();
    ASSERT_TRUE(x.activate(pupil));
    const int menuBar = x.geometry(pupil).height() - 379;
    ASSERT_TRUE(typed("Anna", [&] { x.click(pupil, {84 + 40, 18 + 12 + menuBar}); }));
    ASSERT_TRUE(typed("Muster", [&] { x.click(pupil, {293 + 40, 18 + 12 + menuBar}); }));
    x.key("Tab");
    x.key("Tab");
    x.key("Down");
    x.key("Right");
    x.key("Down");
    const QImage ungraded = x.grab(pupil);
    x.key("1");
    ASSERT_TRUE(x.waitForPainted(pupil, ungraded)) << "the grade does not show";

    // Ctrl+P: page set-up (landscape already chosen), then the print dialog,
    // which proposes the pupil's name in the documents folder: kept, the
    // sheet goes there.
    x.key("ctrl+p");
    const QString pdf = program.home() + "/Documents/Anna Muster.pdf";
    ASSERT_TRUE(answerPrintDialogs(program, QString(), "conduct-sheet"));
    ASSERT_TRUE(x11::Session::waitFor([&] { return QFile::exists(pdf) && !pdf::pageTexts(pdf).isEmpty(); }, 60000))
        << "no PDF printed: " << QDir(program.home()).entryList(QDir::Files).join(' ').toStdString()
        << program.output().toStdString();

    // One landscape page with the pupil's name, the catalogue and one mark.
    EXPECT_EQ(pdf::pageCount(pdf), 1);
    const QString info = pdf::run("pdfinfo", {pdf});
    const QRegularExpressionMatch size = QRegularExpression("Page size:\\s+([\\d.]+) x ([\\d.]+)").match(info);
    ASSERT_TRUE(size.hasMatch()) << info.toStdString();
    EXPECT_GT(size.captured(1).toDouble(), size.captured(2).toDouble());
    const QString text = pdf::pageTexts(pdf).value(0);
    EXPECT_TRUE(text.contains("Beurteilungsbogen für: Anna Muster")) << text.left(400).toStdString();
    EXPECT_TRUE(text.contains("Arbeitsverhalten"));
    EXPECT_TRUE(text.contains("Sozialverhalten"));
    EXPECT_EQ(text.count(QRegularExpression("\\bX\\b")), 1) << text.toStdString();
    QProcess::execute("pdftoppm", {"-r", "72", "-png", "-singlefile", "-f", "1", "-l", "1", pdf,
                                   x11::shotPath("conduct-sheet-pdf").chopped(4)});
    // The pupil's window is still there and in front again.
    EXPECT_TRUE(x.saveScreenshot(pupil, x11::shotPath("conduct-sheet-pupil-after")));
}

}  // namespace
