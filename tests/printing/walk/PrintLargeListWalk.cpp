// "Satzliste drucken..." on a generated database of 40,000 records (2,500
// under AddressSanitizer: QM_LARGE_LIST_CATEGORIES), as a
// teacher prints the whole list and changes her mind while the pages are
// made: Escape in the progress window leaves nothing, into a PDF file or
// through a real CUPS queue (a scheduler of the walk's own with a PDF
// printer); printed again, the output holds every page.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <climits>
#include <memory>
#include <unistd.h>

#include "CupsServer.h"
#include "LargeDatabase.h"
#include "PrintWalk.h"

namespace {

class PrintLargeListWalk : public PrintWalk {
protected:
    static void SetUpTestSuite()
    {
        s_folder = std::make_unique<QTemporaryDir>();
        const QString path = s_folder->filePath("gross.avo");
        try {
            s_records = bench::writeLargeDatabase(path, false, QM_LARGE_LIST_CATEGORIES).records;
            s_database = path;
        } catch (const std::exception& e) {
            s_error = QString::fromUtf8(e.what());
        }
    }
    static void TearDownTestSuite() { s_folder.reset(); }

    void SetUp() override
    {
        PrintWalk::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(s_error.isEmpty()) << s_error.toStdString();
        ASSERT_EQ(s_records, 2500 * QM_LARGE_LIST_CATEGORIES);
    }

    // Starts the program on the large database and opens the printing
    // window; `list` is that window.
    ::testing::AssertionResult openPrintWindow(x11::Program& program, QString& list)
    {
        if (!program.writePreferences({{"SentencesDBName", s_database}}) || !program.start())
            return ::testing::AssertionFailure() << "the program did not start\n" << program.output().toStdString();
        const QString main = program.mainWindow(60000);
        if (main.isEmpty() || !x.activate(main))
            return ::testing::AssertionFailure() << "no main window in front\n" << program.output().toStdString();
        return PrintWalk::openPrintWindow(program, main, list, 60000);
    }
    // Escape closes the printing window; then the program quits as usual.
    void closeAndQuit(x11::Program& program, const QString& list)
    {
        x.activate(list);
        x.key("Escape");
        ASSERT_TRUE(x.waitForWindowGone(list));
        ASSERT_TRUE(program.quit()) << program.output().toStdString();
    }
    void clickAll(const QString& list) { x.click(list, {316 + 34, 261 + 11}); }
    void clickPrint(const QString& list) { x.click(list, {373 + 45, 307 + 11}); }

    // The size of the largest output file the program is writing in
    // `folder` (the pages of a run: a file without a name yet, or a
    // temporary one); -1 when it writes none there.
    static qint64 outputBeingWritten(qint64 pid, const QString& folder)
    {
        qint64 largest = -1;
        const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
        for (const QString& fd : QDir(fds).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            char target[PATH_MAX];
            const QByteArray link = QFile::encodeName(fds + QLatin1Char('/') + fd);
            const ssize_t n = ::readlink(link.constData(), target, sizeof target - 1);
            if (n <= 0)
                continue;
            const QString path = QFile::decodeName(QByteArray(target, int(n)));
            if (path.startsWith(folder + QLatin1Char('/')) &&
                (path.endsWith(QStringLiteral(" (deleted)")) || path.contains(QStringLiteral(".pdf"))))
                largest = std::max(largest, QFileInfo(QString::fromLocal8Bit(link)).size());
        }
        return largest;
    }

    // Waits until the run's pages are being made (its output holds some
    // hundred kilobytes, a sixteenth of that for the sanitizer's short
    // list), presses Escape in the progress window and waits
    // for the run's end (the progress window gone, no output open).
    ::testing::AssertionResult escapeWhilePagesAreMade(const x11::Program& program, const QString& list,
                                                       const QString& folder, const QString& shots)
    {
        if (!x11::Session::waitFor([&] { return outputBeingWritten(program.pid(), folder) > kMadeSoFar; }, 120000))
            return ::testing::AssertionFailure() << "no pages made\n" << program.output().toStdString();
        QString progress;
        x11::Session::waitFor(
            [&] {
                for (const QString& w : x.windows("^Satzlistendruck$", program.pid()))
                    if (w != list)
                        progress = w;
                return !progress.isEmpty();
            },
            20000);
        if (progress.isEmpty())
            return ::testing::AssertionFailure() << "no progress window";
        x.activate(progress);
        x.saveScreenshot(progress, x11::shotPath(shots + "-progress"));
        x.key("Escape");
        if (!x.waitForWindowGone(progress, 60000))
            return ::testing::AssertionFailure() << "the progress window stayed";
        if (!x11::Session::waitFor([&] { return outputBeingWritten(program.pid(), folder) < 0; }, 30000))
            return ::testing::AssertionFailure() << "the output stayed open";
        return ::testing::AssertionSuccess();
    }

    static constexpr qint64 kMadeSoFar = 300 * 1024 * QM_LARGE_LIST_CATEGORIES / 16;
    static std::unique_ptr<QTemporaryDir> s_folder;
    static QString s_database;
    static QString s_error;
    static int s_records;
};

std::unique_ptr<QTemporaryDir> PrintLargeListWalk::s_folder;
QString PrintLargeListWalk::s_database;
QString PrintLargeListWalk::s_error;
int PrintLargeListWalk::s_records = 0;

QString pageText(const QString& file, int page)
{
    const QString number = QString::number(page);
    return pdf::run("pdftotext", {"-raw", "-enc", "UTF-8", "-f", number, "-l", number, file, "-"});
}

TEST_F(PrintLargeListWalk, EscapeWhilePagesAreMadeLeavesNoFileAndTheNextRunHoldsEveryPage)
{
    x11::Program program(x);
    QString list;
    ASSERT_TRUE(openPrintWindow(program, list));
    clickAll(list);
    clickPrint(list);
    const QString pdf = program.home() + "/Satzliste.pdf";
    ASSERT_TRUE(answerPrintDialogs(program, pdf, "large-list"));
    ASSERT_TRUE(escapeWhilePagesAreMade(program, list, program.home(), "large-list"));
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_TRUE(QDir(program.home()).entryList({"*.pdf*"}, QDir::Files | QDir::Hidden).isEmpty());

    // Printed again to the end: the file appears whole, with every page.
    x.activate(list);
    clickPrint(list);
    ASSERT_TRUE(answerPrintDialogs(program, pdf, "large-list-again"));
    ASSERT_TRUE(x11::Session::waitFor([&] { return QFile::exists(pdf); }, 240000 * QM_PRINT_SLOWDOWN))
        << program.output().toStdString();
    const int pages = pdf::pageCount(pdf);
    // Some eight records a page: over 5,000 pages in the normal tree.
    EXPECT_GT(pages, s_records / 8);
    EXPECT_TRUE(pageText(pdf, 1).contains("Seite 1\n"));
    // The last page ends the list: its number, and the last sub-category's
    // best grade at the highest class level.
    const QString last = pageText(pdf, pages);
    EXPECT_TRUE(last.contains(QStringLiteral("Seite %1\n").arg(pages))) << last.toStdString();
    EXPECT_TRUE(last.contains(QStringLiteral("Thema %1.10.").arg(QM_LARGE_LIST_CATEGORIES))) << last.toStdString();
    EXPECT_TRUE(QDir(program.home()).entryList({"*.pdf*"}, QDir::Files | QDir::Hidden) == QStringList{"Satzliste.pdf"});
    closeAndQuit(program, list);
}

TEST_F(PrintLargeListWalk, ThroughARealCupsQueueAndNothingSentWhenCancelled)
{
    CupsServer cups;
    if (!cups.start()) {
        if (!cups.skipReason().isEmpty())
            GTEST_SKIP() << cups.skipReason().toStdString();
        FAIL() << cups.error().toStdString();
    }
    x11::Program program(x);
    program.setEnvironmentValue("CUPS_SERVER", cups.socket());
    QString list;
    ASSERT_TRUE(openPrintWindow(program, list));

    // One row, printed on the queue the print dialog offers.
    x.click(list, {18 + 200, 56 + 30});
    clickPrint(list);
    ASSERT_TRUE(answerPrintDialogs(program, QString(), "cups"));
    ASSERT_TRUE(x11::Session::waitFor([&] { return !cups.printed().isEmpty(); }, 90000))
        << cups.log().toStdString() << program.output().toStdString();
    ASSERT_TRUE(x11::Session::waitFor(
        [&] { return !pdf::run("pdftotext", {cups.printed().value(0), "-"}).trimmed().isEmpty(); }, 30000));
    const QString text = pdf::run("pdftotext", {cups.printed().value(0), "-"});
    EXPECT_TRUE(text.contains("SATZLISTENDRUCK Quillmark")) << text.left(400).toStdString();
    EXPECT_TRUE(text.contains("Stufe: 1"));
    EXPECT_EQ(cups.jobs().size(), 1) << cups.jobs().join('\n').toStdString();

    // The whole list, cancelled while its pages are made: the queue gets
    // nothing, and the pages' file goes.
    x.activate(list);
    clickAll(list);
    clickPrint(list);
    ASSERT_TRUE(answerPrintDialogs(program, QString(), "cups-cancelled"));
    ASSERT_TRUE(escapeWhilePagesAreMade(program, list, program.home(), "cups-cancelled"));
    EXPECT_EQ(cups.jobs().size(), 1) << cups.jobs().join('\n').toStdString();
    EXPECT_EQ(cups.printed().size(), 1);
    EXPECT_TRUE(QDir(program.home()).entryList({"*.pdf*"}, QDir::Files | QDir::Hidden).isEmpty());
    closeAndQuit(program, list);
}

}  // namespace
