// Start-up and shut-down: the order of the Open event, the two start-up
// flags, the first-launch chooser, the missing database and the quit.
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTextStream>
#include <csignal>
#include <functional>
#include <utility>

#include <QTest>
#include <QThread>
#include <atomic>
#include <memory>
#include <optional>

#include "AboutDialog.h"
#include "FifoWatch.h"
#include "OKDialog.h"
#include "SingleInstance.h"
#include "FileTypes.h"
#include "FirstLaunchChooser.h"
#include "SentenceDbFixture.h"
#include "AppFixture.h"

namespace {

const QString kGerman = "Rodazizizaroveverid2010.avo";
const QString kSwiss = "Rurizazaririvuzezoz2010-Schweiz.rbd";

// A main window that notes the state of start-up when it is made.
class FakeMainWindow : public QWidget {
public:
    QStringList* events = nullptr;
    bool refuseClose = false;
    std::function<void()> onPaint;
    std::function<void(QCloseEvent*)> onClose;

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (onPaint)
            std::exchange(onPaint, nullptr)();
    }
    void closeEvent(QCloseEvent* e) override
    {
        if (events)
            *events << QStringLiteral("close asked, database open %1")
                           .arg(App::instance().sentenceDatabase() && App::instance().sentenceDatabase()->isOpen());
        if (refuseClose)
            e->ignore();
        if (onClose)
            onClose(e);
    }
};

class LifecycleTest : public AppFixture {
protected:
    LifecycleTest() : AppFixture({.menu = true}) {}
    void SetUp() override
    {
        AppFixture::SetUp();
        QDir(home.path()).mkpath("work");
        QDir(home.path()).mkpath("config");
        fake->paths->working = home.file("work");
        fake->paths->prefs = home.file("config");
        fake->scripts->log = &scriptLog;
        appwindows::registry().sentenceWindow = [this]() -> QWidget* {
            if (!main) {
                main = new FakeMainWindow;
                main->events = &events;
                events << QStringLiteral("main window made, flags %1 %2, database %3")
                              .arg(app->appIsStartingUp())
                              .arg(app->isStartingUp())
                              .arg(app->sentenceDatabase() && app->sentenceDatabase()->isOpen() ? app->sentenceDatabase()->pBestNoteString
                                                                                  : "closed");
            }
            return main;
        };
        appwindows::registry().prepareSentenceWindow = nullptr;
        appwindows::registry().discardPreparedSentenceWindow = nullptr;
        app->setQuitHandler([this](int code) {
            quits.push_back(code);
            events << QStringLiteral("quit %1, database open %2, preferences saved %3")
                          .arg(code)
                          .arg(app->sentenceDatabase() && app->sentenceDatabase()->isOpen())
                          .arg(QFile::exists(prefsFile()));
        });
    }
    QString prefsFile() const { return QDir(fake->paths->prefs).filePath("de.quillmark.qm11.prf"); }
    void makeDatabase(const QString& name, int bestGrade)
    {
        SentenceDbFixture db(QDir(fake->paths->working).filePath(name));
        db.saetze("Arbeitsverhalten", "Fleiß", "Alle", bestGrade, 1, 4, 1, {"_ arbeitet gut."});
        db.close();
    }
    void writePrefs(const QString& version, const QString& database)
    {
        PreferencesClass prefs;
        prefs.SetSentencesDBName(database);
        const QStringList parts = version.split('.');
        VersionInfo v(version, parts.value(0), parts.value(1), parts.value(2), version);
        QFile file(prefsFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QTextStream out(&file);
        prefs.Write(out, v);
    }
    // The chooser notes the flags and picks a country.
    void answerChooser(int country)
    {
        fake->dialogs->execAnswers.push_back([this, country](QDialog& d) {
            auto& chooser = static_cast<FirstLaunchChooser&>(d);
            events << QStringLiteral("chooser, flags %1 %2, database %3")
                          .arg(app->appIsStartingUp())
                          .arg(app->isStartingUp())
                          .arg(app->sentenceDatabase() ? "made" : "none");
            // The teacher switches to another program meanwhile: no capture.
            app->applicationDeactivated();
            chooser.CountrySegmentedButton->setSelected(country);
            chooser.DoneButton->click();
            return 1;
        });
    }
    // Runs the application events as main() does, until start-up is over.
    void startUp()
    {
        events << QStringLiteral("made, flags %1 %2").arg(app->appIsStartingUp()).arg(app->isStartingUp());
        app->connectApplicationEvents();
        for (int i = 0; i < 50 && !app->startUpEnded() && quits.empty(); ++i)
            QCoreApplication::processEvents();
        events << QStringLiteral("started, flags %1 %2").arg(app->appIsStartingUp()).arg(app->isStartingUp());
    }

    QStringList events;
    QStringList scriptLog;
    QPointer<FakeMainWindow> main;
};

TEST_F(LifecycleTest, FirstStartShowsTheChooserBeforeTheDatabaseAndOpensTheChosenOne)
{
    makeDatabase(kGerman, 1);
    makeDatabase(kSwiss, 6);
    answerChooser(1);
    // A file handed over at launch waits until start-up has ended.
    app->openDocumentWhenStarted("/tmp/liste.txt");
    startUp();
    EXPECT_TRUE(fake->dialogs->log.last().startsWith("plain Can't open file of type application/text\n"))
        << fake->dialogs->log.last().toStdString();
    EXPECT_EQ(events, QStringList({"made, flags 0 0", "chooser, flags 1 0, database none",
                                   "main window made, flags 1 1, database 6", "started, flags 0 0"}));
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(app->startUpEnded());
    ASSERT_TRUE(AboutDialog::exists()) << "made after the Open event";
    EXPECT_FALSE(AboutDialog::instance().isVisible());
    EXPECT_EQ(AboutDialog::instance().VersionInfoText->text(), "11.5.5 Build 70");
    EXPECT_TRUE(scriptLog.isEmpty()) << "no target capture while starting up";
    // The choice is kept at once: a session that ends without a quit (the
    // X server goes) does not ask for the country again at the next start.
    ASSERT_TRUE(QFile::exists(prefsFile())) << "the choice was not written";
    {
        PreferencesClass written;
        QFile file(prefsFile());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QTextStream in(&file);
        written.Read(in);
        EXPECT_EQ(written.GetSentencesDBName(), kSwiss);
        EXPECT_TRUE(written.AppVersionEqualToVersionLastSaved(VersionInfo()));
    }
    QFile::remove(prefsFile());

    // Quit: the windows first, then the database, then (Close event) the file.
    events.clear();
    app->DoQuit();
    app->Event_Close();
    EXPECT_EQ(events, QStringList({"close asked, database open 1", "quit 0, database open 0, preferences saved 0"}));
    ASSERT_TRUE(QFile::exists(prefsFile()));
    PreferencesClass saved;
    QFile file(prefsFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QTextStream in(&file);
    saved.Read(in);
    // The chosen country's database with its full path: a start from
    // another folder finds it again.
    EXPECT_EQ(saved.GetSentencesDBName(), QDir::toNativeSeparators(QDir(fake->paths->working).filePath(kSwiss)));
    EXPECT_EQ(saved.GetVersionLastSaved().left(4), "11.5");
}

TEST_F(LifecycleTest, TheChooserComesBackOnlyForAnotherVersion)
{
    makeDatabase(kGerman, 1);
    struct Case {
        QString version;
        bool chooser;
    };
    for (const Case& c : {Case{"11.4.2", true}, Case{"11.5.5", false}, Case{"11.5.1", false}, Case{"10.5.5", true}}) {
        SCOPED_TRACE(c.version.toStdString());
        TearDown();
        SetUp();
        quits.clear();  // closing the last case's windows ended its program
        writePrefs(c.version, kGerman);
        answerChooser(0);
        startUp();
        EXPECT_EQ(fake->dialogs->log.contains("exec FirstLaunchChooser"), c.chooser);
        EXPECT_TRUE(app->startUpEnded());
    }
}

// A logout while the first start's chooser is open: the choice is the
// teacher's. Where the session manager lets the program ask, the logout is
// cancelled and she chooses; where it may not ask, the program ends at the
// manager's last word and writes no preferences with a country she did not
// choose (the next start asks again).
TEST_F(LifecycleTest, ALogoutWhileTheChooserIsOpenChoosesNothingForTheTeacher)
{
    makeDatabase(kGerman, 1);
    makeDatabase(kSwiss, 6);
    for (const bool mayAsk : {true, false}) {
        SCOPED_TRACE(mayAsk ? "may ask" : "may not ask");
        TearDown();
        SetUp();
        quits.clear();
        QFile::remove(prefsFile());  // a first start
        fake->dialogs->execAnswers.push_back([this, mayAsk](QDialog& d) {
            auto& chooser = static_cast<FirstLaunchChooser&>(d);
            if (mayAsk) {
                EXPECT_FALSE(app->sessionEndRequested(true)) << "the logout is cancelled";
                EXPECT_FALSE(QFile::exists(prefsFile()));
                chooser.CountrySegmentedButton->setSelected(1);
                chooser.DoneButton->click();
                return 1;
            }
            EXPECT_TRUE(app->sessionEndRequested(false));
            app->sessionEnd().saveStateRequest();
            // The manager's last word.
            QEvent die(QEvent::Quit);
            QCoreApplication::sendEvent(qApp, &die);
            return 0;  // closed as the program ends, "Weiter" never pressed
        });
        startUp();
        if (mayAsk) {
            EXPECT_TRUE(quits.empty());
            ASSERT_TRUE(main && main->isVisible());
            EXPECT_EQ(app->prefs()->GetSentencesDBName(),
                      QDir::toNativeSeparators(QDir(fake->paths->working).filePath(kSwiss)));
            EXPECT_TRUE(QFile::exists(prefsFile()));
            continue;
        }
        EXPECT_EQ(quits, std::vector<int>({0}));
        EXPECT_TRUE(main.isNull()) << "nothing starts after the end";
        app->Event_Close();
        EXPECT_FALSE(QFile::exists(prefsFile())) << "no country was chosen for her";
    }
}

// The settings a teacher changes while working are written a moment after
// the change, with no end of the program: a crash or the X server ending
// does not take them.
TEST_F(LifecycleTest, ThePreferencesAreWrittenAMomentAfterTheyChange)
{
    makeDatabase(kGerman, 1);
    writePrefs("11.5.5", kGerman);
    startUp();
    ASSERT_TRUE(app->startUpEnded());
    PreferencesClass& prefs = *app->prefs();
    prefs.SetLastClass(6);
    prefs.SetTargetProcessname("Writer");
    prefs.SetLinkLocked(true);
    const auto written = [this] {
        QFile file(prefsFile());
        if (!file.open(QIODevice::ReadOnly))
            return PreferencesClass();
        QTextStream in(&file);
        PreferencesClass read;
        read.Read(in);
        return read;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return written().GetLastClass() == 6; }, 5000)) << "not written";
    EXPECT_EQ(written().GetTargetProcessName(), "Writer");
    EXPECT_TRUE(written().GetLinkLocked());
    EXPECT_TRUE(quits.empty());
    EXPECT_EQ(QDir(fake->paths->prefs).entryList(QDir::Files | QDir::Hidden).filter("qm11"),
              QStringList({"de.quillmark.qm11.prf"}))
        << "written whole, in place";

    // Written at once (as "Sichern" in the preferences does): not again a
    // moment later.
    prefs.SetLastClass(7);
    ASSERT_TRUE(app->SavePrefs(prefs));
    ASSERT_EQ(written().GetLastClass(), 7);
    ASSERT_TRUE(QFile::remove(prefsFile()));
    QTest::qWait(1500);
    EXPECT_FALSE(QFile::exists(prefsFile())) << "written twice";
}

// A FIFO where the preferences are read at start is no preferences file: the
// start neither waits on it nor fails, it goes on as with an unreadable file.
TEST_F(LifecycleTest, AFifoWhereThePreferencesAreIsNoFileAndTheStartGoesOn)
{
    makeDatabase(kGerman, 1);
    for (const QString name : {"de.quillmark.qm11.prf", "de.quillmark.qm10.prf"}) {
        SCOPED_TRACE(name.toStdString());
        TearDown();
        SetUp();
        quits.clear();
        const FifoWatch fifo(QDir(fake->paths->prefs).filePath(name));
        ASSERT_TRUE(fifo.made());
        answerChooser(0);
        startUp();
        EXPECT_FALSE(fifo.released()) << "the start waited on the FIFO";
        EXPECT_TRUE(app->startUpEnded());
        EXPECT_TRUE(fake->dialogs->log.contains("exec FirstLaunchChooser")) << "read as no preferences";
        EXPECT_TRUE(main && main->isVisible());
    }
}

// SIGTERM or SIGHUP while the program starts ends it at once, whether the
// event loop runs yet or the start holds it up (here the first-launch
// chooser, in place of a start that hangs).
TEST_F(LifecycleTest, ASignalWhileStartingEndsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        int signal;
        bool inOpenEvent;
    } cases[] = {{SIGTERM, false}, {SIGHUP, false}, {SIGTERM, true}, {SIGHUP, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "signal " << c.signal << (c.inOpenEvent ? " in the Open event" : ""));
        EXPECT_EXIT(
            {
                makeDatabase(kGerman, 1);
                // As main does.
                App::catchSessionEndSignalsWhileStarting();
                if (c.inOpenEvent) {
                    fake->dialogs->execAnswers.push_back([&c](QDialog&) {
                        ::raise(c.signal);
                        QThread::sleep(3);  // held up, the event loop serving nothing
                        return 0;
                    });
                } else {
                    ::raise(c.signal);
                }
                app->connectSessionEndSignals();
                startUp();
                QTest::qWait(1000);
                ::_exit(0);
            },
            ::testing::KilledBySignal(c.signal), "");
    }
}

TEST_F(LifecycleTest, WithoutADatabaseTheMessageIsShownAndTheProgramQuitsWithoutAMainWindow)
{
    answerChooser(0);
    fake->dialogs->execAnswers.push_back([this](QDialog& d) {
        events << QStringLiteral("%1 \"%2\", flags %3 %4")
                      .arg(d.objectName(), d.findChild<QLabel*>("HeaderText")->text())
                      .arg(app->appIsStartingUp())
                      .arg(app->isStartingUp());
        EXPECT_EQ(d.findChild<QLabel*>("SubText")->text(), "Die Datenbank mit den Formulierungshilfen wurde nicht gefunden!");
        EXPECT_EQ(d.findChild<QPushButton*>("OKButton")->text(), "OK");
        return 1;
    });
    startUp();  // the open dialog is cancelled: the fake has no answer
    EXPECT_EQ(events, QStringList({"made, flags 0 0", "chooser, flags 1 0, database none",
                                   "OKDialog \"Formulierungshilfen nicht gefunden!\", flags 1 1",
                                   "quit 0, database open 0, preferences saved 1", "started, flags 0 0"}));
    EXPECT_TRUE(fake->dialogs->log.contains("open Datenbank auswählen..."));
    EXPECT_EQ(quits, std::vector<int>({0}));
    EXPECT_TRUE(main.isNull()) << "no main window is made";
    EXPECT_FALSE(app->startUpEnded());
    // Written once the choice was made (above); the Close event saves the
    // preferences again, with the chooser's choice.
    QFile::remove(prefsFile());
    app->Event_Close();
    EXPECT_TRUE(QFile::exists(prefsFile()));
}

TEST_F(LifecycleTest, TheMainWindowIsMadeWhileAWorkerThreadOpensTheDatabase)
{
    makeDatabase(kGerman, 1);
    writePrefs("11.5.5", kGerman);
    appwindows::registry().prepareSentenceWindow = [this] {
        events << QStringLiteral("controls made, database %1, opening ahead %2")
                      .arg(app->sentenceDatabase() && app->sentenceDatabase()->isOpen() ? "open" : "not open")
                      .arg(app->sentenceDBOpeningAhead());
    };
    appwindows::registry().discardPreparedSentenceWindow = [this] { events << QStringLiteral("discarded"); };
    startUp();
    EXPECT_EQ(events, QStringList({"made, flags 0 0", "controls made, database not open, opening ahead 1",
                                   "main window made, flags 1 1, database 1", "started, flags 0 0"}));
    EXPECT_TRUE(main->isVisible());
    EXPECT_FALSE(app->sentenceDBOpeningAhead()) << "the connection opened ahead is the one in use";
    ASSERT_TRUE(app->sentenceDatabase() && app->sentenceDatabase()->isOpen());
    EXPECT_EQ(app->sentenceDatabase()->databaseFile(), QFileInfo(QDir(fake->paths->working).filePath(kGerman)).absoluteFilePath());
}

TEST_F(LifecycleTest, TheRestOfStartUpWaitsUntilTheMainWindowIsPainted)
{
    makeDatabase(kGerman, 1);
    writePrefs("11.5.5", kGerman);
    const auto make = appwindows::registry().sentenceWindow;
    appwindows::registry().sentenceWindow = [this, make] {
        auto* window = static_cast<FakeMainWindow*>(make());
        window->setProperty("qmMainWindow", true);
        window->onPaint = [this] {
            events << QStringLiteral("painted, about box %1, start-up ended %2")
                          .arg(AboutDialog::exists())
                          .arg(app->startUpEnded());
        };
        return window;
    };
    startUp();
    ASSERT_TRUE(app->startUpEnded());
    EXPECT_EQ(events.filter("painted"), QStringList({"painted, about box 0, start-up ended 0"}));
    EXPECT_TRUE(AboutDialog::exists());
}

TEST_F(LifecycleTest, AFileThatIsNoDatabaseDiscardsTheWindowMadeAheadUnshown)
{
    {
        QFile notADatabase(QDir(fake->paths->working).filePath(kGerman));
        ASSERT_TRUE(notADatabase.open(QIODevice::WriteOnly));
        notADatabase.write("Keine Datenbank\n");
    }
    writePrefs("11.5.5", kGerman);
    appwindows::registry().prepareSentenceWindow = [this] { events << QStringLiteral("controls made"); };
    appwindows::registry().discardPreparedSentenceWindow = [this] { events << QStringLiteral("discarded"); };
    QStringList shown;
    // What is wrong with the file, then (no other database chosen) the end.
    for (int i = 0; i < 2; ++i)
        fake->dialogs->execAnswers.push_back([&shown](QDialog& d) {
            shown << d.findChild<QLabel*>("HeaderText")->text();
            return int(QDialog::Accepted);
        });
    startUp();
    EXPECT_EQ(shown, QStringList({"Datenbank nicht geöffnet!", "Formulierungshilfen nicht gefunden!"}));
    EXPECT_EQ(quits, std::vector<int>({0}));
    ASSERT_GE(events.size(), 3);
    EXPECT_EQ(events.mid(1, 2), QStringList({"controls made", "discarded"}));
    EXPECT_TRUE(main.isNull()) << "no main window is shown";
}

TEST_F(LifecycleTest, ARefusedQuitKeepsEverythingOpen)
{
    makeDatabase(kGerman, 1);
    writePrefs("11.5.5", kGerman);
    startUp();
    ASSERT_FALSE(main.isNull());
    main->refuseClose = true;
    events.clear();
    app->DoQuit();
    EXPECT_EQ(events, QStringList({"close asked, database open 1"}));
    EXPECT_TRUE(quits.empty());
    EXPECT_FALSE(app->isQuitting());
    ASSERT_TRUE(app->sentenceDatabase());
    EXPECT_TRUE(app->sentenceDatabase()->isOpen());
    EXPECT_TRUE(main->isVisible());

    // Asked again, the window agrees: now the quit goes through.
    main->refuseClose = false;
    EXPECT_FALSE(app->_FileQuit_Action());
    EXPECT_EQ(quits, std::vector<int>({0}));
    EXPECT_FALSE(app->sentenceDatabase()->isOpen());
}

// A pupil window whose document takes a while to open (its message box is
// up): meanwhile more files are handed over.
class SlowPupilWindow : public QWidget, public appwindows::PupilWindow {
public:
    std::function<void(const QString&)> opening;
    QWidget* widget() override { return this; }
    void setDocumentFile(const QString& path) override { m_file = path; }
    QString documentFile() const override { return m_file; }
    void openDocument(const QString& path) override { opening(path); }
    void initListBox() override {}

private:
    QString m_file;
};

TEST_F(LifecycleTest, FilesHandedOverMeanwhileOpenOneAfterAnother)
{
    makeDatabase(kGerman, 1);
    writePrefs("11.5.5", kGerman);
    FileTypes::Initialize();
    int handedOver = 0;
    appwindows::registry().newHeadRatingWindow = [&]() -> appwindows::PupilWindow* {
        auto* w = new SlowPupilWindow;
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->opening = [&](const QString& path) {
            events << "begin " + QFileInfo(path).fileName();
            // A burst of hand-overs while this one's message box is shown.
            if (handedOver++ == 0) {
                app->openDocumentWhenStarted("/tmp/b.qmkopfnoten");
                app->showMainWindowWhenStarted();
                app->openDocumentWhenStarted("/tmp/c.qmkopfnoten");
            }
            events << "end " + QFileInfo(path).fileName();
        };
        return w;
    };
    startUp();
    ASSERT_FALSE(main.isNull());
    QWidget other;  // keeps the program from ending while the main window is hidden
    other.show();
    main->hide();
    events.clear();
    app->openDocumentWhenStarted("/tmp/a.qmkopfnoten");
    EXPECT_EQ(events, QStringList({"begin a.qmkopfnoten", "end a.qmkopfnoten", "begin b.qmkopfnoten",
                                   "end b.qmkopfnoten", "begin c.qmkopfnoten", "end c.qmkopfnoten"}));
    EXPECT_TRUE(main->isVisible()) << "the request for the main window took its turn";
}

// A second start of the program, in a thread of its own: it waits for the
// answer of the running one, which needs this thread's event loop.
class SecondStart {
public:
    SecondStart(const QString& channel, const QStringList& files)
        : m_thread(QThread::create([this, channel, files] {
              SingleInstance start(channel);
              m_exitCode = start.startOrHandOver(files, 5000).value_or(-2);
          }))
    {
        m_thread->start();
    }
    ~SecondStart() { m_thread->wait(); }
    // The exit code of the start, or -1 while it waits.
    int exitCode() const { return m_exitCode; }
    int waitForExit()
    {
        [[maybe_unused]] const bool ended = QTest::qWaitFor([this] { return m_exitCode != -1; }, 7000);
        return m_exitCode;
    }

private:
    std::atomic<int> m_exitCode{-1};
    std::unique_ptr<QThread> m_thread;
};

TEST_F(LifecycleTest, AFileHandedOverWhileTheQuitQuestionIsOpenWaitsForItsAnswer)
{
    makeDatabase(kGerman, 1);
    writePrefs("11.5.5", kGerman);
    FileTypes::Initialize();
    QStringList opened;
    appwindows::registry().newHeadRatingWindow = [&]() -> appwindows::PupilWindow* {
        auto* w = new SlowPupilWindow;
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->opening = [&](const QString& path) { opened << QFileInfo(path).fileName(); };
        return w;
    };
    SingleInstance channel(home.file("quillmark-x11-_0"));
    ASSERT_EQ(channel.start({}), SingleInstance::Outcome::Owner);
    app->takeHandOvers(channel);
    startUp();
    ASSERT_FALSE(main.isNull());

    // The main window asks its question; a start hands a file over meanwhile.
    std::unique_ptr<SecondStart> second;
    bool cancel = true;
    main->onClose = [&](QCloseEvent* e) {
        second = std::make_unique<SecondStart>(channel.socketPath().chopped(7), QStringList{"/tmp/a.qmkopfnoten"});
        QTest::qWait(300);
        EXPECT_EQ(second->exitCode(), -1) << "no promise while the question is open";
        if (cancel)
            e->ignore();  // "Abbrechen"
    };
    app->DoQuit();
    EXPECT_FALSE(app->isQuitting());
    EXPECT_EQ(second->waitForExit(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return opened == QStringList{"a.qmkopfnoten"}; }, 2000))
        << "the file opens after the cancelled quit, without waiting for the next one";

    // Now the quit goes through: the start is told its file stays unopened.
    cancel = false;
    app->DoQuit();
    EXPECT_EQ(quits, std::vector<int>({0}));
    EXPECT_EQ(second->waitForExit(), 2);
    QTest::qWait(50);
    EXPECT_EQ(opened, QStringList{"a.qmkopfnoten"});

    // Later starts are told so at once.
    SecondStart late(channel.socketPath().chopped(7), {});
    EXPECT_EQ(late.waitForExit(), 2);
}

TEST_F(LifecycleTest, AStartWithoutItsChannelTellsTheTeacherWhy)
{
    makeDatabase(kGerman, 1);
    writePrefs("11.5.5", kGerman);
    // A link planted where the channel's folder should be.
    QDir(home.path()).mkpath("elsewhere");
    ASSERT_TRUE(QFile::link(home.file("elsewhere"), home.file("planted")));
    SingleInstance channel(home.file("planted/quillmark-x11-_0"));
    ASSERT_EQ(channel.start({}), SingleInstance::Outcome::Alone);
    QString header, text;
    fake->dialogs->execAnswers.push_back([&](QDialog& d) {
        auto& box = static_cast<OKDialog&>(d);
        header = box.HeaderText->text();
        text = box.SubText->text();
        return 1;
    });
    app->takeHandOvers(channel);
    startUp();
    EXPECT_EQ(fake->dialogs->log, QStringList{"exec OKDialog"});
    EXPECT_EQ(header, "Quillmark läuft diesmal ohne Verbindung zu weiteren Starts");
    EXPECT_EQ(text, "Quillmark hat keinen geschützten Ordner für die Verbindung zu weiteren Starts gefunden:\n\n"
                    "Der Ordner „" + home.file("planted") + "“ ist nur ein Verweis auf einen anderen Ort.\n\n"
                    "Schüler-Dateien, die Sie jetzt zum Beispiel im Dateimanager öffnen, starten deshalb ein zweites "
                    "Quillmark. Öffnen Sie sie bitte hier mit „Ablage“ > „Schüler (Kopfnoten) öffnen...“.");
    EXPECT_TRUE(QDir(home.file("elsewhere")).isEmpty());
}

TEST_F(LifecycleTest, AStartThatOwnsItsChannelSaysNothingAboutIt)
{
    makeDatabase(kGerman, 1);
    writePrefs("11.5.5", kGerman);
    SingleInstance channel(home.file("quillmark-x11-_0"));
    ASSERT_EQ(channel.start({}), SingleInstance::Outcome::Owner);
    app->takeHandOvers(channel);
    startUp();
    EXPECT_TRUE(app->startUpEnded());
    EXPECT_TRUE(fake->dialogs->log.isEmpty()) << fake->dialogs->log.join(" | ").toStdString();
}

TEST_F(LifecycleTest, ClosingTheLastVisibleWindowEndsTheProgramAsTheQuitCommandDoes)
{
    makeDatabase(kGerman, 1);
    writePrefs("11.5.5", kGerman);
    startUp();
    ASSERT_FALSE(main.isNull());
    auto* pupil = new SlowPupilWindow;
    pupil->setAttribute(Qt::WA_DeleteOnClose);
    pupil->show();
    QFile::remove(prefsFile());
    events.clear();

    // While a pupil window is open, the closed main window only hides (its
    // menu brings it back); a minimized window still counts as open.
    main->hide();
    pupil->showMinimized();
    QTest::qWait(20);
    EXPECT_TRUE(quits.empty());
    EXPECT_TRUE(events.isEmpty()) << events.join(" | ").toStdString();

    // The last visible window closes: the windows are asked, the database
    // committed and closed, and the Close event writes the preferences.
    pupil->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !quits.empty(); }, 2000));
    EXPECT_EQ(events, QStringList({"quit 0, database open 0, preferences saved 0"}));
    app->Event_Close();  // aboutToQuit
    EXPECT_TRUE(QFile::exists(prefsFile()));
}

TEST_F(LifecycleTest, TheEndOfTheDesktopSessionWritesThePreferences)
{
    makeDatabase(kGerman, 1);
    writePrefs("11.5.5", kGerman);
    startUp();
    QFile::remove(prefsFile());
    app->connectSessionEndSignals();
    events.clear();
    ::raise(SIGTERM);
    const bool ended = QTest::qWaitFor([&] { return !quits.empty(); }, 2000);
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGHUP, SIG_DFL);
    ASSERT_TRUE(ended);
    EXPECT_EQ(events, QStringList({"quit 0, database open 1, preferences saved 1"}));
}

TEST_F(LifecycleTest, NoTargetCaptureBeforeThePreferencesWhileStartingUpOrLocked)
{
    struct Case {
        bool prefs, startingUp, locked, captures;
    };
    const Case cases[] = {
        {false, false, false, false},
        {true, true, false, false},
        {true, false, true, false},
        {true, false, false, true},
    };
    for (const Case& c : cases) {
        scriptLog.clear();
        app->setPrefs(nullptr);
        if (c.prefs) {
            app->setPrefs(std::make_unique<PreferencesClass>());
            app->prefs()->SetLinkLocked(c.locked);
        }
        app->setAppIsStartingUp(c.startingUp);
        app->applicationDeactivated();
        EXPECT_EQ(!scriptLog.isEmpty(), c.captures) << c.prefs << c.startingUp << c.locked;
        EXPECT_EQ(app->prefs() != nullptr, c.prefs) << "the preferences are not made here";
    }
}

}  // namespace
