// Every dialog of a pupil's window holds that window: while its save dialog,
// its page set-up or print dialog or one of its messages is open, a database
// handed over by a second start waits for the answer, a logout that may ask
// is cancelled, and nothing closes the window. A program that ends while the
// dialog is open does nothing on the dialog's answer: nothing is saved or
// printed.
#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include "AppFixture.h"
#include "CustomListbox.h"
#include "ExtendedEditField.h"
#include "FileTypes.h"
#include "HeadRatingWindow.h"
#include "PrefsDialog.h"
#include "SessionEnd.h"

namespace {

// The dialog open when something else happens.
enum class Dialog {
    SaveNewPupil,    // Strg+S on a pupil never saved: "Speichern unter"
    SaveAs,          // Strg+Alt+S on a saved pupil
    Message,         // "Keine Kriterien ausgewählt" after Strg+U
    PageSetUp,       // Strg+P: "Seite einrichten"
    PrintDialog,     // Strg+P: "Drucken"
};
// What happens meanwhile.
enum class Meanwhile {
    HandOver,  // a second start hands over another database
    Logout,    // the session manager's commit request, questions allowed
    End,       // the session manager's last word (or SIGTERM)
    Close,     // the window is told to close
};

const char* name(Dialog d)
{
    switch (d) {
    case Dialog::SaveNewPupil: return "SaveNewPupil";
    case Dialog::SaveAs: return "SaveAs";
    case Dialog::Message: return "Message";
    case Dialog::PageSetUp: return "PageSetUp";
    case Dialog::PrintDialog: return "PrintDialog";
    }
    return "";
}
const char* name(Meanwhile m)
{
    switch (m) {
    case Meanwhile::HandOver: return "HandOver";
    case Meanwhile::Logout: return "Logout";
    case Meanwhile::End: return "End";
    case Meanwhile::Close: return "Close";
    }
    return "";
}

class WindowDialogsTest : public AppFixture, public ::testing::WithParamInterface<std::tuple<Dialog, Meanwhile>> {
protected:
    WindowDialogsTest() : AppFixture({.menu = true, .prefs = true, .pdfPrinter = true}) {}
    void SetUp() override
    {
        AppFixture::SetUp();
        FileTypes::Initialize();
        PrefsDialog::registerClass();
        HeadRatingWindow::registerClass();
        ASSERT_NO_FATAL_FAILURE(openNewDatabase(home.file("alt.avo"), [](SentenceDbFixture& fx) {
            fx.criterion("Arbeitsverhalten", "Sorgfalt", 1, "Arbeitet sauber");
        }));
        app->prefs()->SetSentencesDBName(home.file("alt.avo"));
        makeDatabase(home.file("Schweiz.rbd"), "Sozialverhalten");
    }
    HeadRatingWindow* newPupil()
    {
        app->_kFileMenuSNew_Action();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* h = qobject_cast<HeadRatingWindow*>(w); h && h->isVisible())
                return h;
        return nullptr;
    }
    // Every message answered as the teacher would: the pupil's close
    // question with "Nicht sichern" (counted), any other with its first
    // button, after `whileOpen` ran for the first of them.
    void answerMessages(std::function<void()> whileOpen)
    {
        m_whileMessage = std::move(whileOpen);
        for (int i = 0; i < 8; ++i)
            fake->dialogs->execAnswers.push_back([this](QDialog& d) {
                for (QLabel* l : d.findChildren<QLabel*>())
                    if (l->text().startsWith("Änderungen")) {
                        ++closeQuestions;
                        d.findChild<QAbstractButton*>("AlternateButton")->click();
                        return 0;
                    }
                if (std::function<void()> meanwhile = std::exchange(m_whileMessage, {}))
                    meanwhile();
                if (auto* ok = d.findChild<QAbstractButton*>("ActionButton"))
                    ok->click();
                return 1;
            });
    }
    int closeQuestions = 0;

private:
    std::function<void()> m_whileMessage;
};

TEST_P(WindowDialogsTest, NothingClosesTheWindowWhileItsDialogIsOpen)
{
    const auto [dialog, meanwhile] = GetParam();
    HeadRatingWindow* opened = newPupil();
    ASSERT_NE(opened, nullptr);
    const QPointer<HeadRatingWindow> pupil = opened;
    const QString saved = home.file("Mia.qmkopfnoten");
    if (dialog == Dialog::SaveAs) {
        pupil->PrenameEditField->setText("Mia");
        pupil->setDocumentFile(home.file("Mia alt.qmkopfnoten"));
        ASSERT_TRUE(pupil->saveDocument());
        ASSERT_FALSE(pupil->dirty);
    } else {
        pupil->PrenameEditField->setText("Mia");
        pupil->NameEditField->setText("Muster");
        ASSERT_TRUE(pupil->dirty);
    }

    // What happens while the dialog is open, and what the teacher sees then.
    bool happened = false;
    const auto happens = [&] {
        happened = true;
        switch (meanwhile) {
        case Meanwhile::HandOver:
            // As the files of a second start are opened: in turn, once no
            // question is open.
            app->sessionEnd().afterQuestions("documents", [this] { app->Event_OpenDocument(home.file("Schweiz.rbd")); });
            break;
        case Meanwhile::Logout:
            EXPECT_FALSE(app->sessionEndRequested(true)) << "the logout is cancelled while her dialog is open";
            break;
        case Meanwhile::End:
            app->sessionEnd().endWithoutAQuestion();
            break;
        case Meanwhile::Close:
            EXPECT_FALSE(pupil->close()) << "closed under its own dialog";
            break;
        }
        // The dialog's event loop deletes what closed meanwhile.
        flushDeletes();
        EXPECT_TRUE(pupil && pupil->isVisible()) << "the window closed under its own dialog";
        EXPECT_EQ(closeQuestions, 0) << "asked about the pupil over her open dialog";
        EXPECT_EQ(databaseInUse(), "alt.avo") << "switched under her open dialog";
    };
    // The teacher answers each dialog as going ahead: a file chosen, the
    // page set-up and printer confirmed, the message read.
    answerMessages(dialog == Dialog::Message ? std::function<void()>(happens) : std::function<void()>());
    fake->dialogs->saveAnswers.push_back(saved);
    fake->printing->pageSetupAnswers.push_back(true);
    fake->printing->printAnswers.push_back(true);
    switch (dialog) {
    case Dialog::SaveNewPupil:
    case Dialog::SaveAs:
        fake->dialogs->whileSaving = happens;
        break;
    case Dialog::PageSetUp:
        fake->printing->whilePageSetup = happens;
        break;
    case Dialog::PrintDialog:
        fake->printing->onPrintDialog = [&] {
            fake->printing->onPrintDialog = nullptr;
            happens();
        };
        break;
    case Dialog::Message:
        break;
    }

    // The teacher's command in the pupil's window.
    switch (dialog) {
    case Dialog::SaveNewPupil:
        ASSERT_TRUE(pupil->_kFileMenuSchuelersichern_Action());
        break;
    case Dialog::SaveAs:
        ASSERT_TRUE(pupil->_kFileMenuSchuelersichernunter_Action());
        break;
    case Dialog::Message:
        pupil->KatListBox->clearSelection();
        pupil->_TransferMenuItem_Action();
        break;
    case Dialog::PageSetUp:
    case Dialog::PrintDialog:
        ASSERT_TRUE(pupil->_kFileMenuDrucken_Action());
        break;
    }
    ASSERT_TRUE(happened) << "the dialog did not open";
    const bool saves = dialog == Dialog::SaveNewPupil || dialog == Dialog::SaveAs;
    const bool prints = dialog == Dialog::PageSetUp || dialog == Dialog::PrintDialog;

    switch (meanwhile) {
    case Meanwhile::HandOver:
        // Answered: the switch goes on now, and the pupil's window asks
        // first where it holds unsaved changes ("Nicht sichern").
        EXPECT_TRUE(QTest::qWaitFor([&] { return databaseInUse() == "Schweiz.rbd"; }, 5000));
        EXPECT_FALSE(pupil && pupil->isVisible()) << "closed for the other database";
        EXPECT_EQ(closeQuestions, saves ? 0 : 1);
        EXPECT_TRUE(quits.empty());
        break;
    case Meanwhile::Logout:
    case Meanwhile::Close:
        QTest::qWait(20);
        EXPECT_TRUE(pupil && pupil->isVisible());
        EXPECT_EQ(closeQuestions, 0);
        EXPECT_EQ(databaseInUse(), "alt.avo");
        break;
    case Meanwhile::End:
        EXPECT_EQ(quits, std::vector<int>({0}));
        break;
    }
    // What she chose in the dialog was done while the window showed her
    // pupil, and only then; nothing after the program ended.
    const bool done = meanwhile != Meanwhile::End;
    if (saves) {
        EXPECT_EQ(QFile::exists(saved), done);
    }
    if (prints) {
        EXPECT_EQ(QFile::exists(pdfPath()), done);
    }
    fake->dialogs->execAnswers.clear();
}

// Only where the dialog's answer would do something (a message only tells).
std::vector<std::tuple<Dialog, Meanwhile>> cases()
{
    std::vector<std::tuple<Dialog, Meanwhile>> all;
    for (Dialog d : {Dialog::SaveNewPupil, Dialog::SaveAs, Dialog::Message, Dialog::PageSetUp, Dialog::PrintDialog})
        for (Meanwhile m : {Meanwhile::HandOver, Meanwhile::Logout, Meanwhile::End, Meanwhile::Close})
            if (!(d == Dialog::Message && m == Meanwhile::End))
                all.emplace_back(d, m);
    return all;
}

INSTANTIATE_TEST_SUITE_P(, WindowDialogsTest, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<std::tuple<Dialog, Meanwhile>>& info) {
                             return std::string(name(std::get<0>(info.param))) + "During" +
                                    name(std::get<1>(info.param));
                         });

}  // namespace
