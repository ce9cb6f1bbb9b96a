// "Nach Aktualisierungen suchen..." in the real program, against the local
// update server (tools/update_server.py) instead of the maker's host: the
// sheet tells a newer version and offers the download, and with the running
// version as the latest it says that there is none.

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QVersionNumber>

#include "WalkSteps.h"
#include "WalkTest.h"

namespace {

// The local update server, answering every request with `latest` as the
// newest version.
class UpdateServer {
public:
    explicit UpdateServer(const QString& latest)
    {
        m_process.setProgram(QStringLiteral("python3"));
        m_process.setArguments({QStringLiteral(QM_TEST_SOURCE_DIR "/tools/update_server.py"), QStringLiteral("--port"),
                                QStringLiteral("0"), QStringLiteral("--latest"), latest});
        // Its request log is of no interest here.
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start();
        if (!m_process.waitForStarted(10000))
            return;
        // The first line it prints is its address; a busy machine may take a
        // while to start Python (half a minute at a load of eight times the
        // cores).
        const QDeadlineTimer deadline(180000);
        while (!m_process.canReadLine() && m_process.state() == QProcess::Running && !deadline.hasExpired())
            m_process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
        if (m_process.canReadLine())
            m_address = QString::fromUtf8(m_process.readLine()).trimmed();
    }
    ~UpdateServer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    QString address() const { return m_address; }

private:
    QProcess m_process;
    QString m_address;
};

class UpdateCheckWalk : public WalkTest {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
            GTEST_SKIP() << "python3 is missing (Debian package python3)";
        WalkTest::SetUp();
    }
    void TearDown() override
    {
        qunsetenv("QM_UPDATE_HOST");
        WalkTest::TearDown();
    }

    // Runs the check from the menu bar ("Nach Aktualisierungen suchen..." is
    // the last item of "Hilfe"); the sheet's window id, or empty.
    QString checkForUpdates(const x11::Program& program, const QString& main)
    {
        walksteps::chooseLastItem(x, main, 3);
        if (HasFatalFailure())
            return QString();
        return x.waitForWindow(QStringLiteral("^Aktualisierungen$"), 30000, program.pid());
    }

    // Pixels of `rect` in `picture` that differ from `background`.
    static int differingPixels(const QImage& picture, const QRect& rect, QRgb background)
    {
        int differing = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int xx = rect.left(); xx <= rect.right(); ++xx)
                differing += picture.pixel(xx, y) != background;
        return differing;
    }
};

TEST_F(UpdateCheckWalk, ANewerVersionIsOfferedAndTheSameVersionIsNot)
{
    // The sheet has a fixed size and places its controls itself.
    const QSize sheetSize(486, 224);
    const QRect downloadButton(356, 77, 110, 22);
    const QRect message(79, 111, 387, 63);
    const QPoint closeButton(356 + 55, 182 + 11);
    const QPoint plainBackground(340, 88);  // between the latest version and the Download button

    const QVersionNumber running = QVersionNumber::fromString(QStringLiteral(QM_PROJECT_VERSION));
    const QVersionNumber newer(running.majorVersion(), running.minorVersion(), running.microVersion() + 1);
    struct Case {
        QString latest;
        bool offered;
        QString shot;
    };
    const Case cases[] = {{newer.toString(), true, QStringLiteral("update-check-newer")},
                          {running.toString(), false, QStringLiteral("update-check-none")}};
    QImage messages[2];
    for (int i = 0; i < 2; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.latest.toStdString());
        UpdateServer server(c.latest);
        ASSERT_FALSE(server.address().isEmpty()) << "the update server did not start";
        qputenv("QM_UPDATE_HOST", server.address().toUtf8());

        x11::Program program(x);
        ASSERT_TRUE(program.writePreferences());
        ASSERT_TRUE(program.start());
        const QString main = program.mainWindow();
        ASSERT_FALSE(main.isEmpty()) << program.output().toStdString();

        const QString sheet = checkForUpdates(program, main);
        ASSERT_FALSE(sheet.isEmpty()) << "front window: " << x.title(x.activeWindow()).toStdString() << "\n"
                                      << program.output().toStdString();
        // The sheet is filled before it shows.
        const QImage picture = walksteps::drawnPicture(x, sheet);
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.size(), sheetSize);
        picture.save(x11::shotPath(c.shot));
        EXPECT_EQ(differingPixels(picture, downloadButton, picture.pixel(plainBackground)) > 200, c.offered);
        messages[i] = picture.copy(message);

        // "Schließen" ends the sheet; the program goes on and quits as usual.
        x.click(sheet, closeButton);
        EXPECT_TRUE(x.waitForWindowGone(sheet));
        ASSERT_TRUE(program.quit()) << program.output().toStdString();
        EXPECT_EQ(program.exitCode(), 0);
    }
    // The two sheets say different things.
    EXPECT_NE(messages[0], messages[1]);
}

TEST_F(UpdateCheckWalk, StrgQWhileTheCheckWaitsEndsTheProgram)
{
    // A server that takes the connection and never answers: the check waits
    // (up to 15 s, then it would show its sheet).
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    qputenv("QM_UPDATE_HOST", QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()).toUtf8());

    x11::Program program(x);
    ASSERT_TRUE(program.writePreferences());
    ASSERT_TRUE(program.start());
    const QString main = program.mainWindow();
    ASSERT_FALSE(main.isEmpty()) << program.output().toStdString();
    walksteps::chooseLastItem(x, main, 3);
    ASSERT_FALSE(HasFatalFailure());
    const QString wait = x.waitForWindow(QStringLiteral("^Bitte warten\\.\\.\\.$"), 30000, program.pid());
    ASSERT_FALSE(wait.isEmpty()) << program.output().toStdString();

    // Quitting ends the wait: no sheet, and the program ends.
    EXPECT_TRUE(x.activate(main));
    x.key(QStringLiteral("ctrl+q"));
    ASSERT_TRUE(program.waitForExit(60000)) << "front window: " << x.title(x.activeWindow()).toStdString() << "\n"
                                            << program.output().toStdString();
    EXPECT_EQ(program.exitCode(), 0);
}

}  // namespace
