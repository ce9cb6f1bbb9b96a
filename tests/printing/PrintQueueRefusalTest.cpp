// A real CUPS queue that refuses a printout: one that takes no jobs, and a
// printer deleted after the print dialog chose it. The teacher reads why in
// German, never CUPS's English text.

#include <gtest/gtest.h>

#include <QPainter>

#include "PagedDeviceJob.h"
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

}  // namespace
