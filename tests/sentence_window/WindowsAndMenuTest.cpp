// The shared menu bar with the real main window and conduct-grade windows:
// enabled states, "Schließen", "Satzbausteine öffnen", the pupil commands.
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>

#include "AboutDialog.h"
#include "ExtendedEditField.h"
#include "HeadRatingWindow.h"
#include "MessageDialog.h"
#include "PrefsDialog.h"
#include "SentenceWindowFixture.h"

namespace {

// Drives the shared menu bar against the real main window and conduct-grade pupil windows,
// checking which items are enabled for the window in front, what closing, quitting and the open
// commands do, and how both window kinds show the same target and lock. WindowsTest adds
// pupil-window helpers to SentenceWindowFixture: newPupil runs the application's new-pupil command
// and then finds the window it made by marking each returned window with a "seen" property.
// Message dialogs are answered ahead of time with answerWith, one queued answer per dialog, in the
// order the dialogs will appear. A closed window is only checked as gone after the posted deferred
// deletes are sent.
class WindowsTest : public SentenceWindowFixture {
protected:
    void SetUp() override
    {
        SentenceWindowFixture::SetUp();
        HeadRatingWindow::registerClass();
    }
    HeadRatingWindow* newPupil()
    {
        EXPECT_TRUE(app->_kFileMenuSNew_Action());
        HeadRatingWindow* w = lastPupilWindow();
        // Brought to front so the menu's enabled states and the commands triggered through
        // Menu::instance() act on this window.
        bringToFront(w);
        return w;
    }
    // The pupil window made last.
    HeadRatingWindow* lastPupilWindow()
    {
        // Keeps the last visible top-level pupil window not yet marked, then marks it, so a second
        // call with no new window returns null.
        HeadRatingWindow* last = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* h = qobject_cast<HeadRatingWindow*>(w); h && h->isVisible() && !h->property("seen").toBool())
                last = h;
        if (last)
            last->setProperty("seen", true);
        return last;
    }
    static int pupilWindows()
    {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            n += qobject_cast<HeadRatingWindow*>(w) && w->isVisible();
        return n;
    }
    static bool enabled(const char* name)
    {
        // Updated first so the item's state reflects the current front window and focus, not the
        // state from the last update.
        Menu::instance().update();
        return Menu::instance().item(name)->isEnabled();
    }
    // Answers the next message dialog with the button of that name.
    void answerWith(const char* button)
    {
        // Queued: each answer serves exactly one dialog, and the button's click carries the
        // choice.
        fake->dialogs->execAnswers.push_back([button](QDialog& d) {
            d.findChild<QAbstractButton*>(button)->click();
            return 0;
        });
    }
};

TEST_F(WindowsTest, EnabledStatesFollowTheWindowInFront)
{
    const char* pupilItems[] = {"kFileMenuSchuelersichern", "kFileMenuSchuelersichernunter", "kFileMenuDrucken",
                                "kFileMenuLeerformulardrucken"};
    SentenceWindow& main = SentenceWindow::instance();
    bringToFront(&main);
    // Same count of menus as a pupil window's bar, checked further down.
    EXPECT_EQ(main.menuBar()->actions().size(), 4);
    for (const char* item : pupilItems)
        EXPECT_FALSE(enabled(item)) << item;
    // With the main window in front the sentence-list print and transfer commands are on; tab-text
    // import stays off in front of either window.
    EXPECT_TRUE(enabled("PrintSentenceListItem"));
    EXPECT_TRUE(enabled("TransferMenuItem"));
    EXPECT_FALSE(enabled("FileImportTabText"));

    newPupil();
    for (const char* item : pupilItems)
        EXPECT_TRUE(enabled(item)) << item;
    EXPECT_FALSE(enabled("PrintSentenceListItem"));
    EXPECT_TRUE(enabled("TransferMenuItem"));
    EXPECT_FALSE(enabled("FileImportTabText"));
    EXPECT_TRUE(enabled("kFileMenuClose"));

    // Select All follows the focused extended field of either window.
    static_cast<HeadRatingWindow*>(QApplication::activeWindow())->NameEditField->setFocus();
    // Lets the focus change arrive before the menu reads it.
    QCoreApplication::processEvents();
    EXPECT_TRUE(enabled("EditSelectAll"));
}

TEST_F(WindowsTest, CloseHidesTheMainWindowAndOpenBringsBackTheSameOne)
{
    SentenceWindow& main = SentenceWindow::instance();
    bringToFront(&main);
    main.PrenameEditField()->setText("Jürgen");
    // Through the shortcut, as the teacher does it: the window's own handler
    // passes the command on, the application's hides the window.
    QTest::keyClick(&main, Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(main.isVisible());
    EXPECT_TRUE(SentenceWindow::exists());
    EXPECT_TRUE(quits.empty());

    // The same instance comes back with the typed first name kept, so hiding keeps the window's
    // state.
    EXPECT_TRUE(app->_kFileMenuFormulierungshilfenoeffnen_Action(1));
    EXPECT_EQ(&SentenceWindow::instance(), &main);
    EXPECT_TRUE(main.isVisible());
    EXPECT_EQ(main.PrenameEditField()->text(), "Jürgen");

    // The close box hides it too.
    main.close();
    EXPECT_FALSE(main.isVisible());
    EXPECT_TRUE(SentenceWindow::exists());
}

TEST_F(WindowsTest, CloseNeverReachesHiddenWindows)
{
    AboutDialog& about = AboutDialog::instance();  // made at start-up, hidden
    SentenceWindow& main = SentenceWindow::instance();
    bringToFront(&main);
    // Once the main window is hidden, further close commands must not reach hidden windows such as
    // the About dialog, which stays the same instance.
    app->DoCloseWindow();
    EXPECT_FALSE(main.isVisible());
    app->DoCloseWindow();
    app->DoCloseWindow();
    EXPECT_TRUE(AboutDialog::exists());
    EXPECT_EQ(&AboutDialog::instance(), &about);
}

TEST_F(WindowsTest, ClosingAPupilWindowAsksWhenItHasChanges)
{
    SentenceWindow& main = SentenceWindow::instance();
    bringToFront(&main);
    HeadRatingWindow* pupil = newPupil();
    QPointer<HeadRatingWindow> guard(pupil);

    // Unchanged: closes without a question.
    Menu::instance().item("kFileMenuClose")->trigger();
    // The window is only deleted later, so the QPointer turns null only after the deferred deletes
    // are sent.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    EXPECT_TRUE(fake->dialogs->log.isEmpty());
    EXPECT_TRUE(main.isVisible()) << "only the front window closes";

    pupil = newPupil();
    guard = pupil;
    pupil->PrenameEditField->setText("Anna");
    EXPECT_TRUE(pupil->dirty);
    // Cancel in the close question keeps the window; the log shows exactly one message dialog.
    answerWith("CancelButton");
    Menu::instance().item("kFileMenuClose")->trigger();
    EXPECT_FALSE(guard.isNull());
    EXPECT_TRUE(pupil->isVisible());
    EXPECT_EQ(fake->dialogs->log, QStringList({"exec MessageDialog"}));

    // "Sichern" for a pupil never saved: the save dialog, cancelled, keeps it.
    answerWith("ActionButton");
    Menu::instance().item("kFileMenuClose")->trigger();
    EXPECT_FALSE(guard.isNull());
    EXPECT_TRUE(pupil->dirty);

    answerWith("AlternateButton");
    Menu::instance().item("kFileMenuClose")->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull()) << "\"Nicht sichern\" closes";
}

TEST_F(WindowsTest, EveryNewPupilIsAWindowAndSaveActsOnTheOneInFront)
{
    HeadRatingWindow* first = newPupil();
    HeadRatingWindow* second = newPupil();
    EXPECT_NE(first, second);
    EXPECT_EQ(pupilWindows(), 2);
    EXPECT_EQ(second->windowTitle(), "Quillmark - Kopfnoten");
    EXPECT_EQ(second->menuBar()->actions().size(), 4);

    second->PrenameEditField->setText("Zweite");
    fake->dialogs->saveAnswers.push_back(home.file("zweite.qmkopfnoten"));
    // Only the window in front takes the queued path; the first window's file stays empty.
    QTest::keyClick(second, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(second->f, home.file("zweite.qmkopfnoten"));
    EXPECT_TRUE(first->f.isEmpty());
    EXPECT_FALSE(second->dirty);
    EXPECT_TRUE(QFile::exists(home.file("zweite.qmkopfnoten")));
}

TEST_F(WindowsTest, OpeningAPupilDocumentFromTheMenu)
{
    // A document written by a conduct-grade window.
    HeadRatingWindow* writer = newPupil();
    writer->PrenameEditField->setText("Jürgen");
    writer->NameEditField->setText("Weiß");
    writer->f = home.file("j.qmk");
    ASSERT_TRUE(writer->saveDocument());
    writer->close();

    struct Case {
        bool option;
        QString chosen;
        int newWindows;
    };
    // The first case, option off and an empty path chosen, opens no window; the second, option on
    // and j.qmk chosen, opens exactly one.
    for (const Case& c : {Case{false, "", 0}, Case{true, home.file("j.qmk"), 1}}) {
        fake->input->option = c.option;
        fake->dialogs->openAnswers.push_back(c.chosen);
        const int before = pupilWindows();
        EXPECT_TRUE(app->_kFileMenuSchueleroeffnen_Action());
        EXPECT_EQ(pupilWindows(), before + c.newWindows);
    }
    // The writer was already marked by newPupil, so only the window opened from the document is
    // unmarked.
    HeadRatingWindow* opened = lastPupilWindow();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->f, home.file("j.qmk"));
    EXPECT_EQ(opened->PrenameEditField->text(), "Jürgen");
    EXPECT_EQ(opened->NameEditField->text(), "Weiß");
    EXPECT_FALSE(opened->dirty);
}

TEST_F(WindowsTest, TheWindowsFieldsSelectAllThroughTheMenu)
{
    SentenceWindow& main = SentenceWindow::instance();
    bringToFront(&main);
    for (ExtendedEditField* field : {main.PrenameEditField(), main.CatNoEditField(), main.SubNoEditField()}) {
        // The first-name field sits on tab 0 and the number fields on tab 1; the tab must show for
        // the focus to take.
        main.TabPanel1()->setCurrentIndex(field == main.PrenameEditField() ? 0 : 1);
        field->setText("12");
        field->setFocus();
        QCoreApplication::processEvents();
        Menu::instance().update();
        ASSERT_TRUE(EditSelectAll()->isEnabled()) << field->objectName().toStdString();
        EditSelectAll()->trigger();
        EXPECT_EQ(field->selectedText(), "12");
    }
}

TEST_F(WindowsTest, CtrlASelectsTheWholeTextOfTheCollectBox)
{
    SentenceWindow& main = SentenceWindow::instance();
    bringToFront(&main);
    ui::TextArea* box = main.SentenceFromListField();
    box->setText("Lena lernt gern. Sie hilft anderen.");
    box->setFocus();
    QCoreApplication::processEvents();
    // Ctrl+A in the collect box selects the whole text and leaves it unchanged.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(box->textCursor().selectedText(), "Lena lernt gern. Sie hilft anderen.");
    EXPECT_EQ(box->text(), "Lena lernt gern. Sie hilft anderen.");
}

}  // namespace

namespace {

TEST_F(WindowsTest, QuitAsksThePupilWindowsAndACancelChangesNothing)
{
    SentenceWindow& main = SentenceWindow::instance();
    bringToFront(&main);
    HeadRatingWindow* pupil = newPupil();
    QPointer<HeadRatingWindow> guard(pupil);
    pupil->NameEditField->setText("Weiß");

    // The cancel in the pupil's close question stops the quit: no exit code is recorded and the
    // main window, asked last, stays up.
    answerWith("CancelButton");
    QTest::keyClick(pupil, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(quits.empty());
    EXPECT_FALSE(app->isQuitting());
    EXPECT_TRUE(main.isVisible()) << "the main window is asked last";
    ASSERT_FALSE(guard.isNull());
    EXPECT_TRUE(pupil->isVisible());

    answerWith("AlternateButton");
    // "Nicht sichern" lets the quit go through, and exactly one exit code, 0, is recorded.
    EXPECT_FALSE(app->_FileQuit_Action());
    EXPECT_EQ(quits, std::vector<int>({0}));
    EXPECT_FALSE(main.isVisible()) << "closed, not hidden, while quitting";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

TEST_F(WindowsTest, PreferencesCommandShowsTheOneDialog)
{
    PrefsDialog::registerClass();
    EXPECT_FALSE(app->_EditPrefsMenuItem_Action());
    ASSERT_TRUE(PrefsDialog::exists());
    PrefsDialog* first = &PrefsDialog::instance();
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->windowTitle(), "Voreinstellungen");
    EXPECT_EQ(first->windowModality(), Qt::ApplicationModal);
    // A second call shows the existing dialog rather than making another.
    app->_EditPrefsMenuItem_Action();
    EXPECT_EQ(&PrefsDialog::instance(), first);
}

}  // namespace

namespace {

TEST_F(WindowsTest, BothWindowKindsShowTheCapturedTargetAndFollowTheLock)
{
    // Both lock images are 16 by 16, matching the pixmap(16) comparison below.
    fake->pictures->images["closeLock"] = QImage(16, 16, QImage::Format_ARGB32);
    fake->pictures->images["openlock"] = QImage(16, 16, QImage::Format_ARGB32);
    SentenceWindow& main = SentenceWindow::instance();
    HeadRatingWindow* pupil = newPupil();
    EXPECT_TRUE(main.TargetProcNameField()->text().isEmpty());

    fake->scripts->answers["getFrontprocess"] = "MSWD";
    fake->scripts->answers["getFrontprocessname"] = "Microsoft Word";
    QString labelWhileCapturing;
    // Reads the label while the fake script runs, to check that the busy text shows during the
    // capture.
    fake->scripts->onRun = [&](const QString&) { labelWhileCapturing = main.TargetProcNameField()->text(); };
    app->setTargetProcessName();
    const QString target = app->prefs()->GetTargetProcessName();
    EXPECT_FALSE(target.isEmpty());
    EXPECT_EQ(labelWhileCapturing, kBusyGettingTargetName);
    EXPECT_EQ(main.TargetProcNameField()->text(), target);
    EXPECT_EQ(pupil->TargetProcNameField->text(), target);

    QAbstractButton* mainLock = main.LockBevelButton();
    QAbstractButton* pupilLock = pupil->LockBevelButton();
    // A changed cache key shows that the main lock's icon was replaced on the click.
    const qint64 openKey = mainLock->icon().cacheKey();
    QTest::mouseClick(mainLock, Qt::LeftButton);
    EXPECT_TRUE(app->prefs()->GetLinkLocked());
    EXPECT_NE(mainLock->icon().cacheKey(), openKey);
    // The pupil's lock is compared by image, since it shows the same picture through its own icon.
    EXPECT_EQ(pupilLock->icon().pixmap(16).toImage(), mainLock->icon().pixmap(16).toImage());

    // A closed pupil window is no longer told anything.
    pupil->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    app->prefs()->SetLinkLocked(false);
    app->setTargetProcessName();
    EXPECT_EQ(main.TargetProcNameField()->text(), target);
}

}  // namespace
