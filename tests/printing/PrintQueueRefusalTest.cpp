// A real CUPS queue that refuses a printout: one that takes no jobs, and a
// printer deleted after the print dialog chose it. The teacher reads why in
// German, never CUPS's English text.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>

#include "AloneInProcess.h"
#include "AppFixture.h"
#include "ListBox.h"
#include "PagedDeviceJob.h"
#include "PrintSentencesWindow.h"
#include "SentenceDbFixture.h"
#include "TempDir.h"
#include "walk/CupsServer.h"

namespace {

TEST(PrintQueue, AQueueThatTakesNoJobsAndADeletedPrinterAreToldInGerman)
{
    CupsServer cups;
    if (!cups.start()) {
        ASSERT_TRUE(cups.error().isEmpty()) << cups.error().toStdString();
        GTEST_SKIP() << cups.skipReason().toStdString();
    }
    const QByteArray savedServer = qgetenv("CUPS_SERVER");
    qputenv("CUPS_SERVER", cups.socket().toUtf8());

    TempDir dir;
    const QString pdf = dir.file("Satzliste.pdf");
    {
        const QPageLayout a4(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(), QPageLayout::Point);
        auto job = platform::PagedDeviceJob::toFile(pdf, a4);
        ASSERT_TRUE(job->isActive());
        job->painter().drawText(QPointF(40, 40), QStringLiteral("Klasse: 1-4"));
        ASSERT_EQ(job->finish(), QString());
    }
    const QString printer = QString::fromLatin1(CupsServer::kPrinter);
    const struct {
        const char* name;
        QString tool;
        QStringList args;
        QString reason;
    } cases[] = {
        {"a queue that takes no jobs", QStringLiteral("cupsreject"), {printer},
         "Der Drucker „QuillmarkPDF“ nimmt zurzeit keine Aufträge an. Bitte geben Sie ihn in der Druckerverwaltung "
         "frei oder wählen Sie einen anderen Drucker."},
        {"a printer deleted meanwhile", QStringLiteral("lpadmin"), {QStringLiteral("-x"), printer},
         "Den Drucker „QuillmarkPDF“ gibt es nicht mehr. Bitte wählen Sie im Druckdialog einen anderen Drucker."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(cups.admin(c.tool, c.args));
        EXPECT_EQ(platform::submitToCups(printer, pdf, QStringLiteral("Satzliste"), {}), c.reason);
    }
    EXPECT_TRUE(cups.printed().isEmpty());

    if (savedServer.isNull())
        qunsetenv("CUPS_SERVER");
    else
        qputenv("CUPS_SERVER", savedServer);
}

// The same through the printing window, whose print dialog chose the queue:
// the message names the reason in German and stands above the window, with
// no progress box left over it.
class RefusedSentenceList : public AppFixture {
protected:
    RefusedSentenceList() : AppFixture({.prefs = true}) {}
    void TearDown() override
    {
        AppFixture::TearDown();
        if (m_savedServer.isNull())
            qunsetenv("CUPS_SERVER");
        else
            qputenv("CUPS_SERVER", m_savedServer);
    }
    const QByteArray m_savedServer = qgetenv("CUPS_SERVER");
};

TEST_F(RefusedSentenceList, EachRefusalIsToldInGermanAboveThePrintingWindow)
{
    CupsServer cups;
    if (!cups.start()) {
        ASSERT_TRUE(cups.error().isEmpty()) << cups.error().toStdString();
        GTEST_SKIP() << cups.skipReason().toStdString();
    }
    // libcups and Qt's printer support keep the server and its printers for
    // the whole process: after an earlier test asked another server, this
    // one runs alone in a process of its own.
    if (!alone::inOwnProcess()) {
        EXPECT_TRUE(alone::passesInOwnProcess());
        return;
    }
    qputenv("CUPS_SERVER", cups.socket().toUtf8());
    SentenceDbFixture fx(home.file("s.avo"));
    fx.saetze("Fächer", "Deutsch", "Lesen", 1, 3, 4, 12, {"Liest gern."});
    fx.close();
    open(fx.path());
    const QString printer = QString::fromLatin1(CupsServer::kPrinter);
    fake->printing->queue = printer;

    PrintSentencesWindow& w = PrintSentencesWindow::instance();
    w.PushButton2->click();
    const struct {
        const char* name;
        QString tool;
        QStringList args;
        bool whileDialogOpen;  // the printer goes after the print dialog listed it
        QString reason;
    } cases[] = {
        {"a queue that takes no jobs", QStringLiteral("cupsreject"), {printer}, false,
         "Der Drucker „QuillmarkPDF“ nimmt zurzeit keine Aufträge an. Bitte geben Sie ihn in der Druckerverwaltung "
         "frei oder wählen Sie einen anderen Drucker. Es wurde nichts gedruckt."},
        {"a printer deleted meanwhile", QStringLiteral("lpadmin"), {QStringLiteral("-x"), printer}, true,
         "Den Drucker „QuillmarkPDF“ gibt es nicht mehr. Bitte wählen Sie im Druckdialog einen anderen Drucker. Es "
         "wurde nichts gedruckt."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool changed = false;
        if (c.whileDialogOpen)
            fake->printing->onPrintDialog = [&] { changed = cups.admin(c.tool, c.args); };
        else
            changed = cups.admin(c.tool, c.args);
        answerDialogs(true, true);
        ShownMessage shown;
        recordNextMessage(shown);
        w.PrintButton->click();
        fake->printing->onPrintDialog = nullptr;
        ASSERT_TRUE(changed);
        EXPECT_EQ(shown.texts, QStringList({"Drucken nicht möglich!", c.reason}));
        EXPECT_EQ(shown.parent, &w) << "the message stands above the printing window";
        EXPECT_FALSE(shown.progressShown) << "no progress box over the message";
        EXPECT_FALSE(w.PrintButton->isHidden());
        EXPECT_TRUE(w.PrintProgressBar->isHidden());
    }
    EXPECT_TRUE(cups.printed().isEmpty());
}

}  // namespace
