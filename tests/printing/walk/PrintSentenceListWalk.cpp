// "Satzliste drucken..." as a teacher prints the sentence list into a PDF
// file: the real program, the real page set-up and print dialogs, answered by
// keyboard under the walk's own X server.

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>

#include "CupsServer.h"
#include "PrintWalk.h"

namespace {

class PrintSentenceListWalk : public PrintWalk {
protected:
    // The window ids in an xprop answer ("... window id # 0x1a00007, ..."),
    // as numbers.
    static QList<qulonglong> windowIds(const QString& xprop)
    {
        QList<qulonglong> ids;
        const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
        for (auto it = hex.globalMatch(xprop.section(QLatin1Char('#'), 1)); it.hasNext();)
            ids << it.next().captured().toULongLong(nullptr, 16);
        return ids;
    }
    // `message` belongs to `window` (transient for it) and stands above it
    // in the window manager's stacking order.
    ::testing::AssertionResult standsAbove(const QString& message, const QString& window)
    {
        const qulonglong messageId = message.toULongLong(), windowId = window.toULongLong();
        const QList<qulonglong> owner = windowIds(x.run("xprop", {"-id", message, "WM_TRANSIENT_FOR"}));
        if (owner != QList<qulonglong>{windowId})
            return ::testing::AssertionFailure() << "the message is not transient for the window";
        const QList<qulonglong> stacking = windowIds(x.run("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"}));
        const qsizetype above = stacking.indexOf(messageId), below = stacking.indexOf(windowId);
        if (above < 0 || below < 0 || above < below)
            return ::testing::AssertionFailure() << "the message stands below the window (stacking "
                                                 << above << " under " << below << ")";
        return ::testing::AssertionSuccess();
    }
};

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

// A real CUPS queue (a scheduler of the walk's own) that takes no jobs, then
// deleted while the print dialog shows it: each time the message stands above
// the printing window, no progress box is left, and the window takes input
// again once the message is closed. (What the message says is checked in
// the printing tests, which read the box's texts.)
TEST_F(PrintSentenceListWalk, ARefusingQueueAndADeletedPrinterAreToldAboveThePrintingWindow)
{
    CupsServer cups;
    if (!cups.start()) {
        if (!cups.skipReason().isEmpty())
            GTEST_SKIP() << cups.skipReason().toStdString();
        FAIL() << cups.error().toStdString();
    }
    x11::Program program(x);
    program.setEnvironmentValue("CUPS_SERVER", cups.socket());
    QString main, list;
    ASSERT_TRUE(startInFront(program, main));
    ASSERT_TRUE(openPrintWindow(program, main, list));
    x.click(list, {18 + 200, 56 + 30});
    const QString printer = QString::fromLatin1(CupsServer::kPrinter);

    const struct {
        const char* shots;
        QString tool;
        QStringList args;
        bool whileDialogOpen;
    } cases[] = {
        {"refused-queue", "cupsreject", {printer}, false},
        {"deleted-printer", "lpadmin", {"-x", printer}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shots);
        if (!c.whileDialogOpen) {
            ASSERT_TRUE(cups.admin(c.tool, c.args));
        }
        const QStringList before = x.windows("^Quillmark$", program.pid());
        x.activate(list);
        x.click(list, {373 + 45, 307 + 11});
        const QString setup = x.waitForWindow("Seite einrichten|Page Setup", 15000, program.pid());
        ASSERT_FALSE(setup.isEmpty()) << program.output().toStdString();
        x.activate(setup);
        x.key("Return");
        const QString print = x.waitForWindow("^(Drucken|Print)$", 30000, program.pid());
        ASSERT_FALSE(print.isEmpty()) << program.output().toStdString();
        if (c.whileDialogOpen) {
            ASSERT_TRUE(cups.admin(c.tool, c.args));
        }
        x.activate(print);
        x.saveScreenshot(print, x11::shotPath(QString::fromLatin1(c.shots) + "-print-dialog"));
        x.key("Return");
        ASSERT_TRUE(x.waitForWindowGone(print, 30000)) << "the print dialog stayed";

        const QString message = x.waitForNewWindow("^Quillmark$", before, 60000, program.pid());
        ASSERT_FALSE(message.isEmpty()) << cups.log().toStdString() << program.output().toStdString();
        ASSERT_TRUE(x.waitForPainted(message));
        EXPECT_TRUE(standsAbove(message, list));
        EXPECT_EQ(x.windows("^Satzlistendruck$", program.pid()), QStringList{list}) << "a progress box stayed";
        EXPECT_TRUE(x.saveScreenshot(message, x11::shotPath(QString::fromLatin1(c.shots) + "-message")));
        EXPECT_TRUE(x.saveScreenshot(QString(), x11::shotPath(QString::fromLatin1(c.shots) + "-screen")));
        x.activate(message);
        x.key("Return");
        ASSERT_TRUE(x.waitForWindowGone(message, 15000));
    }
    EXPECT_TRUE(cups.printed().isEmpty());
    EXPECT_TRUE(cups.jobs().isEmpty()) << cups.jobs().join('\n').toStdString();

    x.activate(list);
    x.key("Escape");
    ASSERT_TRUE(x.waitForWindowGone(list));
    ASSERT_TRUE(program.quit()) << program.output().toStdString();
}

}  // namespace
