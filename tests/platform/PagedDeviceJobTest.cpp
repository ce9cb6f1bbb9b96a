// The real print job on a real QPrinter in PDF mode (as the print dialog
// leaves it when the teacher prints into a file) and on a print queue: the
// output appears only when the job finishes; a cancelled or failed job
// leaves no file and sends nothing.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QProcess>
#include <cstdio>
#include <functional>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cups/ipp.h>

#include "AloneInProcess.h"
#include "FullDisk.h"
#include "PagedDeviceJob.h"
#include "TempDir.h"
#include "Unprivileged.h"

using platform::PagedDeviceJob;

namespace {

int pageCount(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {file});
    p.waitForFinished(30000);
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n'))
        if (line.startsWith("Pages:"))
            return line.mid(6).trimmed().toInt();
    return 0;
}

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// A printer as the print dialog leaves it after "print into a file".
std::unique_ptr<PagedDeviceJob> pdfPrinterJob(const QString& path)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
    return PagedDeviceJob::forPrinter(printer);
}

// Draws `pages` pages of text; `afterPage(n)` runs when page n is drawn and
// may stop the drawing by answering false.
void drawPages(platform::PrintJob& job, int pages, const std::function<bool(int)>& afterPage = {})
{
    for (int page = 1; page <= pages; ++page) {
        if (page > 1) {
            ASSERT_TRUE(job.newPage());
        }
        for (int line = 0; line < 60; ++line)
            job.painter().drawText(QPointF(40, 40 + line * 12),
                                   QStringLiteral("Seite %1, Zeile %2: _ arbeitet stets aufmerksam mit.")
                                       .arg(page)
                                       .arg(line));
        if (afterPage && !afterPage(page))
            return;
    }
}

}  // namespace

TEST(PagedDeviceJob, APdfPrinterGetsItsFileWholeOnlyWhenTheJobFinishes)
{
    TempDir dir;
    const QString pdf = dir.file("Satzliste.pdf");
    auto job = pdfPrinterJob(pdf);
    ASSERT_TRUE(job->isActive());
    // One point per unit: A4's printable area at 72 dpi.
    EXPECT_NEAR(job->pageSize().width(), 595, 60);
    EXPECT_NEAR(job->pageSize().height(), 842, 60);
    drawPages(*job, 3, [&](int) {
        EXPECT_FALSE(QFile::exists(pdf)) << "nothing reaches the target before the end";
        return true;
    });
    EXPECT_EQ(job->finish(), QString());
    EXPECT_EQ(pageCount(pdf), 3);
    EXPECT_EQ(filesIn(dir.path()), QStringList({"Satzliste.pdf"})) << "no temporary file stays";
    EXPECT_FALSE(job->isActive());
}

// Qt's PDF output makes and frees large buffers for every page. A long
// printout must reuse their memory page after page rather than hand it back
// to the system and fault it in again for the next page, which made the
// first printout of a process several times slower than the next.
TEST(PagedDeviceJob, PagesReuseTheMemoryOfThePagesBefore)
{
    if (!platform::PageBufferRoom::possible())
        GTEST_SKIP() << "the process does not allocate from glibc's heap";
    TempDir dir;
    auto job = PagedDeviceJob::toFile(dir.file("Satzliste.pdf"), QPageLayout(QPageSize(QPageSize::A4),
                                                                              QPageLayout::Portrait, QMarginsF()));
    ASSERT_TRUE(job->isActive());
    constexpr int kSettled = 5, kPages = 40;
    long faultsAtSettled = 0;
    auto faults = [] {
        rusage usage{};
        getrusage(RUSAGE_THREAD, &usage);
        return usage.ru_minflt;
    };
    drawPages(*job, kPages, [&](int page) {
        if (page == kSettled)
            faultsAtSettled = faults();
        return true;
    });
    const long perPage = (faults() - faultsAtSettled) / (kPages - kSettled);
    // Each page faulted in some 40 pages of memory when its buffers were
    // handed back after the page before.
    EXPECT_LE(perPage, 2) << "memory faulted in per page";
    EXPECT_EQ(job->finish(), QString());
}

TEST(PagedDeviceJob, CancelAfterPageTwoLeavesNoFileAndAnOlderFileAsItWas)
{
    struct Case {
        const char* name;
        bool olderFile;
        bool destroyInsteadOfAbort;
    };
    const Case cases[] = {
        {"abort", false, false},
        {"destroyed unfinished", false, true},
        {"abort over an older file", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const QString pdf = dir.file("Satzliste.pdf");
        if (c.olderFile) {
            QFile older(pdf);
            ASSERT_TRUE(older.open(QIODevice::WriteOnly));
            older.write("older");
        }
        auto job = pdfPrinterJob(pdf);
        ASSERT_TRUE(job->isActive());
        drawPages(*job, 5, [](int page) { return page < 2; });
        if (c.destroyInsteadOfAbort)
            job.reset();
        else
            job->abort();
        if (c.olderFile) {
            QFile older(pdf);
            ASSERT_TRUE(older.open(QIODevice::ReadOnly));
            EXPECT_EQ(older.readAll(), "older");
            EXPECT_EQ(filesIn(dir.path()), QStringList({"Satzliste.pdf"}));
        } else {
            EXPECT_FALSE(QFile::exists(pdf));
            EXPECT_TRUE(filesIn(dir.path()).isEmpty()) << filesIn(dir.path()).join(' ').toStdString();
        }
        if (job) {
            EXPECT_FALSE(job->isActive());
            EXPECT_FALSE(job->finish().isEmpty()) << "an aborted job cannot be finished";
            EXPECT_FALSE(QFile::exists(pdf) && !c.olderFile);
        }
    }
}

TEST(PagedDeviceJob, AFullDiskIsToldAndLeavesNoFile)
{
    FullDisk disk(64);
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason().toStdString();
    const QString pdf = disk.file("Satzliste.pdf");
    auto job = pdfPrinterJob(pdf);
    ASSERT_TRUE(job->isActive());
    drawPages(*job, 80);
    const QString error = job->finish();
    EXPECT_EQ(error, "Die Druckausgabe konnte nicht vollständig geschrieben werden (auf dem Datenträger ist kein "
                     "Platz mehr frei).");
    EXPECT_TRUE(disk.entries().isEmpty()) << disk.entries().join(' ').toStdString();
}

TEST(PagedDeviceJob, ATargetThatIsNoRegularFileIsNotOpened)
{
    TempDir dir;
    QDir(dir.path()).mkdir("Ordner.pdf");
    for (const QString& target : {QStringLiteral("/dev/full"), dir.file("Ordner.pdf")}) {
        SCOPED_TRACE(target.toStdString());
        const QStringList before = QDir(QFileInfo(target).path()).entryList(QDir::AllEntries | QDir::System);
        auto job = pdfPrinterJob(target);
        EXPECT_FALSE(job->isActive());
        EXPECT_FALSE(job->finish().isEmpty());
        job.reset();
        EXPECT_EQ(QDir(QFileInfo(target).path()).entryList(QDir::AllEntries | QDir::System), before);
    }
}

// A chosen name that is a symbolic link: the print dialog asked about the
// link, so the PDF takes the link's place; the file it pointed to (a
// teacher's text, or whatever another user made it point to) stays as it was,
// and a run that does not finish leaves the link as it was too.
TEST(PagedDeviceJob, PrintingThroughALinkReplacesTheLinkAndLeavesItsTargetUntouched)
{
    struct Case {
        const char* what;
        bool targetExists;
        bool finish;
    };
    const Case cases[] = {
        {"a link to a text file", true, true},
        {"a link to nothing (yet)", false, true},
        {"a link, the run cancelled", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        QDir(dir.path()).mkdir("anderswo");
        const QString text = dir.file("anderswo/Notizen.txt");
        if (c.targetExists) {
            QFile f(text);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("Notizen der Lehrerin\n");
        }
        const QString link = dir.file("Satzliste.pdf");
        ASSERT_TRUE(QFile::link(text, link));
        auto job = pdfPrinterJob(link);
        ASSERT_TRUE(job->isActive()) << job->openError().toStdString();
        drawPages(*job, 2);
        if (c.finish) {
            EXPECT_EQ(job->finish(), QString());
            EXPECT_FALSE(QFileInfo(link).isSymLink()) << "the link itself is replaced";
            EXPECT_EQ(pageCount(link), 2);
        } else {
            job->abort();
            EXPECT_TRUE(QFileInfo(link).isSymLink());
            EXPECT_EQ(QFileInfo(link).symLinkTarget(), text);
        }
        if (c.targetExists) {
            QFile f(text);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), "Notizen der Lehrerin\n");
        } else {
            EXPECT_FALSE(QFileInfo::exists(text));
        }
        EXPECT_EQ(filesIn(dir.path()), QStringList({"Satzliste.pdf"})) << "no temporary file stays";
        EXPECT_EQ(filesIn(dir.file("anderswo")), c.targetExists ? QStringList({"Notizen.txt"}) : QStringList());
    }
}

// The PDF in the link's place is a new file: whom the umask lets read a new
// file may read it, and nobody else (a pupil's sheet in a folder that other
// users of the computer can enter).
TEST(PagedDeviceJob, APdfInPlaceOfALinkGetsTheModeOfANewFile)
{
    const struct {
        mode_t umask;
        mode_t mode;
    } cases[] = {{077, 0600}, {022, 0644}, {002, 0664}};
    for (const auto& c : cases) {
        for (const bool overALink : {true, false}) {
            SCOPED_TRACE(QStringLiteral("umask %1, %2").arg(c.umask, 3, 8, QLatin1Char('0')).arg(overALink ? "link" : "new name").toStdString());
            TempDir dir;
            const QString pdf = dir.file("Anna Muster.pdf");
            if (overALink) {
                ASSERT_TRUE(QFile::link(dir.file("anderswo.pdf"), pdf));
            }
            const mode_t before = ::umask(c.umask);
            auto job = pdfPrinterJob(pdf);
            ::umask(before);
            ASSERT_TRUE(job->isActive()) << job->openError().toStdString();
            drawPages(*job, 1);
            EXPECT_EQ(job->finish(), QString());
            struct stat written {};
            ASSERT_EQ(::lstat(QFile::encodeName(pdf).constData(), &written), 0);
            EXPECT_TRUE(S_ISREG(written.st_mode));
            EXPECT_EQ(written.st_mode & 07777, c.mode);
        }
    }
}

// A link in a folder the teacher may not write to: the reason names the
// folder, and the link stays.
TEST(PagedDeviceJob, ALinkInAFolderThatCannotBeWrittenIsToldAsSuch)
{
    TempDir dir;
    const QString folder = dir.file("Nur lesen");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString link = folder + "/Satzliste.pdf";
    ASSERT_TRUE(QFile::link(dir.file("anderswo.pdf"), link));
    const QPageLayout a4(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    // The reason given, when it is not the expected one.
    const auto wrongAnswer = [&]() -> QString {
        const QString expected = QStringLiteral("In den Ordner „%1“ dürfen Sie nicht schreiben.").arg(folder);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        auto job = PagedDeviceJob::toFile(link, a4);
        const QString told = job->isActive() ? QStringLiteral("(printed)") : job->finish();
        job.reset();
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        if (told != expected)
            return told;
        if (!QFileInfo(link).isSymLink())
            return QStringLiteral("(the link is gone)");
        return {};
    };
    if (::geteuid() != 0) {
        EXPECT_EQ(wrongAnswer(), QString());
        return;
    }
    const std::optional<unprivileged::User> nobody = unprivileged::nobody();
    if (!nobody)
        GTEST_SKIP() << "run as root, and no user \"nobody\" to print as";
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0711), 0);  // nobody passes through
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), nobody->uid, nobody->gid), 0);
    EXPECT_EXIT(
        {
            if (!unprivileged::become(*nobody))
                ::_exit(2);
            const QString wrong = wrongAnswer();
            if (!wrong.isEmpty()) {
                std::fputs(wrong.toUtf8().constData(), stderr);
                ::_exit(1);
            }
            ::_exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(PagedDeviceJob, AQueueGetsTheFinishedFileOnlyAndNothingWhenCancelled)
{
    TempDir dir;
    const QByteArray savedTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", dir.path().toUtf8());
    const QPageLayout a4(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    QStringList handed;  // "<pages> there" per file the queue received in the temporary folder
    QString answer;      // the queue's answer
    auto queue = [&](const QString& path) {
        handed << QStringLiteral("%1 %2").arg(pageCount(path)).arg(path.startsWith(dir.path()) ? "there" : path);
        return answer;
    };

    // Cancelled after page 2: the queue receives nothing, no file stays.
    auto cancelled = PagedDeviceJob::toQueue(a4, "Satzliste", queue);
    ASSERT_TRUE(cancelled->isActive());
    drawPages(*cancelled, 5, [&](int page) { return page < 2; });
    cancelled->abort();
    EXPECT_TRUE(handed.isEmpty());
    EXPECT_TRUE(filesIn(dir.path()).isEmpty());

    // Finished: the queue receives the whole file once; then it goes.
    auto whole = PagedDeviceJob::toQueue(a4, "Satzliste", queue);
    drawPages(*whole, 3);
    EXPECT_EQ(whole->finish(), QString());
    EXPECT_EQ(handed, QStringList({"3 there"}));
    EXPECT_TRUE(filesIn(dir.path()).isEmpty());

    // A queue that refuses the job: its reason is told, no file stays.
    answer = QStringLiteral("Der Drucker ist angehalten.");
    auto refused = PagedDeviceJob::toQueue(a4, "Satzliste", queue);
    drawPages(*refused, 1);
    EXPECT_EQ(refused->finish(), answer);
    EXPECT_TRUE(filesIn(dir.path()).isEmpty());

    if (savedTmp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", savedTmp);
}

namespace {

bool cupsLibraryLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libcups.so");
}

}  // namespace

// Loading the CUPS library, and the libraries it brings, costs every start;
// it is loaded for the first job to a print queue.
TEST(PagedDeviceJob, TheCupsLibraryIsLoadedOnlyForTheFirstJobToAQueue)
{
    // An earlier test of this process may have printed to a queue.
    if (cupsLibraryLoaded() && !alone::inOwnProcess()) {
        EXPECT_TRUE(alone::passesInOwnProcess());
        return;
    }
    EXPECT_FALSE(cupsLibraryLoaded()) << "loaded with the program";
    // A server that is not there: the job is refused with the library's reason.
    const QByteArray savedServer = qgetenv("CUPS_SERVER");
    qputenv("CUPS_SERVER", "127.0.0.1:1");
    const QString told = platform::submitToCups(QStringLiteral("Nirgends"), QStringLiteral("/nonexistent.pdf"),
                                                QStringLiteral("Satzliste"), {});
    EXPECT_TRUE(cupsLibraryLoaded());
    EXPECT_EQ(told, QStringLiteral("Der Druckdienst ist nicht erreichbar oder ausgelastet; der Auftrag für „Nirgends“ "
                                   "wurde nicht gedruckt. Bitte versuchen Sie es später noch einmal."));
    if (savedServer.isNull())
        qunsetenv("CUPS_SERVER");
    else
        qputenv("CUPS_SERVER", savedServer);
}

// Each way a queue refuses a job has its own reason, in German.
TEST(PagedDeviceJob, AQueueThatRefusesSaysWhyInGerman)
{
    const struct {
        ipp_status_t status;
        const char* reason;
    } cases[] = {
        {IPP_STATUS_ERROR_NOT_FOUND,
         "Den Drucker „Büro“ gibt es nicht mehr. Bitte wählen Sie im Druckdialog einen anderen Drucker."},
        {IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS,
         "Der Drucker „Büro“ nimmt zurzeit keine Aufträge an. Bitte geben Sie ihn in der Druckerverwaltung frei "
         "oder wählen Sie einen anderen Drucker."},
        {IPP_STATUS_ERROR_NOT_AUTHORIZED, "Sie dürfen auf dem Drucker „Büro“ nicht drucken."},
        {IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED, "Der Drucker „Büro“ kann diese Druckdaten nicht verarbeiten."},
        {IPP_STATUS_ERROR_SERVICE_UNAVAILABLE,
         "Der Druckdienst ist nicht erreichbar oder ausgelastet; der Auftrag für „Büro“ wurde nicht gedruckt. Bitte "
         "versuchen Sie es später noch einmal."},
        {IPP_STATUS_ERROR_INTERNAL, "Der Drucker „Büro“ hat den Auftrag nicht angenommen (Fehlernummer 0x0500)."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::cupsRefusal(QStringLiteral("Büro"), c.status), QString::fromUtf8(c.reason)) << c.status;
}
