// The OK boxes, the three-button message dialog and the web pages.
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <memory>

#include "MessageDialog.h"
#include "OKDialog.h"
#include "AppFixture.h"
#include "UiKit.h"

namespace {

// Fixture with the menu set up, because the dialogs are shown from an App that expects it.
class MessageBoxesTest : public AppFixture {
protected:
    MessageBoxesTest() : AppFixture({.menu = true}) {}
};

// Finds a named child of the dialog and records a test failure naming it when it is absent; the
// pointer is returned either way.
template <class T>
T* child(QDialog& d, const char* name)
{
    T* w = d.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// The callback queued on the fake dialog service receives each dialog the App runs and supplies
// its result; an empty button caption shows as OK.
TEST_F(MessageBoxesTest, OKBoxesShowTheirTextsAndKeepOKForAnEmptyCaption)
{
    struct Case {
        bool sheet;
        QString header, text, caption, shownCaption;
    };
    // The first case's text contains markup, which the plain-text check below requires to be shown
    // literally.
    const Case cases[] = {
        {false, "Formulierungshilfen nicht gefunden!", "Die Datenbank <b>fehlt</b>", "", "OK"},
        {false, "", "", "Weiter", "Weiter"},
        {true, "Kopf", "Text", "", "OK"},
        {true, "Kopf", "", "Schließen", "Schließen"},
    };
    for (const Case& c : cases) {
        QStringList seen;
        fake->dialogs->execAnswers.push_back([&](QDialog& d) {
            seen << d.objectName() << d.windowTitle() << child<QLabel>(d, "HeaderText")->text()
                 << child<QLabel>(d, "SubText")->text() << child<QPushButton>(d, "OKButton")->text();
            EXPECT_EQ(child<QLabel>(d, "SubText")->textFormat(), Qt::PlainText);
            EXPECT_TRUE(child<QPushButton>(d, "OKButton")->isDefault());
            return QDialog::Accepted;
        });
        if (c.sheet)
            app->ShowOKSheetDialog(c.header, c.text, c.caption);
        else
            app->ShowOKDialog(c.header, c.text, c.caption);
        // Object names tell the sheet from the ordinary dialog; the window title is the same fixed
        // program name in every case.
        EXPECT_EQ(seen, QStringList({c.sheet ? "OKSheetDialog" : "OKDialog", "Quillmark", c.header, c.text,
                                     c.shownCaption}));
    }
}

// Every box shows its whole text: a header or text longer than its place
// makes the box taller, a word longer than a line (a path) wider, as far as
// the screen allows; a text longer still scrolls. The button stays below it.
TEST_F(MessageBoxesTest, OKBoxesShowTheirWholeText)
{
    const QString fourPupils = QStringLiteral(
        "Das Programm wurde zuletzt beendet, ohne fragen zu können, ob Änderungen gesichert werden sollen. Diese "
        "Schüler sind wieder geöffnet und noch nicht gesichert:\n\n• Anna Muster (Anna Muster.qmkopfnoten)\n• Ben "
        "Beispiel (noch nie gesichert)\n• Clara Probe (Clara Probe.qmkopfnoten)\n• Dora Zuletzt (Dora "
        "Zuletzt.qmkopfnoten)");
    // Two hundred lines are enough to be taller than a screen, so this text has to scroll.
    QStringList many;
    for (int i = 1; i <= 200; ++i)
        many << QStringLiteral("• Schüler %1 (noch nie gesichert)").arg(i);
    const struct {
        const char* what;
        QString header, text;
        bool scrolls;
    } cases[] = {
        {"four pupils", "Ungesicherte Schüler wiederhergestellt", fourPupils, false},
        {"a long header", "Die Voreinstellungen wurden zuletzt nicht gesichert, auch nicht beim letzten Versuch.", "t",
         false},
        {"a long path", "h",
         "Diese Dateien:\n\n/home/anna/.local/share/Quillmark/Wiederherstellung/"
         "schueler-1718000000000-0a1b2c3d.qmkopie.beiseite",
         false},
        {"two hundred pupils", "h", many.join('\n'), true},
    };
    for (const auto& c : cases) {
        // Every text is tried in both kinds of box; OKBox is their common base, giving access to
        // HeaderText, SubText and OKButton.
        for (const bool sheet : {false, true}) {
            SCOPED_TRACE(::testing::Message() << c.what << (sheet ? ", sheet" : ""));
            std::unique_ptr<OKBox> d;
            if (sheet) {
                d = std::make_unique<OKSheetDialog>(c.header, c.text, "");
            } else {
                // The ordinary dialog gets its texts through InitOKDialog after construction; the
                // sheet takes them in its constructor.
                auto dialog = std::make_unique<OKDialog>();
                dialog->InitOKDialog(c.header, c.text, "");
                d = std::move(dialog);
            }
            d->show();
            // processEvents lets layout and resizing finish before the sizes are measured.
            QCoreApplication::processEvents();
            const QRect screen = d->screen()->availableGeometry();
            EXPECT_LE(d->width(), screen.width());
            EXPECT_LE(d->height(), screen.height());
            QLabel* header = d->HeaderText;
            QLabel* text = d->SubText;
            // Each label must be at least as tall as its word-wrapped text needs at its current
            // width.
            EXPECT_GE(header->height(), header->heightForWidth(header->width()));
            EXPECT_GE(text->height(), text->heightForWidth(text->width()));
            // A word with no break point, like the long path, makes the wrapped bounding rectangle
            // wider than the label, so the box must widen the label to fit it.
            EXPECT_GE(text->width(), QFontMetrics(text->font())
                                         .boundingRect(QRect(0, 0, text->width(), 100000), Qt::TextWordWrap, c.text)
                                         .width());
            // The scroll area exists only for text taller than the screen allows.
            auto* area = d->findChild<QScrollArea*>("SubTextArea");
            EXPECT_EQ(area != nullptr, c.scrolls);
            const QRect place = area ? area->geometry() : text->geometry();
            EXPECT_TRUE(d->rect().contains(place));
            // The text, or its scroll area, must sit below the header and above the OK button, all
            // inside the box.
            EXPECT_GT(place.top(), header->geometry().bottom());
            EXPECT_LT(place.bottom(), d->OKButton->geometry().top());
            if (area) {
                EXPECT_EQ(area->widget(), text);
                // A maximum above 0 means the content really is taller than the visible part.
                EXPECT_GT(area->verticalScrollBar()->maximum(), 0);
            }
            d->close();
        }
    }
}

// Escape and the link button both leave the box open; the link opens the home page through the
// desktop service; Return then accepts.
TEST_F(MessageBoxesTest, ReturnClosesEscapeDoesNothingLinkOpensHomePageAndStays)
{
    for (bool sheet : {false, true}) {
        // Cleared each round, so the final check sees exactly one page opened per box.
        fake->desktop->opened.clear();
        fake->dialogs->execAnswers.push_back([&](QDialog& d) {
            d.show();
            QTest::keyClick(&d, Qt::Key_Escape);
            EXPECT_TRUE(d.isVisible()) << "Escape presses nothing";
            QTest::mouseClick(child<QPushButton>(d, "BevelButton1"), Qt::LeftButton);
            EXPECT_TRUE(d.isVisible()) << "the link button leaves the box open";
            // The link button takes no focus, so clicking it leaves Return with the default OK
            // button.
            EXPECT_EQ(child<QPushButton>(d, "BevelButton1")->focusPolicy(), Qt::NoFocus);
            QTest::keyClick(&d, Qt::Key_Return);
            EXPECT_FALSE(d.isVisible());
            EXPECT_EQ(d.result(), QDialog::Accepted);
            return d.result();
        });
        if (sheet)
            app->ShowOKSheetDialog("a", "b", "");
        else
            app->ShowOKDialog("a", "b", "");
        EXPECT_EQ(fake->desktop->opened, QStringList({QM_HOMEPAGE_URL}));
    }
}

// Layout of the ordinary box: after growing by 100x50, the header and text widen by 100, the OK
// button moves 100 right and 50 down, the icon stays put, and the link button keeps its left edge
// with its bottom edge moving down with the OK button.
TEST_F(MessageBoxesTest, OKDialogGeometryFollowsItsAnchorsAndItsCloseButtonEndsIt)
{
    OKDialog d;
    d.InitOKDialog("h", "t", "");
    d.show();
    // Opening size with the anchors at rest: header 336 wide, OK button at 289,141.
    EXPECT_EQ(d.size(), QSize(431, 176));
    EXPECT_EQ(d.HeaderText->geometry(), QRect(80, 13, 336, 18));
    EXPECT_EQ(d.OKButton->geometry(), QRect(289, 141, 127, 22));
    d.resize(531, 226);
    QCoreApplication::processEvents();
    EXPECT_EQ(d.HeaderText->geometry(), QRect(80, 13, 436, 18));
    EXPECT_EQ(d.SubText->geometry(), QRect(80, 36, 436, 143));
    EXPECT_EQ(d.OKButton->geometry(), QRect(389, 191, 127, 22));
    EXPECT_EQ(d.Canvas1->geometry(), QRect(20, 13, 48, 48));
    EXPECT_EQ(d.BevelButton1->geometry(), QRect(20, 191, 349, 22));
    d.close();
    EXPECT_FALSE(d.isVisible());

    OKSheetDialog sheet("h", "t", "");
    // The sheet has its own fixed size and layout; minimum equal to maximum means it cannot be
    // resized.
    EXPECT_EQ(sheet.size(), QSize(438, 189));
    EXPECT_EQ(sheet.SubText->geometry(), QRect(82, 56, 329, 79));
    EXPECT_EQ(sheet.minimumSize(), sheet.maximumSize()) << "the sheet is not resizable";
}

// Which button or key ends the dialog, and what the call answers.
TEST_F(MessageBoxesTest, MessageDialogAnswersOneZeroMinusOne)
{
    // The ways a test can end the dialog; Nothing leaves it to the callback's return alone.
    enum Act { Action, Alternate, Cancel, Return, Escape, CloseBox, Nothing };
    struct Case {
        const char* alternate;
        const char* cancel;
        Act act;
        int expected;
        bool closes;
    };
    // With only the action button, Escape and the close box do nothing and Return then gives 1;
    // with a cancel button, Escape, the close box and doing nothing all give -1; with only an
    // alternate, Escape does nothing and Return gives 1.
    const Case cases[] = {
        {"", "", Action, 1, true},
        {"", "", Return, 1, true},
        {"", "", Escape, 1, false},       // nothing to press: stays, then OK
        {"", "", CloseBox, 1, false},
        {"Nicht sichern", "Abbrechen", Action, 1, true},
        {"Nicht sichern", "Abbrechen", Alternate, 0, true},
        {"Nicht sichern", "Abbrechen", Cancel, -1, true},
        {"Nicht sichern", "Abbrechen", Return, 1, true},
        {"Nicht sichern", "Abbrechen", Escape, -1, true},
        {"Nicht sichern", "Abbrechen", CloseBox, -1, true},
        {"Nicht sichern", "Abbrechen", Nothing, -1, true},  // never "Nicht sichern"
        {"Nein", "", Escape, 1, false},
        {"Nein", "", Alternate, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.alternate << "/" << c.cancel << " act " << c.act);
        // Filled from inside the callback and checked after the call.
        int buttons = 0;
        QString message, explanation;
        fake->dialogs->execAnswers.push_back([&](QDialog& d) {
            // The dialog the call shows is a MessageDialog, so the static_cast gives access to its
            // buttons.
            auto& box = static_cast<MessageDialog&>(d);
            buttons = int(box.buttons().size());
            message = box.text();
            explanation = box.informativeText();
            box.show();
            switch (c.act) {
            case Action: box.actionButton()->click(); break;
            case Alternate: box.alternateButton()->click(); break;
            case Cancel: box.cancelButton()->click(); break;
            case Return: QTest::keyClick(&box, Qt::Key_Return); break;
            case Escape: QTest::keyClick(&box, Qt::Key_Escape); break;
            // Stands in for the window's close box: a QCloseEvent is sent and, if accepted, the
            // box is hidden as the window system would; an ignored event leaves it showing.
            case CloseBox: {
                QCloseEvent close;
                QCoreApplication::sendEvent(&box, &close);
                if (close.isAccepted()) box.hide();
                break;
            }
            case Nothing: break;
            }
            // A box that stayed open is then ended with Return, so every case does end; the
            // visibility must match the closes column.
            if (c.act != Nothing) {
                EXPECT_EQ(box.isVisible(), !c.closes);
                if (box.isVisible())
                    QTest::keyClick(&box, Qt::Key_Return);
            }
            // The call's answer follows from what was pressed, not from this 0, as the expected 1
            // and -1 show.
            return 0;
        });
        const int answer = app->ShowMessageDialog("Änderungen sichern?", "Das Dokument <i>x</i>", "Sichern",
                                                  c.alternate, c.cancel, nullptr);
        EXPECT_EQ(answer, c.expected);
        // One button for the action, plus one for each non-empty alternate or cancel caption; an
        // empty caption adds no button.
        EXPECT_EQ(buttons, 1 + (*c.alternate ? 1 : 0) + (*c.cancel ? 1 : 0));
        EXPECT_EQ(message, "Änderungen sichern?");
        // Message and explanation are passed through unchanged, markup included.
        EXPECT_EQ(explanation, "Das Dokument <i>x</i>");
    }
}

// With a parent the dialog is its child and window-modal; without one it has no parent and is not
// window-modal.
TEST_F(MessageBoxesTest, MessageDialogWithParentIsASheetOfIt)
{
    QWidget parent;
    parent.show();
    Qt::WindowModality withParent = Qt::NonModal, without = Qt::NonModal;
    fake->dialogs->execAnswers.push_back([&](QDialog& d) { withParent = d.windowModality(); EXPECT_EQ(d.parentWidget(), &parent); return 0; });
    fake->dialogs->execAnswers.push_back([&](QDialog& d) { without = d.windowModality(); EXPECT_EQ(d.parentWidget(), nullptr); return 0; });
    app->ShowMessageDialog("m", "e", "OK", "", "", &parent);
    app->ShowMessageDialog("m", "e", "OK", "", "", nullptr);
    EXPECT_EQ(withParent, Qt::WindowModal);
    EXPECT_NE(without, Qt::WindowModal);
}

// A window that goes while its message is open takes the message with it:
// nothing was chosen, and nothing is deleted twice.
TEST_F(MessageBoxesTest, AMessageWhoseWindowWentAnswersNothing)
{
    // For both kinds of box, the parent window is deleted while its box is open; the box goes with
    // it, and the message dialog then answers -1.
    for (const bool okBox : {false, true}) {
        SCOPED_TRACE(okBox ? "OK box" : "message dialog");
        // QPointer becomes null when the window is deleted, which is how the check at the end sees
        // that it went.
        QPointer<QWidget> window = new QWidget;
        window->show();
        fake->dialogs->execAnswers.push_back([&](QDialog& d) {
            EXPECT_EQ(d.parentWidget(), window.data());
            // The dialog is a child of this window, so deleting the window also destroys the
            // dialog the App is waiting on.
            delete window.data();
            return QDialog::Accepted;
        });
        if (okBox)
            app->ShowOKDialog("Kopf", "Text", "OK", window);
        else
            EXPECT_EQ(app->ShowMessageDialog("Sichern?", "e", "Sichern", "Verwerfen", "", window), -1);
        EXPECT_TRUE(window.isNull());
    }
}

// Home and support pages open through the desktop service in call order; the support action
// returns false after opening its page; MsgBox logs its text after "plain "; Beep counts one beep.
TEST_F(MessageBoxesTest, PagesPlainBoxAndSoundGoThroughThePlatform)
{
    app->ShowHLQhomepage();
    app->ShowSupportPage();
    EXPECT_EQ(fake->desktop->opened, QStringList({QM_HOMEPAGE_URL, QM_SUPPORT_URL}));
    EXPECT_FALSE(app->_AppleWWWSupport_Action());
    EXPECT_EQ(fake->desktop->opened.last(), QM_SUPPORT_URL);
    app->MsgBox("Hallo");
    app->Beep();
    EXPECT_EQ(fake->dialogs->log, QStringList({"plain Hallo"}));
    EXPECT_EQ(fake->sound->beeps, 1);
    // linkCaption drops the scheme and the trailing slash and puts a space in front of what
    // remains.
    EXPECT_EQ(ui::linkCaption("https://www.quillmark.de/"), " www.quillmark.de");
}

}  // namespace

namespace {

// An exception message reported to the App is shown in a plain box whose text ends with that
// message.
TEST_F(MessageBoxesTest, AnExceptionThatReachedTheEventLoopIsShown)
{
    app->reportUnhandledException("disk full");
    ASSERT_EQ(fake->dialogs->log.size(), 1);
    EXPECT_TRUE(fake->dialogs->log[0].startsWith("plain "));
    EXPECT_TRUE(fake->dialogs->log[0].endsWith("disk full"));
}

}  // namespace
