// The first-launch chooser, the about box and the please-wait window.
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "AboutDialog.h"
#include "FirstLaunchChooser.h"
#include "AppFixture.h"
#include "UiKit.h"
#include "WaitMessagesWindow.h"

namespace {

// Fixture for the shell windows; the only thing it adds to AppFixture is the option below.
class ShellWindowsTest : public AppFixture {
protected:
    // Passes `.menu = true` to AppFixture; what that option sets up is AppFixture's own work.
    ShellWindowsTest() : AppFixture({.menu = true}) {}
};

// The database names the chooser is expected to store: `kGerman` when segment 0 (" &Deutschland")
// is chosen, `kSwiss` for segment 1 (" &Schweiz"), as the cases below pair them.
const QString kGerman = "Rodazizizaroveverid2010.avo";
const QString kSwiss = "Rurizazaririvuzezoz2010-Schweiz.rbd";

// Each case seeds a previous database name, scripts the chooser's steps inside its exec and checks
// the name stored afterwards. The previous name never survives: with no choice made, the default
// segment 0 gives `kGerman`.
TEST_F(ShellWindowsTest, ChooserSetsTheChosenCountrysDatabaseAndNothingElse)
{
    // The Press* steps are mouse clicks on a segment, and ClickWeiter clicks DoneButton.
    // PressReturn and PressEscape are keys sent to the dialog. Right, Left, AltS and AltD go
    // through `press`, which sends the key to the focused DoneButton.
    enum Step { PressSwiss, PressGerman, ClickWeiter, PressReturn, PressEscape, Right, Left, AltS, AltD };
    struct Case {
        QString before;
        std::vector<Step> steps;
        QString after;
    };
    // The Escape case expects `kSwiss`, because Escape must leave the chooser open (see
    // `closedByEscape`) so that the later Return confirms the Swiss choice. "Right, Right, Left"
    // ends on segment 0, so a second Right stops at the last segment rather than wrapping round.
    const Case cases[] = {
        {"/home/anna/alt/Meine.avo", {PressReturn}, kGerman},
        {"x.avo", {ClickWeiter}, kGerman},
        {"x.avo", {PressSwiss, ClickWeiter}, kSwiss},
        {"x.avo", {PressSwiss, PressGerman, ClickWeiter}, kGerman},
        {"x.avo", {PressSwiss, PressEscape, PressReturn}, kSwiss},
        // By keyboard: the arrows and the access keys, the focus on "Weiter".
        {"x.avo", {Right, PressReturn}, kSwiss},
        {"x.avo", {Right, Right, Left, PressReturn}, kGerman},
        {"x.avo", {Left, PressReturn}, kGerman},
        {"x.avo", {AltS, PressReturn}, kSwiss},
        {"x.avo", {AltS, AltD, PressReturn}, kGerman},
    };
    // A fresh preferences object, so that the chooser has somewhere to store its choice.
    app->setPrefs(std::make_unique<PreferencesClass>());
    for (const Case& c : cases) {
        app->prefs()->SetSentencesDBName(c.before);
        bool closedByEscape = false;
        // The fake dialog service calls this queued answer in place of a real exec, and its return
        // value stands for exec's result. One answer is queued per case, and
        // `ShowFirstLaunchChooser` uses it up.
        fake->dialogs->execAnswers.push_back([&](QDialog& d) {
            // The cast assumes the dialog being exec'd is the chooser; the log count after the
            // loop checks that only FirstLaunchChooser was exec'd.
            auto& chooser = static_cast<FirstLaunchChooser&>(d);
            chooser.show();
            // Made active so that key clicks and focus behave as in a shown window.
            QApplication::setActiveWindow(&chooser);
            SegmentedButton* countries = chooser.CountrySegmentedButton;
            // Keys go where a teacher's keys go: to the focused "Weiter".
            const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers, int chosen) {
                // Keyboard steps require the focus on DoneButton; the segments have Qt::NoFocus,
                // so they never take it.
                ASSERT_EQ(QApplication::focusWidget(), chooser.DoneButton);
                QTest::keyClick(chooser.DoneButton, key, modifiers);
                // An access key presses its segment a moment later, as a click would.
                EXPECT_TRUE(QTest::qWaitFor([&] { return countries->selectedIndex() == chosen; }, 2000));
                // A choosing key must not also trigger DoneButton and close the dialog.
                EXPECT_TRUE(chooser.isVisible()) << "a key that chooses never takes \"Weiter\"";
            };
            for (Step s : c.steps) {
                switch (s) {
                case PressSwiss: QTest::mouseClick(chooser.CountrySegmentedButton->segment(1), Qt::LeftButton); break;
                case PressGerman: QTest::mouseClick(chooser.CountrySegmentedButton->segment(0), Qt::LeftButton); break;
                case ClickWeiter: QTest::mouseClick(chooser.DoneButton, Qt::LeftButton); break;
                // Return on the dialog must close it through the default DoneButton; the check
                // after the loop requires the chooser to be hidden.
                case PressReturn: QTest::keyClick(&chooser, Qt::Key_Return); break;
                case Right: press(Qt::Key_Right, {}, 1); break;
                case Left: press(Qt::Key_Left, {}, 0); break;
                case AltS: press(Qt::Key_S, Qt::AltModifier, 1); break;
                case AltD: press(Qt::Key_D, Qt::AltModifier, 0); break;
                case PressEscape:
                    QTest::keyClick(&chooser, Qt::Key_Escape);
                    // Recorded only to fail the case later if Escape closed the chooser.
                    closedByEscape = !chooser.isVisible();
                    break;
                }
            }
            EXPECT_FALSE(chooser.isVisible());
            // The chooser's own result is handed back as the value of exec.
            return chooser.result();
        });
        // Runs the real code, which execs the chooser and so calls the answer queued above.
        app->ShowFirstLaunchChooser();
        EXPECT_EQ(app->prefs()->GetSentencesDBName(), c.after);
        EXPECT_FALSE(closedByEscape);
    }
    // Exactly one exec per case, each one of the chooser.
    EXPECT_EQ(fake->dialogs->log.count("exec FirstLaunchChooser"), int(std::size(cases)));
    // The choice stays in memory: no file appears in the home folder.
    EXPECT_TRUE(QDir(home.path()).entryList(QDir::Files).isEmpty()) << "the chooser saves nothing";
}

// The fixed window geometry, texts, fonts and flags of the chooser, checked pixel by pixel.
TEST_F(ShellWindowsTest, ChooserLayout)
{
    FirstLaunchChooser chooser;
    EXPECT_EQ(chooser.windowTitle(), "Willkommen bei Quillmark");
    EXPECT_EQ(chooser.size(), QSize(488, 391));
    // Equal minimum and maximum sizes mean the window cannot be resized.
    EXPECT_EQ(chooser.minimumSize(), chooser.maximumSize());
    EXPECT_EQ(chooser.Canvas1->geometry(), QRect(63, 29, 373, 46));
    EXPECT_EQ(chooser.Label1->text(), "Voreinstellungen für welches Land?");
    EXPECT_EQ(chooser.Label1->font().pixelSize(), 14);
    EXPECT_TRUE(chooser.Label1->font().bold());
    EXPECT_EQ(chooser.Label2->text(),
              "Betrifft die in den Formulierungen verwendete Sprache und die Notenstufen.\n"
              "Sie können diese Einstellungen jederzeit über den Menüpunkt \"Voreinstellungen\" ändern.");
    EXPECT_EQ(chooser.Label2->font().pixelSize(), 10);
    EXPECT_EQ(chooser.CountrySegmentedButton->geometry(), QRect(63, 166, 366, 24));
    EXPECT_EQ(chooser.CountrySegmentedButton->segmentCount(), 2);
    // The captions with their access keys (Alt+D, Alt+S).
    EXPECT_EQ(chooser.CountrySegmentedButton->segment(0)->text(), " &Deutschland");
    EXPECT_EQ(chooser.CountrySegmentedButton->segment(1)->text(), " &Schweiz");
    // NoFocus on the segments keeps the keyboard focus on DoneButton, which is what the keyboard
    // cases rely on.
    EXPECT_EQ(chooser.CountrySegmentedButton->segment(0)->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(chooser.CountrySegmentedButton->selectedIndex(), 0);
    EXPECT_EQ(chooser.DoneButton->text(), "Weiter");
    EXPECT_EQ(chooser.DoneButton->geometry(), QRect(121, 335, 259, 28));
    EXPECT_TRUE(chooser.DoneButton->isDefault());
    // There is no close button, so the only way out is DoneButton or Return.
    EXPECT_FALSE(chooser.windowFlags() & Qt::WindowCloseButtonHint);
    // The pictures are asked for by their names.
    for (const char* name : {"Qm11Schriftzug", "Flag_D", "Flag_CH"})
        EXPECT_TRUE(fake->pictures->requests.contains(name)) << name;
}

// The selected segment must be drawn clearly darker than the unselected one, whichever of the two
// is selected.
TEST_F(ShellWindowsTest, TheChosenCountryStandsOutPlainly)
{
    FirstLaunchChooser chooser;
    chooser.show();
    SegmentedButton* countries = chooser.CountrySegmentedButton;
    // The mean lightness of a segment as drawn.
    const auto lightness = [&](int segment) {
        // Renders the segment to an image, so the test measures what is actually painted.
        const QImage image = countries->segment(segment)->grab().toImage();
        qint64 sum = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                sum += QColor(image.pixel(x, y)).lightness();
        // `std::max(1, …)` avoids dividing by zero when the grab is empty.
        return int(sum / std::max(1, image.width() * image.height()));
    };
    for (int chosen : {0, 1}) {
        SCOPED_TRACE(chosen);
        countries->setSelected(chosen);
        // With two segments, `1 - chosen` is the other one: 0 gives 1, and 1 gives 0.
        const int other = 1 - chosen;
        // The lightness scale runs from 0 to 255. For example, an unselected mean of 200 against a
        // selected mean of 130 gives 70, which passes; 200 against 150 gives only 50, which fails.
        EXPECT_GE(lightness(other) - lightness(chosen), 60) << "the chosen segment in the selection colour";
    }
}

// Installs a fixed version record: short version "11.5.5" and non-release number 70, which the
// about box shows as "11.5.5 Build 70".
void setRunningVersion(App& app)
{
    auto v = std::make_unique<VersionInfo>();
    v->pShortVersion = "11.5.5";
    v->pMajorVersion = 11;
    v->pMinorVersion = 5;
    v->pBugFixVersion = 5;
    v->pNonReleaseVersion = 70;
    app.setVersionInfo(std::move(v));
}

// The about box writes its version line once, when an instance is made. Only one instance exists
// at a time, and closing it deletes it.
TEST_F(ShellWindowsTest, AboutBoxVersionLineAndOneInstanceUntilClosed)
{
    // Made before the version record exists: the line keeps "-".
    EXPECT_EQ(AboutDialog::instance().VersionInfoText->text(), "-");
    // Close, then flush the deferred deletions: only then is the instance actually gone.
    AboutDialog::instance().close();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(AboutDialog::exists());

    // Set only now, so the next instance is made with a version record in place.
    setRunningVersion(*app);
    AboutDialog& first = AboutDialog::instance();
    EXPECT_FALSE(first.isVisible()) << "made invisible";
    EXPECT_EQ(first.VersionInfoText->text(), "11.5.5 Build 70");
    EXPECT_EQ(first.windowTitle(), "Über dieses Programm...");
    EXPECT_EQ(first.size(), QSize(484, 238));
    EXPECT_EQ(first.VersionInfoText->geometry(), QRect(329, 191, 142, 18));
    EXPECT_EQ(first.OKButton->geometry(), QRect(186, 175, 113, 22));

    // The menu action returns false and shows the box non-modally.
    EXPECT_FALSE(app->_AboutMenuItem_Action());
    EXPECT_TRUE(first.isVisible());
    EXPECT_FALSE(first.isModal());
    // Changes the live record; the open box must not pick up the change.
    app->versionInfo()->pShortVersion = "99.0";
    app->_AboutMenuItem_Action();
    EXPECT_EQ(&AboutDialog::instance(), &first) << "a second About shows the same box";
    EXPECT_EQ(first.VersionInfoText->text(), "11.5.5 Build 70") << "written once per instance";

    // Two ways to close, with `how` 0 clicking OK and `how` 1 pressing Return; each must delete
    // the box.
    for (int how = 0; how < 2; ++how) {
        AboutDialog& box = AboutDialog::instance();
        app->_AboutMenuItem_Action();
        // The QPointer becomes null once the box is deleted, which shows the deletion happened.
        QPointer<AboutDialog> gone(&box);
        if (how == 0)
            QTest::mouseClick(box.OKButton, Qt::LeftButton);
        else
            QTest::keyClick(&box, Qt::Key_Return);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(gone.isNull()) << "closing ends the instance";
    }
    // A new instance reads the record as changed above: "99.0" with the unchanged build number 70.
    EXPECT_EQ(AboutDialog::instance().VersionInfoText->text(), "99.0 Build 70");
}

// The bottom link button: bold while the mouse is over it, and a click opens the home page without
// closing the box.
TEST_F(ShellWindowsTest, AboutBoxLinkButtonTurnsBoldAndOpensTheHomePage)
{
    AboutDialog& box = AboutDialog::instance();
    box.show();
    QPushButton* link = box.BevelButton1;
    // The button reaches past both sides of the 484-pixel-wide box.
    EXPECT_EQ(link->geometry(), QRect(-3, 217, 490, 22));
    EXPECT_FALSE(link->font().bold());
    // A synthetic enter event; sendEvent delivers it at once, so the font can be checked straight
    // after.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(link, &enter);
    EXPECT_TRUE(link->font().bold());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(link, &leave);
    EXPECT_FALSE(link->font().bold());
    QTest::mouseClick(link, Qt::LeftButton);
    // The fake desktop service records each URL it is asked to open.
    EXPECT_EQ(fake->desktop->opened, QStringList({QM_HOMEPAGE_URL}));
    EXPECT_TRUE(box.isVisible());
}

// The please-wait window: a single instance, hidden until shown, which the user cannot close and
// its caller must hide.
TEST_F(ShellWindowsTest, PleaseWaitWindowIsOneInstanceShownAndHiddenByItsCaller)
{
    WaitMessagesWindow& wait = WaitMessagesWindow::instance();
    EXPECT_FALSE(wait.isVisible());
    EXPECT_EQ(wait.windowTitle(), "Bitte warten...");
    EXPECT_EQ(wait.size(), QSize(299, 64));
    EXPECT_EQ(wait.MessageText->text(), "Bitte warten...");
    EXPECT_EQ(wait.MessageText->geometry(), QRect(63, 19, 216, 35));
    EXPECT_EQ(wait.ProgressWheel1->geometry(), QRect(20, 19, 16, 16));
    EXPECT_FALSE(wait.windowFlags() & Qt::WindowCloseButtonHint);

    QCoreApplication::processEvents();
    wait.MessageText->setText("Die Liste wird aufgebaut...");
    wait.show();
    // Showing it twice must still leave exactly one visible wait window, as counted below.
    wait.show();
    EXPECT_EQ(&WaitMessagesWindow::instance(), &wait);
    int visible = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        visible += w->isVisible() && qobject_cast<WaitMessagesWindow*>(w);
    EXPECT_EQ(visible, 1);

    const int before = wait.ProgressWheel1->step();
    // Events run: the wheel turns (a busy machine may take a while).
    EXPECT_TRUE(QTest::qWaitFor([&] { return wait.ProgressWheel1->step() != before; }, 3000));

    // close() is refused, and only hide() takes the window away.
    wait.close();
    EXPECT_TRUE(wait.isVisible()) << "the user cannot close it";
    wait.hide();
    EXPECT_FALSE(wait.isVisible());
    // Hiding keeps the instance, so the text set by the caller is still there.
    EXPECT_EQ(WaitMessagesWindow::instance().MessageText->text(), "Die Liste wird aufgebaut...");
}

}  // namespace
