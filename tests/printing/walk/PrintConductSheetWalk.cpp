// "Drucken..." in a conduct-grade window as a teacher prints a pupil's
// assessment sheet into a PDF file: the real program (whose hidden form
// window carries the print), the real page set-up and print dialogs,
// answered by keyboard under the walk's own X server.

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include "WalkTest.h"

namespace {

class PrintConductSheetWalk : public WalkTest {};

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST_F(PrintConductSheetWalk, RatedPupilIntoAPdfFileThroughThePrintDialog)
{
    x11::Program program(x);
    ASSERT_TRUE(program.writePreferences());
    ASSERT_TRUE(program.start());
    const QString main = program.mainWindow();
    ASSERT_FALSE(main.isEmpty()) << program.output().toStdString();
    ASSERT_TRUE(x.activate(main));

    // Ctrl+N: a new pupil, named, its first criterion graded 1 (the best).
    x.key("ctrl+n");
    const QString pupil = x.waitForWindow("^Quillmark - Kopfnoten$", 20000, program.pid());
    ASSERT_FALSE(pupil.isEmpty()) << program.output().toStdString();
    ASSERT_TRUE(x.activate(pupil));
    const int menuBar = x.geometry(pupil).height() - 379;
    x.click(pupil, {84 + 40, 18 + 12 + menuBar});
    x.type("Anna");
    x.key("Tab");
    x.type("Muster");
    x.key("Tab");
    x.key("Tab");
    x.key("Down");
    x.key("Right");
    x.key("Down");
    x.key("1");
    x11::Session::sleepMs(300);

    // Ctrl+P: page set-up (landscape already chosen), then the print dialog.
    x.key("ctrl+p");
    const QString setup = x.waitForWindow("Seite einrichten|Page Setup", 15000, program.pid());
    ASSERT_FALSE(setup.isEmpty()) << program.output().toStdString();
    EXPECT_TRUE(x.saveScreenshot(setup, x11::shotPath("conduct-sheet-page-setup")));
    x.activate(setup);
    x.key("Return");
    const QString print = x.waitForWindow("^(Drucken|Print)$", 30000, program.pid());
    ASSERT_FALSE(print.isEmpty()) << program.output().toStdString();
    const QString pdf = program.home() + "/Kopfnoten.pdf";
    x.activate(print);
    x.key("alt+f");
    x.key("ctrl+a");
    x.type(pdf);
    x.key("Return");
    ASSERT_TRUE(x11::Session::waitFor(
        [&] { return QFile::exists(pdf) && !run("pdftotext", {"-raw", "-enc", "UTF-8", pdf, "-"}).isEmpty(); },
        60000))
        << program.output().toStdString();
    ASSERT_TRUE(x.waitForWindowGone(print));

    // One landscape page with the pupil's name, the catalogue and one mark.
    const QString info = run("pdfinfo", {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n"))) << info.toStdString();
    const QRegularExpressionMatch size = QRegularExpression("Page size:\\s+([\\d.]+) x ([\\d.]+)").match(info);
    ASSERT_TRUE(size.hasMatch()) << info.toStdString();
    EXPECT_GT(size.captured(1).toDouble(), size.captured(2).toDouble());
    const QString text = run("pdftotext", {"-raw", "-enc", "UTF-8", pdf, "-"});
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
