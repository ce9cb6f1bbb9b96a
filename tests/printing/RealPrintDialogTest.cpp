// Qt's own print dialog as the real printing service shows it: the file it
// proposes for printing into a file, and the printer it keeps chosen.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <optional>

#include "PdfProbe.h"
#include "QtServices.h"
#include "AloneInProcess.h"
#include "TempDir.h"
#include "walk/CupsServer.h"

namespace {

struct Seen {
    QString file;     // in the output file field
    QString printer;  // chosen in the printer list
    bool intoFile = false;  // the dialog's printer set to print into a file
};

// Shows the real print dialog proposing `proposed`; reads what it shows and
// answers it with OK (or Cancel). The job it started, if any.
std::unique_ptr<platform::PrintJob> showPrintDialog(const QString& proposed, bool ok, Seen& seen)
{
    platform::Services services = platform::makeQtServices();
    QTimer poll;
    poll.setInterval(20);
    bool answered = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (answered) {
            // Still open after the answer (a warning about the file): closed,
            // so that the test ends.
            if (auto* open = qobject_cast<QDialog*>(modal))
                open->reject();
            return;
        }
        auto* dialog = qobject_cast<QPrintDialog*>(modal);
        if (!dialog)
            return;
        answered = true;
        if (auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename")))
            seen.file = file->text();
        if (auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers")))
            seen.printer = printers->currentText();
        seen.intoFile = dialog->printer()->outputFormat() == QPrinter::PdfFormat;
        if (ok)
            dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        else
            dialog->reject();
    });
    poll.start();
    const QPageLayout a4(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(), QPageLayout::Point);
    return services.printing->printDialog(a4, nullptr, proposed);
}

class RealPrintDialog : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (m_savedServer.isNull())
            qunsetenv("CUPS_SERVER");
        else
            qputenv("CUPS_SERVER", m_savedServer);
    }
    const QByteArray m_savedServer = qgetenv("CUPS_SERVER");
};

TEST_F(RealPrintDialog, WithoutAPrinterTheProposedFileIsOfferedAndPrintedInto)
{
    TempDir dir;
    // A scheduler that is not there: no printer at all.
    qputenv("CUPS_SERVER", dir.file("keiner.sock").toUtf8());
    const QString proposed = dir.file("Anna Muster.pdf");
    Seen seen;
    std::unique_ptr<platform::PrintJob> job = showPrintDialog(proposed, true, seen);
    EXPECT_EQ(seen.file, proposed);
    ASSERT_TRUE(job && job->isActive());
    job->painter().drawText(QPointF(40, 40), QStringLiteral("Beurteilungsbogen für: Anna Muster"));
    EXPECT_EQ(job->finish(), QString());
    EXPECT_EQ(pdf::pageCount(proposed), 1);
}

// The warnings and errors Qt says while a test prints, which would reach
// standard error. The tests' offscreen platform says that it "does not
// support propagateSizeHints()" for every window it shows (an X server's
// does not): only that is not kept.
QStringList qtSays;
void keepWhatQtSays(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (QGuiApplication::platformName() == QLatin1String("offscreen") &&
        message == QLatin1String("This plugin does not support propagateSizeHints()"))
        return;
    if (type == QtWarningMsg || type == QtCriticalMsg)
        qtSays << message;
}

// A print into a file where no printer is installed, as a teacher prints a
// class's sheets into PDF files: the page set-up and the print dialog say
// nothing on standard error, and the job is named after what is printed (the
// PDF's title).
TEST_F(RealPrintDialog, APrintIntoAFileSaysNothingAndIsNamedAfterWhatIsPrinted)
{
    if (!alone::inOwnProcess()) {
        EXPECT_TRUE(alone::passesInOwnProcess());
        return;
    }
    TempDir dir;
    qputenv("CUPS_SERVER", dir.file("keiner.sock").toUtf8());
    qtSays.clear();
    const QtMessageHandler before = qInstallMessageHandler(&keepWhatQtSays);
    {
        platform::Services services = platform::makeQtServices();
        std::optional<QPageLayout> setup = services.printing->defaultPageSetup();
        ASSERT_TRUE(setup);
        QTimer accept;
        QObject::connect(&accept, &QTimer::timeout, [] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                dialog->accept();
        });
        accept.start(20);
        EXPECT_TRUE(services.printing->pageSetupDialog(*setup, nullptr));
    }
    const QString proposed = dir.file("Anna Muster.pdf");
    Seen seen;
    std::unique_ptr<platform::PrintJob> job = showPrintDialog(proposed, true, seen);
    ASSERT_TRUE(job && job->isActive());
    job->painter().drawText(QPointF(40, 40), QStringLiteral("Beurteilungsbogen für: Anna Muster"));
    EXPECT_EQ(job->finish(), QString());
    qInstallMessageHandler(before);
    EXPECT_EQ(qtSays, QStringList());
    EXPECT_EQ(pdf::info(proposed, "Title"), "Anna Muster");
}

TEST_F(RealPrintDialog, WithAPrinterTheDefaultPrinterStaysChosenBesideTheProposedFile)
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
    TempDir dir;
    const QString proposed = dir.file("Satzliste Deutsch.pdf");
    Seen seen;
    EXPECT_EQ(showPrintDialog(proposed, false, seen), nullptr);
    EXPECT_EQ(seen.printer, QString::fromLatin1(CupsServer::kPrinter));
    EXPECT_FALSE(seen.intoFile);
    EXPECT_EQ(seen.file, proposed);
    EXPECT_FALSE(QFile::exists(proposed));
}

}  // namespace
