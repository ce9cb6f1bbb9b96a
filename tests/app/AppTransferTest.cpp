/*
 * Tests, against fake services, how App hands a sentence to a target program, takes the front
 * program as its new target when its own window deactivates, and handles the link lock and
 * choosing a program file. The fixture builds App from a fakes::Bundle whose clipboard and script
 * fakes append to one shared log, so each test checks the exact order of clipboard writes and
 * script runs. The dialog fakes replay queued answers and record what was shown. One main and two
 * pupil FakeDisplays are registered, so a test can see which label and lock picture App pushes to
 * each window.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

#include "App.h"
#include "FakeServices.h"
#include "MessageDialog.h"
#include "TargetDisplay.h"
#include "TempDir.h"
#include "HandedOver.h"

namespace {

// A window's target label and lock button as App sees them.
class FakeDisplay final : public TargetDisplay {
public:
    explicit FakeDisplay(Kind kind) : m_kind(kind) {}
    // Starts as " -", so a test that still finds this text knows App never pushed a name to this
    // window.
    QString label = QStringLiteral(" -");
    QPushButton button;
    // Counts calls to ShowTargetProcessName.
    int shows = 0;

    Kind targetDisplayKind() const override { return m_kind; }
    void ShowTargetProcessName() override
    {
        // Reads the name back from App's prefs at the moment of the call, so the label shows
        // whatever App stored before it asked the windows to refresh.
        label = App::instance().prefs()->GetTargetProcessName();
        ++shows;
    }
    // CaptureTable checks that this busy text is what the main label shows while each capture
    // script runs.
    void ShowBusyGettingTargetName() override { label = kBusyGettingTargetName; }
    QAbstractButton* LockBevelButton() override { return &button; }

    // Which picture the lock button shows, told by its colour.
    QString lockPicture() const
    {
        // No icon means App never set a lock picture on this button.
        if (button.icon().isNull())
            return QStringLiteral("none");
        // SetUp fills the two lock pictures solid red and solid green, so one sampled pixel of a
        // small rendering is enough to tell which of them App loaded; any other colour is reported
        // as "other".
        const QColor c = button.icon().pixmap(8, 8).toImage().pixelColor(2, 2);
        return c == Qt::red ? QStringLiteral("closeLock") : c == Qt::green ? QStringLiteral("openlock")
                                                                           : QStringLiteral("other");
    }

private:
    Kind m_kind;
};

// A solid image, so every pixel of any scaled rendering has the same colour.
QImage filled(Qt::GlobalColor color)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

class AppTransfer : public ::testing::Test {
protected:
    fakes::Bundle fake;
    QStringList log;  // clipboard and script calls, in order
    std::unique_ptr<App> app;
    FakeDisplay main{TargetDisplay::Kind::Main};
    FakeDisplay pupil1{TargetDisplay::Kind::Pupil};
    FakeDisplay pupil2{TargetDisplay::Kind::Pupil};
    TempDir dir;

    void SetUp() override
    {
        // Both fakes write to the same list, so the order of clipboard writes and script runs
        // relative to each other can be checked.
        fake.clipboard->log = &log;
        fake.scripts->log = &log;
        // The keys are the picture names App asks for; the two colours are what lockPicture tells
        // apart.
        fake.pictures->images["closeLock"] = filled(Qt::red);
        fake.pictures->images["openlock"] = filled(Qt::green);
        // The tests keep using fake's members after this to steer the fakes and read what they
        // recorded.
        app = std::make_unique<App>(fake.take());
        // Each test starts from its own preferences, so target, connection type and lock do not
        // leak between tests.
        app->setPrefs(std::make_unique<PreferencesClass>());
        app->registerTargetDisplay(&main);
        app->registerTargetDisplay(&pupil1);
        app->registerTargetDisplay(&pupil2);
    }
    // Members are destroyed in reverse order, so the displays die before app; unregistering them
    // here keeps app from holding pointers to destroyed windows.
    void TearDown() override
    {
        app->unregisterTargetDisplay(&main);
        app->unregisterTargetDisplay(&pupil1);
        app->unregisterTargetDisplay(&pupil2);
    }
    PreferencesClass& prefs() { return *app->prefs(); }
    void setTarget(const QString& creator, const QString& name)
    {
        prefs().SetTargetProcessCreator(creator);
        prefs().SetTargetProcessname(name);
    }
    // Writes a one-line shell script; with executable set it also gets the owner execute bit.
    // Tests use the bit to tell programs from plain files.
    QString makeFile(const QString& name, bool executable)
    {
        QFile f(dir.file(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        f.close();
        if (executable)
            f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        return f.fileName();
    }
    QStringList pictures() const
    {
        // Order is main, pupil1, pupil2.
        return {main.lockPicture(), pupil1.lockPicture(), pupil2.lockPicture()};
    }
    // Answers the next OK box, keeping its header and text.
    void answerOKBox(QStringList& shown)
    {
        // The answer captures shown by reference and looks up the labels named HeaderText and
        // SubText, so a test can check both texts of the box.
        fake.dialogs->execAnswers.push_back([&shown](QDialog& d) {
            shown << d.findChild<QLabel*>("HeaderText")->text() << d.findChild<QLabel*>("SubText")->text();
            return int(QDialog::Accepted);
        });
    }
};

// ---- Transfer ----------------------------------------------------------------------

TEST_F(AppTransfer, DecisionTableByCreatorCodeConnectionTypeAndLetterCase)
{
    // Mixes non-ASCII letters with shell characters, so the log shows the text reaching the
    // script's standard input unchanged.
    const QString text = QStringLiteral("-Er übt fleißig; `rm` $x");
    struct Row {
        const char* creator;
        const char* connection;
        QStringList expected;
    };
    // Handed over in the form every hand-over takes: one blank after it.
    const QString sent = handedOver(text);
    const QString paste = "clipboard " + sent;
    // The direct paths hand the target to their script and the text on its
    // standard input, through the clipboard for that moment only: its former
    // contents come back.
    const QString restored = QStringLiteral("clipboard restored Vorher");
    // Creator RBv2 in any case sends nothing. MSWD or C#+A together with ConectCustom, both
    // compared without regard to case, take the direct path. Every other pair pastes. For example,
    // Mswd with the unknown type Unbekannt still takes the paste script, in its MSWD form.
    const Row rows[] = {
        {"RBv2", "ConnectGeneric", {}},
        {"rbv2", "ConectCustom", {}},
        {"MSWD", "ConectCustom", {paste, "script setSelectionMSWD Writer < " + sent, restored}},
        {"mswd", "conectcustom", {paste, "script setSelectionMSWD Writer < " + sent, restored}},
        {"C#+A", "ConectCustom", {paste, "script setSelectionRT65 Writer < " + sent, restored}},
        {"c#+a", "CONECTCUSTOM", {paste, "script setSelectionRT65 Writer < " + sent, restored}},
        {"MSWD", "ConnectGeneric", {paste, "script setSelectionWithPasteMSWD Writer"}},
        {"Mswd", "Unbekannt", {paste, "script setSelectionWithPasteMSWD Writer"}},
        {"C#+A", "ConnectGeneric", {paste, "script setSelectionWithPaste Writer"}},
        {"BOBO", "ConectCustom", {paste, "script setSelectionWithPaste Writer"}},
        {"BOBO", "ConnectGeneric", {paste, "script setSelectionWithPaste Writer"}},
        {"", "ConectCustom", {paste, "script setSelectionWithPaste Writer"}},
        {"SOFF", "ConnectGeneric", {paste, "script setSelectionWithPaste Writer"}},
    };
    for (const Row& row : rows) {
        // Reset for each row, so the restore entry always names the same former contents.
        fake.clipboard->text = QStringLiteral("Vorher");
        log.clear();
        setTarget(row.creator, "Writer");
        prefs().SetConnectionType(row.connection);
        // Every row returns 0, whether or not anything was sent.
        EXPECT_EQ(app->TransferSentence(text), 0);
        EXPECT_EQ(log, row.expected) << row.creator << " / " << row.connection;
    }
    // None of these rows raises a dialog.
    EXPECT_TRUE(fake.dialogs->log.isEmpty());
}

TEST_F(AppTransfer, TheTargetIsServedUntilItHasTakenTheTextAndOnlyThenRestored)
{
    setTarget("C#+A", "Writer");
    prefs().SetConnectionType("ConectCustom");
    fake.clipboard->text = QStringLiteral("Vorher");
    // What the script prints is handed to the clipboard fake, which then logs that it was taken by
    // that window. Restoring comes only after that entry.
    fake.scripts->answers["setSelectionRT65"] = "4194311";  // the window that got Ctrl+V
    app->TransferSentence(QStringLiteral("René"));
    EXPECT_EQ(log, QStringList({"clipboard René ", "script setSelectionRT65 Writer < René ",
                                "clipboard taken by 4194311", "clipboard restored Vorher"}));

    log.clear();
    // The paste path also waits for the text to be taken, but it restores nothing.
    prefs().SetConnectionType("ConnectGeneric");
    fake.scripts->answers["setSelectionWithPaste"] = "4194311";
    app->TransferSentence(QStringLiteral("Zoë"));
    EXPECT_EQ(log,
              QStringList({"clipboard Zoë ", "script setSelectionWithPaste Writer", "clipboard taken by 4194311"}));
    EXPECT_EQ(fake.clipboard->text, "Zoë ");  // the paste path leaves the text there
    EXPECT_TRUE(fake.dialogs->log.isEmpty());
}

TEST_F(AppTransfer, AFailedOrLateTransferIsReportedNeverPassedOver)
{
    using Status = platform::ScriptResult::Status;
    // Each row fixes how the transfer script ends and whether the clipboard was taken. Each row
    // expects an error box whose explanation holds the given piece, and whose retry hint appears
    // only when retry is set.
    struct Row {
        const char* creator;
        const char* connection;
        const char* script;
        Status status;
        int exitCode;
        bool taken;
        const char* says;  // a piece of the explanation
        bool retry;        // whether it asks the teacher to try again
    } rows[] = {
        {"C#+A", "ConectCustom", "setSelectionRT65", Status::TimedOut, -1, true, "„Writer“ hat nicht rechtzeitig geantwortet.", true},
        {"MSWD", "ConectCustom", "setSelectionMSWD", Status::Failed, 2, true, "kein Fenster von „Writer“", true},
        {"C#+A", "ConectCustom", "setSelectionRT65", Status::Failed, 1, true, "ließ sich nicht nach vorn holen", true},
        // Trying again cannot mend a script that fails by itself (one that
        // could not even start) or a target that takes nothing: the teacher
        // learns the way round instead.
        {"C#+A", "ConectCustom", "setSelectionRT65", Status::Ok, 0, false, "„Writer“ hat den Text nicht angenommen.", false},
        {"C#+A", "ConectCustom", "setSelectionRT65", Status::Failed, -1, true, "Textübernahme „Allgemein“", false},
        {"MSWD", "ConectCustom", "setSelectionMSWD", Status::Failed, 126, true, "(Status 126)", false},
        {"SOFF", "ConnectGeneric", "setSelectionWithPaste", Status::Failed, 2, true, "mit Strg+V selbst einfügen", false},
        {"MSWD", "ConnectGeneric", "setSelectionWithPasteMSWD", Status::Failed, 127, true, "(Status 127)", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.script);
        setTarget(row.creator, "Writer");
        prefs().SetConnectionType(row.connection);
        // Cleared so that the previous row's script ending does not carry over to a script of
        // another name.
        fake.scripts->ends.clear();
        platform::ScriptResult& end = fake.scripts->ends[row.script];
        end.status = row.status;
        end.exitCode = row.exitCode;
        // Only a successful run prints something. In the Ok row the clipboard is still never
        // taken, which is what leads to the "nicht angenommen" message.
        end.output = row.status == Status::Ok ? "77" : "";
        fake.clipboard->taken = row.taken;
        fake.clipboard->text = QStringLiteral("Vorher");
        QString header, explanation;
        fake.dialogs->execAnswers.push_back([&](QDialog& d) {
            auto& box = static_cast<MessageDialog&>(d);
            header = box.text();
            explanation = box.informativeText();
            return 1;
        });
        // Even a failed transfer returns 0; the failure reaches the teacher only through the box.
        EXPECT_EQ(app->TransferSentence(QStringLiteral("Text")), 0);
        EXPECT_EQ(header, "FEHLER");
        EXPECT_TRUE(explanation.contains(QString::fromUtf8(row.says))) << explanation.toStdString();
        EXPECT_EQ(explanation.contains(QStringLiteral("versuchen Sie es noch einmal")), row.retry)
            << explanation.toStdString();
        // A direct transfer leaves the clipboard as it was, a paste the text there.
        const bool direct = QString(row.connection) == "ConectCustom";
        EXPECT_EQ(fake.clipboard->text, direct ? "Vorher" : "Text ");
    }
    // Exactly one box per row, so no failure is reported twice or passed over.
    EXPECT_EQ(fake.dialogs->log.size(), int(std::size(rows)));
}

TEST_F(AppTransfer, EmptyTextIsTransferredLikeAnyOther)
{
    setTarget("SOFF", "LibreOffice");
    // An empty sentence still becomes a single blank on the clipboard, followed by the paste
    // script.
    app->TransferSentence(QString());
    EXPECT_EQ(log, QStringList({"clipboard ", "script setSelectionWithPaste LibreOffice"}));
}

TEST_F(AppTransfer, EmptyTargetAsksThenTransfersToTheChosenProgram)
{
    // With no target name, App first shows the OK box and then the open dialog. The chosen file
    // name becomes the target, the MSWD paste script is run against it, and the lock is turned on.
    setTarget("MSWD", "");
    QStringList shown;
    answerOKBox(shown);
    fake.dialogs->openAnswers.push_back(makeFile("winword.exe", true));
    app->TransferSentence(QStringLiteral("Text"));
    EXPECT_EQ(fake.dialogs->log, QStringList({"exec OKDialog", "open Zielanwendung wählen..."}));
    EXPECT_EQ(shown, QStringList({"Bitte Zielanwendung öffnen",
                                  "Bitte wählen Sie nun das Programm aus, mit welchem Sie Ihr "
                                  "Zeugnisformular erstellen wollen bzw. erstellt haben."}));
    EXPECT_EQ(log, QStringList({"clipboard Text ", "script setSelectionWithPasteMSWD winword.exe"}));
    EXPECT_TRUE(prefs().GetLinkLocked());
}

TEST_F(AppTransfer, EmptyTargetCancelledLeavesTheTextOnTheClipboardAndSendsNoKeys)
{
    // No open answer is queued, so the file choice is cancelled. The text is already on the
    // clipboard before App asks, but no script runs and the lock stays off.
    setTarget("", "");
    app->TransferSentence(QStringLiteral("Text"));
    EXPECT_EQ(fake.dialogs->log.size(), 2);
    EXPECT_EQ(log, QStringList({"clipboard Text "}));
    EXPECT_FALSE(prefs().GetLinkLocked());
}

TEST_F(AppTransfer, EmptyTargetWithCreatorRBv2AsksThenTransfersNothing)
{
    // For RBv2 the choice is still stored, but neither the clipboard nor any script is touched,
    // matching the decision table.
    setTarget("RBv2", "");
    fake.dialogs->openAnswers.push_back(makeFile("writer", true));
    app->TransferSentence(QStringLiteral("Text"));
    EXPECT_EQ(fake.dialogs->log.size(), 2);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(prefs().GetTargetProcessName(), "writer");
}

TEST_F(AppTransfer, NoCaptureWhileATransferScriptRuns)
{
    setTarget("SOFF", "LibreOffice");
    // These answers would change the target if a capture ran, so an unchanged name afterwards
    // shows that none did.
    fake.scripts->answers["getFrontprocess"] = "QMMx";
    fake.scripts->answers["getFrontprocessname"] = "other";
    // Fires a deactivation from inside the paste script, as happens when the paste brings another
    // window to the front.
    fake.scripts->onRun = [&](const QString& name) {
        if (name == "setSelectionWithPaste")
            app->Event_Deactivate();  // the paste switched the active window
    };
    app->TransferSentence(QStringLiteral("Text"));
    EXPECT_EQ(log, QStringList({"clipboard Text ", "script setSelectionWithPaste LibreOffice"}));
    EXPECT_EQ(prefs().GetTargetProcessName(), "LibreOffice");
}

// ---- Capture ------------------------------------------------------------------------

TEST_F(AppTransfer, CaptureTable)
{
    struct Row {
        const char* creator;
        const char* name;
        const char* storedCreator;
        const char* storedName;
    };
    // Rows whose front program is this application (any QMM/qm_ code in any case, including the
    // switch back between the two queries) or Finder by name in any case, and rows with an empty
    // name, keep the stored target. The soffice.bin name in any case is stored under the suite's
    // window name; other programs are stored as reported, even with an empty creator.
    const Row rows[] = {
        {"QMMg", "Hauptprogramm", "ALTC", "Alt"},
        {"qmmb", "quillmark", "ALTC", "Alt"},
        {"QMMb", "", "ALTC", "Alt"},
        {"qm_r", "quillmark", "ALTC", "Alt"},  // switched back to us between the two questions
        {"MACS", "Finder", "ALTC", "Alt"},
        {"ABCD", "fINDER", "ALTC", "Alt"},
        {"ABCD", "", "ALTC", "Alt"},
        {"SOFF", "soffice.bin", "SOFF", "LibreOffice"},
        {"SOFF", "SOFFICE.BIN", "SOFF", "LibreOffice"},
        {"", "abiword", "", "abiword"},
        {"MSWD", "winword.exe", "MSWD", "winword.exe"},
    };
    for (const Row& row : rows) {
        // Each row starts from the same stored target and pupil labels, so a row that keeps the
        // target is not mistaken for one that captured.
        setTarget("ALTC", "Alt");
        log.clear();
        pupil1.label = pupil2.label = "vorher";
        fake.scripts->answers["getFrontprocess"] = row.creator;
        fake.scripts->answers["getFrontprocessname"] = row.name;
        QStringList seenDuringScripts;
        // Records the main label as each script starts, proving the busy text was shown during
        // both queries.
        fake.scripts->onRun = [&](const QString&) { seenDuringScripts << main.label; };

        app->Event_Deactivate();

        const QString why = QString("%1 / %2").arg(row.creator, row.name);
        EXPECT_EQ(log, QStringList({"script getFrontprocess", "script getFrontprocessname"})) << why.toStdString();
        EXPECT_EQ(seenDuringScripts, QStringList({kBusyGettingTargetName, kBusyGettingTargetName}));
        EXPECT_EQ(prefs().GetTargetProcessCreator(), row.storedCreator) << why.toStdString();
        EXPECT_EQ(prefs().GetTargetProcessName(), row.storedName) << why.toStdString();
        EXPECT_EQ(main.label, row.storedName);
        EXPECT_EQ(pupil1.label, row.storedName);
        EXPECT_EQ(pupil2.label, row.storedName);
    }
    // Capturing a target never turns the lock on.
    EXPECT_FALSE(prefs().GetLinkLocked());
}

TEST_F(AppTransfer, NoCaptureWhileLockedStartingUpOrInOurOwnModalDialog)
{
    setTarget("ALTC", "Alt");
    fake.scripts->answers["getFrontprocess"] = "ABCD";
    fake.scripts->answers["getFrontprocessname"] = "abiword";

    // Each of the three blockers is tried on its own and removed again before the next.
    prefs().SetLinkLocked(true);
    app->Event_Deactivate();
    prefs().SetLinkLocked(false);

    app->setAppIsStartingUp(true);
    app->Event_Deactivate();
    app->setAppIsStartingUp(false);

    {
        // An application-modal dialog is shown; the block destroys it before the final call below.
        QDialog dialog;
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.show();
        app->Event_Deactivate();
    }

    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(main.label, " -");
    EXPECT_EQ(prefs().GetTargetProcessName(), "Alt");

    // With every blocker gone, the same answers do capture, so the earlier calls were held back by
    // the blockers and not by the answers.
    app->Event_Deactivate();  // nothing in the way any more
    EXPECT_EQ(prefs().GetTargetProcessName(), "abiword");
}

// ---- Link lock and choice by file ------------------------------------------------------

TEST_F(AppTransfer, LockToggledTwiceComesBackAndEveryLockPictureFollows)
{
    // Setting a button's picture leaves the preference unchanged.
    app->SetLinkLock(main.LockBevelButton(), false);
    EXPECT_FALSE(prefs().GetLinkLocked());  // showing a state changes no state

    app->ToggleLinkLock();
    EXPECT_TRUE(prefs().GetLinkLocked());
    EXPECT_EQ(pictures(), QStringList({"closeLock", "closeLock", "closeLock"}));

    app->ToggleLinkLock();
    EXPECT_FALSE(prefs().GetLinkLocked());
    EXPECT_EQ(pictures(), QStringList({"openlock", "openlock", "openlock"}));

    // A pupil window that has closed is no longer touched.
    {
        // The window is registered, unregistered and destroyed at the end of the block. The next
        // toggle must still touch only the three live windows.
        auto closing = std::make_unique<FakeDisplay>(TargetDisplay::Kind::Pupil);
        app->registerTargetDisplay(closing.get());
        app->unregisterTargetDisplay(closing.get());
    }
    app->ToggleLinkLock();
    EXPECT_EQ(pictures(), QStringList({"closeLock", "closeLock", "closeLock"}));
    // Toggling the lock runs no script and writes nothing to the clipboard.
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(AppTransfer, ChoosingAProgramFileSetsNameAndLockInEveryWindow)
{
    setTarget("MSWD", "Alt");
    // A desktop entry is accepted even without the execute bit.
    fake.dialogs->openAnswers.push_back(makeFile("textverarbeitung.desktop", false));
    EXPECT_TRUE(app->SelectTargetApp());
    EXPECT_EQ(fake.dialogs->log, QStringList({"open Zielanwendung wählen..."}));
    // It opens where programs are, not in the folder the program was started from.
    ASSERT_EQ(fake.dialogs->openFolders.size(), 1);
    const QString folder = fake.dialogs->openFolders.constFirst();
    EXPECT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
    EXPECT_NE(QDir(folder), QDir::current());
    EXPECT_EQ(prefs().GetTargetProcessName(), "textverarbeitung.desktop");
    EXPECT_EQ(prefs().GetTargetProcessCreator(), "MSWD");
    EXPECT_TRUE(prefs().GetLinkLocked());
    for (FakeDisplay* d : {&main, &pupil1, &pupil2})
        EXPECT_EQ(d->label, "textverarbeitung.desktop");
    EXPECT_EQ(pictures(), QStringList({"closeLock", "closeLock", "closeLock"}));

    // Already locked stays locked.
    fake.dialogs->openAnswers.push_back(makeFile("abiword", true));
    EXPECT_TRUE(app->SelectTargetApp());
    EXPECT_TRUE(prefs().GetLinkLocked());
    EXPECT_EQ(prefs().GetTargetProcessName(), "abiword");
}

TEST_F(AppTransfer, AChosenWrapperOrLauncherIsStoredUnderItsProgramsWindowName)
{
    // The wrapper script, a link of another name to the suite's starter, and
    // two desktop entries read from their files.
    const QString lowriter = makeFile("lowriter", true);
    const QString soffice = makeFile("soffice", true);
    // A symbolic link of another name pointing at the suite's starter.
    ASSERT_TRUE(QFile::link(soffice, dir.file("schreiben")));
    // Writes a desktop entry; the QFile closes when the lambda returns, so the file is complete
    // before it is chosen.
    const auto entry = [&](const QString& name, const QByteArray& text) {
        QFile f(dir.file(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return f.fileName();
    };
    // When a desktop entry has a StartupWMClass, that value leads to the stored name. The second
    // entry has none, so its Exec program is what gets mapped.
    const QString startCenter = entry("libreoffice-startcenter.desktop",
                                      "[Desktop Entry]\nExec=libreoffice %U\nStartupWMClass=libreoffice-startcenter\n");
    const QString zeugnisse = entry("zeugnisse.desktop", "[Desktop Entry]\nExec=/usr/bin/lowriter %U\n");
    const QString gedit = entry("org.gnome.gedit.desktop", "[Desktop Entry]\nExec=gedit %U\nStartupWMClass=Gedit\n");

    const struct {
        QString path;
        QString stored;
    } cases[] = {{lowriter, "LibreOffice"},    {dir.file("schreiben"), "LibreOffice"},
                 {startCenter, "LibreOffice"}, {zeugnisse, "LibreOffice"},
                 {gedit, "Gedit"}};
    for (const auto& c : cases) {
        setTarget("MSWD", "Alt");
        fake.dialogs->openAnswers.push_back(c.path);
        EXPECT_TRUE(app->SelectTargetApp()) << c.path.toStdString();
        EXPECT_EQ(prefs().GetTargetProcessName(), c.stored) << c.path.toStdString();
        EXPECT_EQ(main.label, c.stored);
        // Choosing by file changes only the name; the creator code stays as it was.
        EXPECT_EQ(prefs().GetTargetProcessCreator(), "MSWD");  // the code is not touched
    }
}

TEST_F(AppTransfer, CancelledOrNonProgramChoiceChangesNothing)
{
    setTarget("SOFF", "LibreOffice");
    // No open answer is queued, so the dialog comes back cancelled and the call returns false.
    EXPECT_FALSE(app->SelectTargetApp());  // cancelled

    fake.dialogs->openAnswers.push_back(makeFile("notes.txt", false));
    QStringList shown;
    answerOKBox(shown);
    EXPECT_FALSE(app->SelectTargetApp());
    // Three dialog entries: the cancelled open, the second open, and the OK box rejecting
    // notes.txt.
    EXPECT_EQ(fake.dialogs->log.size(), 3);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown.at(0), "Kein Programm gewählt");
    EXPECT_TRUE(shown.at(1).contains("„notes.txt“"));

    EXPECT_EQ(prefs().GetTargetProcessName(), "LibreOffice");
    EXPECT_EQ(prefs().GetTargetProcessCreator(), "SOFF");
    EXPECT_FALSE(prefs().GetLinkLocked());
    EXPECT_EQ(main.label, " -");
    // Neither attempt set any lock picture.
    EXPECT_EQ(pictures(), QStringList({"none", "none", "none"}));
}

}  // namespace
