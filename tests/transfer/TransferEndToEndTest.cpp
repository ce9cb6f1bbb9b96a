// The real transfer under X11. The test starts its own X server (Xvfb, on a
// display number it picks itself) with openbox, a receiver program standing
// in for the word processor, and App with the real clipboard and the real
// Linux scripts. It captures the receiver as the target when it becomes
// active, switches back to a window of our own and transfers, along every
// path, texts that must arrive in the receiver's text area unchanged.
// Skips only where Xvfb, openbox, xdotool or xprop is missing.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>

#include "App.h"
#include "FakeServices.h"
#include "ProcessScriptRunner.h"
#include "QtServices.h"
#include "Scripts.h"
#include "X11Session.h"
#include "HandedOver.h"

static void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.left(200).toStdString() << (text.size() > 200 ? "…" : "") << '"';
}

namespace {

QString fileText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// One X session for the whole program: Xvfb, openbox, our QApplication on it,
// App with the real clipboard and the Linux scripts, and a window of our own.
class TransferEndToEnd : public ::testing::Test {
protected:
    static inline std::string s_skip;
    static inline std::string s_failure;
    static inline bool s_layouts = false;  // setxkbmap can switch the keyboard layout
    static inline x11::Session* s_x = nullptr;
    static inline QTemporaryDir* s_dir = nullptr;
    static inline QApplication* s_qapp = nullptr;
    static inline App* s_app = nullptr;
    // The fake dialogs App holds (behind its own wrapper).
    static inline fakes::Dialogs* s_dialogs = nullptr;
    static inline QPlainTextEdit* s_own = nullptr;  // shows any stray paste
    static inline int s_argc = 1;
    static inline char s_name[] = "transfer_e2e";
    static inline char* s_argv[] = {s_name, nullptr};

    static void SetUpTestSuite()
    {
        if (const QString missing = x11::Session::missingTools(); !missing.isEmpty()) {
            s_skip = missing.toStdString();
            return;
        }
        s_x = new x11::Session;
        if (!s_x->start(QSize(1024, 768))) {
            s_failure = s_x->error().toStdString();
            return;
        }
        // Our own QApplication lives on that display too.
        ::setenv("DISPLAY", s_x->display().toLocal8Bit().constData(), 1);
        ::unsetenv("WAYLAND_DISPLAY");
        // A German keyboard layout, as a teacher's desktop has; the direct
        // paths are tried on a US one too.
        s_layouts = s_x->setKeyboardLayout(QStringLiteral("de"));
        qputenv("QT_QPA_PLATFORM", "xcb");
        s_qapp = new QApplication(s_argc, s_argv);
        s_dir = new QTemporaryDir;

        platform::Services services = platform::makeQtServices();
        auto dialogs = std::make_unique<fakes::Dialogs>();  // nothing modal may block
        s_dialogs = dialogs.get();
        services.dialogs = std::move(dialogs);
        services.scripts = std::make_unique<platform::ProcessScriptRunner>(QStringLiteral(QM_LINUX_SCRIPTS));
        s_app = new App(std::move(services));

        s_own = new QPlainTextEdit;
        s_own->setWindowTitle(QStringLiteral("Quillmark"));
        s_own->resize(300, 100);
        s_own->show();
        if (!QTest::qWaitForWindowExposed(s_own, 5000))
            s_failure = "our own window never showed";
    }

    static void TearDownTestSuite()
    {
        delete s_own;
        delete s_app;
        delete s_qapp;
        delete s_dir;
        delete s_x;
    }

    void SetUp() override
    {
        if (!s_skip.empty())
            GTEST_SKIP() << s_skip;
        ASSERT_TRUE(s_failure.empty()) << s_failure;
        received = s_dir->filePath(QString::fromLatin1(
            ::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".txt");
        s_app->setPrefs(std::make_unique<PreferencesClass>());
    }

    void TearDown() override { stopReceiver(); }

    App& app() { return *s_app; }
    platform::ScriptRunner& scripts() { return *s_app->services().scripts; }

    bool activateOwnWindow()
    {
        s_x->xdotool({"windowactivate", QString::number(s_own->winId())});
        return QTest::qWaitFor([&] { return s_own->isActiveWindow(); }, 5000);
    }

    bool receiverActive()
    {
        receiverOutput += QString::fromUtf8(receiver.readAllStandardOutput());
        return receiverOutput.trimmed().endsWith(QLatin1String("ready"));
    }

    // Starts the receiver (under another program name when given, through a
    // link of that name; holding the clipboard when a text is given) and
    // waits until its window is active.
    bool startReceiver(const QString& programName = QString(), const QString& clipboardText = QString())
    {
        QString program = QStringLiteral(QM_RECEIVER);
        if (!programName.isEmpty()) {
            program = s_dir->filePath(programName);
            QFile::remove(program);
            QFile::link(QStringLiteral(QM_RECEIVER), program);
        }
        QFile::remove(received);
        receiverOutput.clear();
        QStringList args{received};
        if (!clipboardText.isEmpty())
            args << clipboardText;
        receiver.start(program, args);
        if (!receiver.waitForStarted(5000))
            return false;
        if (!QTest::qWaitFor([&] { return receiverActive(); }, 3000)) {
            const QString window = s_x->xdotool({"search", "--sync", "--onlyvisible", "--pid",
                                            QString::number(receiver.processId())})
                                       .section('\n', 0, 0);
            s_x->xdotool({"windowactivate", window});
        }
        return QTest::qWaitFor([&] { return receiverActive(); }, 5000);
    }

    void stopReceiver()
    {
        if (receiver.state() != QProcess::NotRunning) {
            receiver.terminate();
            if (!receiver.waitForFinished(3000)) {
                receiver.kill();
                receiver.waitForFinished(3000);
            }
        }
    }

    // Waits until the receiver's text is `expected`; its text then.
    QString receivedWhenItIs(const QString& expected, int ms = 5000)
    {
        (void)QTest::qWaitFor([&] { return fileText(received) == expected; }, ms);
        return fileText(received);
    }

    QString received;  // the receiver's text, written at every change
    QProcess receiver;
    QString receiverOutput;
};

// A report of 120,000 characters (more than the 128 KiB Linux allows in one
// argument) with letters that typing loses on X11.
QString longReport()
{
    QString text;
    for (int i = 1; text.size() < 120000; ++i)
        text += QStringLiteral("%1. René, Chloé, Zoë, Şükrü, Dženan, ß, `^´ übt fleißig „gut“.\n").arg(i);
    text.truncate(120000);
    return text;
}

TEST_F(TransferEndToEnd, CapturesTheReceiverAndPastesAFormedSentenceIntoIt)
{
    // A window of our own in front: never captured.
    ASSERT_TRUE(activateOwnWindow());
    EXPECT_EQ(transfer::scripts::getFrontprocess(scripts()), "QMMb");
    app().Event_Deactivate();
    EXPECT_EQ(app().prefs()->GetTargetProcessName(), "");

    // The receiver becomes active and is captured as the target.
    ASSERT_TRUE(startReceiver()) << "the receiver never became active";
    app().Event_Deactivate();
    EXPECT_EQ(app().prefs()->GetTargetProcessName(), "qm_receiver");
    const QString creator = app().prefs()->GetTargetProcessCreator();
    EXPECT_EQ(creator.size(), 4) << creator.toStdString();
    EXPECT_NE(creator, "QMMb");

    // Back to our own window, as when the teacher clicks "Übernehmen".
    ASSERT_TRUE(activateOwnWindow());
    const QString sentence = app().QM_formSentence(
        QStringLiteral("#Er/Sie# löst Aufgaben gründlich und zügig; _s Heft ist übersichtlich."), false,
        QStringLiteral("Anaïs"));
    ASSERT_EQ(sentence, QStringLiteral("Sie löst Aufgaben gründlich und zügig; Anaïs' Heft ist übersichtlich."));
    EXPECT_EQ(app().TransferSentence(sentence), 0);
    // Handed over with one blank after it, for the next sentence to follow.
    const QString sent = handedOver(sentence);
    EXPECT_EQ(receivedWhenItIs(sent), sent);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), sent);  // the paste path leaves it there
    EXPECT_EQ(s_own->toPlainText(), QString());
}

TEST_F(TransferEndToEnd, DirectPathsBringALongReportWholeIntoTheCapturedTargetAndRestoreTheClipboard)
{
    const QString report = longReport();
    ASSERT_EQ(report.size(), 120000);
    ASSERT_GT(report.toUtf8().size(), 131072);
    struct Path {
        const char* program;  // the receiver's name: captured as the target
        const char* creator;  // the creator code the path is for
    } paths[] = {{"winword.exe", "MSWD"}, {"qm_receiver", "C#+A"}};
    const QStringList layouts = s_layouts ? QStringList{"de", "us"} : QStringList{QString()};
    for (const QString& layout : layouts) {
        if (!layout.isEmpty()) {
            ASSERT_TRUE(s_x->setKeyboardLayout(layout));
        }
        for (const Path& path : paths) {
            SCOPED_TRACE(QStringLiteral("%1 on a %2 keyboard").arg(path.creator, layout).toStdString());
            // The receiver, another program, holds the clipboard with two formats.
            ASSERT_TRUE(startReceiver(QString::fromLatin1(path.program), QStringLiteral("Alter Inhalt ä")))
                << "the receiver never became active";
            app().Event_Deactivate();
            ASSERT_EQ(app().prefs()->GetTargetProcessName(), path.program);
            app().prefs()->SetTargetProcessCreator(QString::fromLatin1(path.creator));
            app().prefs()->SetConnectionType(QStringLiteral("ConectCustom"));

            // "Übernehmen" in our own window.
            ASSERT_TRUE(activateOwnWindow());
            app().TransferSentence(report);
            // Its lines as they are; its end, a line end, becomes one blank.
            const QString sent = handedOver(report.trimmed());
            EXPECT_EQ(receivedWhenItIs(sent), sent);
            EXPECT_EQ(s_own->toPlainText(), QString());

            // The clipboard holds what it held before, every format of it.
            const QMimeData* now = QGuiApplication::clipboard()->mimeData();
            ASSERT_TRUE(now);
            EXPECT_EQ(now->text(), QStringLiteral("Alter Inhalt ä"));
            EXPECT_EQ(now->data(QStringLiteral("application/x-qm-receiver")), QByteArray("eigenes Format"));
            EXPECT_TRUE(s_dialogs->log.isEmpty()) << s_dialogs->log.join(" / ").toStdString();
            stopReceiver();
        }
    }
    if (s_layouts)
        s_x->setKeyboardLayout(QStringLiteral("de"));
}

TEST_F(TransferEndToEnd, CaptureTableOfRealPrograms)
{
    struct Case {
        const char* program;
        const char* creator;   // as getFrontprocess answers
        const char* name;      // as getFrontprocessname answers
        const char* stored;    // the target name afterwards
    } cases[] = {
        {"soffice.bin", "SOFF", "soffice.bin", "LibreOffice"},
        {"pcmanfm", "MACS", "Finder", "Alt"},  // a file manager answers as the Finder
        {"winword.exe", "MSWD", "winword.exe", "winword.exe"},
        {"abiword", "ABIW", "abiword", "abiword"},
        // A name with a line end is stored without it, and the preferences
        // file keeps every other value.
        // (xprop shows the line end of its window class as "\n")
        {"\nUseDuForm=true", "\\nUs", "\nUseDuForm=true", "UseDuForm=true"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        ASSERT_TRUE(startReceiver(QString::fromLatin1(c.program))) << "the receiver never became active";
        EXPECT_EQ(transfer::scripts::getFrontprocess(scripts()).trimmed(), c.creator);
        EXPECT_EQ(transfer::scripts::getFrontprocessname(scripts()), c.name);
        app().prefs()->SetTargetProcessname(QStringLiteral("Alt"));
        app().Event_Deactivate();
        EXPECT_EQ(app().prefs()->GetTargetProcessName(), c.stored);

        const QString stored = QString::fromLatin1(c.stored);
        if (stored.contains('=')) {
            app().prefs()->SetListFontName(QStringLiteral("DejaVu Serif"));
            ASSERT_TRUE(app().SavePrefs(*app().prefs()));
            const auto read = app().ReadPrefs();
            EXPECT_EQ(read->GetTargetProcessName(), stored);
            EXPECT_FALSE(read->GetUseDu());
            EXPECT_EQ(read->GetListFontName(), QStringLiteral("DejaVu Serif"));
        } else if (stored != QLatin1String("Alt")) {
            // The paste finds the program under the stored name.
            ASSERT_TRUE(activateOwnWindow());
            app().prefs()->SetConnectionType(QStringLiteral("ConnectGeneric"));
            const QString text = QStringLiteral("Grüße an %1").arg(QString::fromLatin1(c.program));
            app().TransferSentence(text);
            EXPECT_EQ(receivedWhenItIs(handedOver(text)), handedOver(text));
        }
        stopReceiver();
    }
}

TEST_F(TransferEndToEnd, PasteScriptFindsTheTargetByEachOfItsNamesAndNeverPastesIntoUs)
{
    ASSERT_TRUE(startReceiver()) << "the receiver never became active";
    struct Case {
        const char* name;
        bool reaches;
    } cases[] = {
        {"qm_receiver", true},                       // its process name
        {"QM_RECEIVER", true},                       // in any case
        {"qm_receiver.desktop", true},               // its desktop entry
        {"de.example.qm_receiver.desktop", true},    // a reverse-domain desktop entry
        {"", false},                                 // no target: no keys
        {"abiword", false},                          // not running: no keys
        {"transfer_e2e", false},                     // our own program: never
    };
    QString expected;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(activateOwnWindow());
        const QString text = QStringLiteral("[%1 %2]").arg(++n).arg(QString::fromLatin1(c.name));
        app().services().clipboard->setText(text);
        QElapsedTimer clock;
        clock.start();
        const platform::ScriptResult result =
            scripts().execute(transfer::scripts::kSetSelectionWithPaste, {QString::fromLatin1(c.name)});
        if (c.reaches) {
            EXPECT_TRUE(result.ok());
            EXPECT_TRUE(app().services().clipboard->waitUntilTaken(result.output, 3000));
            expected += text;
            EXPECT_EQ(receivedWhenItIs(expected), expected);
        } else {
            EXPECT_TRUE(result.output.isEmpty());
            EXPECT_EQ(result.exitCode, *c.name ? 2 : 0);
            EXPECT_LT(clock.elapsed(), 3000);  // returned without waiting for a paste
            QTest::qWait(300);                 // a stray Ctrl+V would land by now
            EXPECT_EQ(fileText(received), expected);
            EXPECT_TRUE(s_own->isActiveWindow());
            EXPECT_EQ(s_own->toPlainText(), QString());
        }
    }
}

// The teacher may still hold a key of the shortcut that started the transfer:
// Ctrl+Shift+V or Alt+Ctrl+V would be another command (or none) in the target.
TEST_F(TransferEndToEnd, AModifierStillHeldNeitherChangesThePasteNorStaysDown)
{
    ASSERT_TRUE(startReceiver()) << "the receiver never became active";
    app().prefs()->SetTargetProcessname(QStringLiteral("qm_receiver"));
    app().prefs()->SetConnectionType(QStringLiteral("ConnectGeneric"));
    QString expected;
    for (const char* held : {"shift", "alt", "ctrl"}) {
        SCOPED_TRACE(held);
        ASSERT_TRUE(activateOwnWindow());
        s_x->xdotool({"keydown", QString::fromLatin1(held)});
        const QString text = QStringLiteral("[%1 gehalten]").arg(QString::fromLatin1(held));
        app().TransferSentence(text);
        expected += handedOver(text);
        EXPECT_EQ(receivedWhenItIs(expected), expected);
        // Let go, and never pressed again by us: no key stays down.
        EXPECT_EQ(QGuiApplication::queryKeyboardModifiers(), Qt::NoModifier);
        s_x->xdotool({"keyup", QString::fromLatin1(held)});
    }
    EXPECT_TRUE(s_dialogs->log.isEmpty()) << s_dialogs->log.join(" / ").toStdString();
}

}  // namespace

int main(int argc, char** argv)
{
    // Never the real home folder.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
    QStandardPaths::setTestModeEnabled(true);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
