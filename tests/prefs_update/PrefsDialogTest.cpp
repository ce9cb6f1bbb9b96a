// The preferences dialog: filling itself from the preferences, the target and
// database choices, the Du-form notice, and saving (the preferences file
// written once or twice, the database reopened only when it or the Du form
// changed, conduct-grade windows closed first).

#include <QAbstractButton>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QRadioButton>
#include <QTest>

#include "FileTypes.h"
#include "PrefsDialog.h"
#include "PrefsOptions.h"
#include "PopupMenu.h"
#include "SessionEnd.h"
#include "UiKit.h"

namespace {

// A conduct-grade window whose save question the teacher answers.
class PupilWindowStub : public QWidget, public appwindows::PupilWindow {
public:
    explicit PupilWindowStub(bool agrees) : m_agrees(agrees)
    {
        setAttribute(Qt::WA_DeleteOnClose);
        show();
    }
    int questions = 0;
    // The list font size the window took, as it reads it from the preferences.
    qint64 listFontSize = -1;
    QWidget* widget() override { return this; }
    void updateListFont() override { listFontSize = App::instance().prefs()->GetListFontSize(); }
    void setDocumentFile(const QString&) override {}
    QString documentFile() const override { return {}; }
    void openDocument(const QString&) override {}
    void initListBox() override {}

protected:
    void closeEvent(QCloseEvent* event) override
    {
        ++questions;
        event->setAccepted(m_agrees);
    }

private:
    bool m_agrees;
};

class PrefsDialogTest : public AppFixture {
protected:
    PrefsDialogTest() : AppFixture(kPrefsOptions) {}
    void SetUp() override
    {
        AppFixture::SetUp();
        PrefsDialog::registerClass();
    }
    // Records the header of each OK box and OK sheet shown.
    QStringList boxes;
    void answerBoxes(int count)
    {
        for (int i = 0; i < count; ++i) {
            fake->dialogs->execAnswers.push_back([this](QDialog& d) {
                if (auto* header = d.findChild<QLabel*>("HeaderText"))
                    boxes << d.objectName() + " " + header->text();
                else if (auto* box = qobject_cast<QMessageBox*>(&d))
                    boxes << d.objectName() + " " + box->text();
                return 1;
            });
        }
    }
    // What a hand-over or a refused switch may not do to the teacher's open
    // dialog: store her change (the connection type she picked) or the
    // database it names.
    void expectNothingStored()
    {
        EXPECT_EQ(app->prefs()->GetConnectionType(), "ConectCustom");
        EXPECT_EQ(app->prefs()->GetSentencesDBName(), home.file("a.avo"));
        EXPECT_FALSE(prefsFileText().contains("ConnectGeneric")) << prefsFileText().toStdString();
        EXPECT_FALSE(prefsFileText().contains("b.avo")) << prefsFileText().toStdString();
        EXPECT_EQ(databaseInUse(), "a.avo");
    }
    // Presses "Sichern" and lets the closed dialog go.
    void save(PrefsDialog& d)
    {
        QTest::mouseClick(d.SaveButton, Qt::LeftButton);
        flushDeletes();
    }
};

TEST_F(PrefsDialogTest, WindowAndControls)
{
    PrefsDialog& d = PrefsDialog::instance();
    EXPECT_TRUE(d.isVisible()) << "visible from the moment it is made";
    EXPECT_EQ(d.windowTitle(), "Voreinstellungen");
    EXPECT_EQ(d.size(), QSize(465, 526));
    EXPECT_EQ(d.minimumSize(), d.maximumSize());
    EXPECT_EQ(d.windowModality(), Qt::ApplicationModal);
    // Positions in the window's coordinates, also inside the group boxes.
    const auto inWindow = [&d](QWidget* w) { return QRect(w->mapTo(&d, QPoint(0, 0)), w->size()); };
    EXPECT_EQ(inWindow(d.GroupBox5), QRect(13, 14, 440, 76));
    EXPECT_EQ(inWindow(d.SelectDBButton), QRect(356, 40, 80, 24));
    EXPECT_EQ(inWindow(d.SentencesDBPathStaticText), QRect(56, 70, 377, 14));
    EXPECT_EQ(inWindow(d.Canvas1), QRect(25, 67, 19, 19));
    EXPECT_EQ(inWindow(d.FontPopupMenu), QRect(163, 125, 190, 22));
    EXPECT_EQ(inWindow(d.FSizePopupMenu), QRect(363, 125, 65, 22));
    EXPECT_EQ(inWindow(d.UseDuCheckBox), QRect(25, 195, 100, 22));
    EXPECT_EQ(inWindow(d.SelectTargetButton), QRect(355, 287, 80, 24));
    EXPECT_EQ(inWindow(d.CustomTransferRadioButton), QRect(23, 374, 295, 20));
    EXPECT_EQ(inWindow(d.GenericTransferRadioButton), QRect(22, 419, 243, 20));
    EXPECT_EQ(inWindow(d.SaveButton), QRect(357, 476, 94, 24));
    EXPECT_EQ(inWindow(d.CancelButton), QRect(238, 476, 107, 24));
    EXPECT_EQ(d.GroupBox1->title(), "Textübernahme:");
    EXPECT_EQ(d.UseDuCheckBox->text(), "\"Du-Form\"");
    EXPECT_EQ(d.UseDuCheckBox->toolTip(),
              "Formulierungen in \"Du\"-Form verwenden.\nACHTUNG: Die \"Du\"-Form ist nur bei den "
              "Formulierungshilfen der Normalform verfügbar.");
    EXPECT_EQ(d.StaticText7->font().pixelSize(), 9);
    EXPECT_EQ(d.SentencesDBPathStaticText->font().pixelSize(), 8);
    EXPECT_TRUE(d.SentencesDBPathStaticText->alignment() & Qt::AlignRight);
    QStringList sizes;
    for (int i = 0; i < d.FSizePopupMenu->count(); ++i)
        sizes << d.FSizePopupMenu->itemText(i);
    EXPECT_EQ(sizes.join(' '), "8 9 10 11 12 13 14 16 18 24");
    EXPECT_TRUE(d.SaveButton->isDefault());
    EXPECT_FALSE(d.SelectDBButton->autoDefault() || d.SelectTargetButton->autoDefault());
}

TEST_F(PrefsDialogTest, OneLineCaptionsKeepTheirSizeWhereTheyFitTheirPlace)
{
    // A caption is shrunk only when its text is wider than its place; the
    // places inside the group boxes count, not an empty rectangle.
    PrefsDialog& d = PrefsDialog::instance();
    for (QLabel* label : {d.StaticText6, d.StaticText3, d.StaticText4}) {
        const QFont font = label->font();
        SCOPED_TRACE(label->objectName().toStdString());
        if (QFontMetrics(ui::systemFont(13)).horizontalAdvance(label->text()) <= label->width()) {
            EXPECT_EQ(font.pixelSize(), 13);
        }
        EXPECT_LE(QFontMetrics(font).horizontalAdvance(label->text()), label->width());
    }
}

TEST_F(PrefsDialogTest, TransferTextsSayWhatTheProgramDoesHereAndFitTheirRoom)
{
    PrefsDialog& d = PrefsDialog::instance();
    for (QLabel* label : {d.StaticText1, d.StaticText2}) {
        SCOPED_TRACE(label->objectName().toStdString());
        const QString text = label->text();
        // Words of another system have no place here.
        for (const char* foreign : {"AppleEvent", "RagTime"})
            EXPECT_FALSE(text.contains(QLatin1String(foreign))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Zwischenablage"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Fenster des gewählten Programms"))) << text.toStdString();
        // Every line of it shows in the label's room.
        EXPECT_LE(label->heightForWidth(label->width()), label->height()) << text.toStdString();
    }
    EXPECT_TRUE(d.StaticText1->text().contains(QStringLiteral("Word unter Wine")));
}

TEST_F(PrefsDialogTest, OpeningShowsThePreferences)
{
    PreferencesClass& prefs = *app->prefs();
    prefs.SetConnectionType("ConectCustom");
    prefs.SetTargetProcessname("LibreOffice");
    prefs.SetTargetProcessCreator("sofc");
    prefs.SetUseDu(true);
    prefs.SetSentencesDBName("Rodazizizaroveverid2010.avo");
    PrefsDialog& d = PrefsDialog::instance();
    EXPECT_TRUE(d.CustomTransferRadioButton->isChecked());
    EXPECT_FALSE(d.GenericTransferRadioButton->isChecked());
    EXPECT_EQ(d.TargetProcessName->text(), "LibreOffice");
    EXPECT_EQ(d.pProcCreator, "sofc");
    EXPECT_TRUE(d.UseDuCheckBox->isChecked());
    EXPECT_EQ(d.SentencesDBNameStaticText->text(), "Rodazizizaroveverid2010.avo");
    EXPECT_EQ(d.SentencesDBPathStaticText->text(), "Rodazizizaroveverid2010.avo");
    EXPECT_FALSE(d.pDBChanged);
    EXPECT_TRUE(fake->dialogs->log.isEmpty()) << "opening with the Du form on shows no notice";

    // Neither radio button on for a connection type of another kind.
    d.close();
    flushDeletes();
    prefs.SetConnectionType("Etwas");
    PrefsDialog& other = PrefsDialog::instance();
    EXPECT_FALSE(other.CustomTransferRadioButton->isChecked() || other.GenericTransferRadioButton->isChecked());
    save(other);
    EXPECT_EQ(prefs.GetConnectionType(), "Etwas");
}

TEST_F(PrefsDialogTest, FontAndSizeMatching)
{
    const QStringList families = QFontDatabase::families();
    ASSERT_FALSE(families.isEmpty());
    const QString installed = families.first();
    struct Case {
        QString storedFont;
        int storedSize;
        QString fontRow, sizeRow;
        int savedSize;  // when the teacher leaves the size alone
    };
    const Case cases[] = {
        {"Gibt es nicht", 12, "System", "12", 12},
        {"System", 24, "System", "24", 24},
        {installed.toUpper(), 8, installed, "8", 8},
        {installed.toLower(), 13, installed, "13", 13},
        // A size the rows lack shows in a row of its own; 0 is the standard
        // size, and the lists take at most 500. Left alone, each stays stored.
        {"", 15, "System", "15", 15},
        {"System", 0, "System", "13", 0},
        {"System", 900, "System", "500", 900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storedFont.toStdString() + " " + std::to_string(c.storedSize));
        app->prefs()->SetListFontName(c.storedFont);
        app->prefs()->SetListFontSize(c.storedSize);
        PrefsDialog& d = PrefsDialog::instance();
        EXPECT_EQ(d.FontPopupMenu->currentText(), c.fontRow);
        EXPECT_EQ(d.FontPopupMenu->itemText(d.FontPopupMenu->count() - 1), "System");
        EXPECT_EQ(d.FontPopupMenu->count(), families.size() + 1);
        EXPECT_EQ(d.FSizePopupMenu->currentText(), c.sizeRow);
        save(d);
        EXPECT_EQ(app->prefs()->GetListFontName(), c.fontRow);
        EXPECT_EQ(app->prefs()->GetListFontSize(), c.savedSize);
    }

    // The row of its own stands in order among the others; a size the
    // teacher picks is stored, also the row shown for 0.
    app->prefs()->SetListFontSize(15);
    PrefsDialog& d = PrefsDialog::instance();
    QStringList sizes;
    for (int i = 0; i < d.FSizePopupMenu->count(); ++i)
        sizes << d.FSizePopupMenu->itemText(i);
    EXPECT_EQ(sizes.join(' '), "8 9 10 11 12 13 14 15 16 18 24");
    d.FSizePopupMenu->setFocus();
    QTest::keyClick(d.FSizePopupMenu, Qt::Key_Down);
    QTest::keyClick(d.FSizePopupMenu, Qt::Key_Up);
    QTest::keyClick(d.FSizePopupMenu, Qt::Key_Up);
    EXPECT_EQ(d.FSizePopupMenu->currentText(), "14");
    save(d);
    EXPECT_EQ(app->prefs()->GetListFontSize(), 14);

    app->prefs()->SetListFontSize(0);
    PrefsDialog& again = PrefsDialog::instance();
    EXPECT_EQ(again.FSizePopupMenu->count(), 10);
    again.FSizePopupMenu->setFocus();
    QTest::keyClick(again.FSizePopupMenu, Qt::Key_Down);
    QTest::keyClick(again.FSizePopupMenu, Qt::Key_Up);
    EXPECT_EQ(again.FSizePopupMenu->currentText(), "13");
    save(again);
    EXPECT_EQ(app->prefs()->GetListFontSize(), 13);
}

TEST_F(PrefsDialogTest, SavingWritesOnceOrTwiceAndReopensOnlyWhenNeeded)
{
    struct Case {
        const char* name;
        bool tickDu;
        bool chooseB;
        bool fileHoldsLock;  // the lock reaches the file only with a second write
        bool reopened;
    };
    const Case cases[] = {
        {"nothing changed", false, false, false, false},
        {"Du form changed", true, false, true, true},
        {"database changed", false, true, false, true},
        {"both changed", true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(prefsPath());
        mainCalls.clear();
        app->prefs()->SetUseDu(false);
        app->prefs()->SetLinkLocked(false);
        app->prefs()->SetSentencesDBName(home.file("a.avo"));
        ASSERT_TRUE(app->OpenSentenceDBwithName(home.file("a.avo")));
        const SentenceDatabase* before = app->sentenceDatabase();

        PrefsDialog& d = PrefsDialog::instance();
        if (c.tickDu) {
            answerBoxes(1);  // the Du notice
            QTest::mouseClick(d.UseDuCheckBox, Qt::LeftButton, {}, QPoint(5, 11));
        }
        if (c.chooseB) {
            fake->dialogs->openAnswers = {home.file("b.avo")};
            QTest::mouseClick(d.SelectDBButton, Qt::LeftButton);
            EXPECT_EQ(d.SentencesDBNameStaticText->text(), "b.avo");
            EXPECT_EQ(app->prefs()->GetSentencesDBName(), home.file("a.avo")) << "stored only when saved";
        }
        save(d);
        EXPECT_FALSE(PrefsDialog::exists());

        const QString file = prefsFileText();
        EXPECT_TRUE(file.contains(c.fileHoldsLock ? "\nLinkLocked=true\n" : "\nLinkLocked=false\n")) << file.toStdString();
        EXPECT_TRUE(file.contains(c.tickDu ? "\nUseDuForm=true" : "\nUseDuForm=false")) << file.toStdString();
        EXPECT_TRUE(app->prefs()->GetLinkLocked()) << "saving always locks the link";
        EXPECT_EQ(app->prefs()->GetUseDu(), c.tickDu);
        EXPECT_EQ(app->sentenceDatabase() != before, c.reopened);
        EXPECT_EQ(databaseInUse(), c.chooseB ? "b.avo" : "a.avo");
        EXPECT_EQ(mainCalls, c.reopened ? QStringList({"UpdateListFont", "reload"}) : QStringList({"UpdateListFont"}));
        EXPECT_GE(mainDisplay.shownNames, 1);
    }
}

TEST_F(PrefsDialogTest, DuNoticeOnlyWhenTickedAgainstTheStoredPreference)
{
    const QString notice = "OKSheetDialog \"Du\"-Form eingeschränkt verfügbar!";
    answerBoxes(4);
    PrefsDialog& d = PrefsDialog::instance();
    const QPoint box(5, 11);
    QTest::mouseClick(d.UseDuCheckBox, Qt::LeftButton, {}, box);  // tick: notice
    QTest::mouseClick(d.UseDuCheckBox, Qt::LeftButton, {}, box);  // untick: nothing
    QTest::mouseClick(d.UseDuCheckBox, Qt::LeftButton, {}, box);  // tick again: notice
    EXPECT_EQ(boxes, QStringList({notice, notice}));
    EXPECT_TRUE(d.UseDuCheckBox->isChecked());
    save(d);

    // Stored on now: unticking and ticking again shows nothing.
    boxes.clear();
    PrefsDialog& again = PrefsDialog::instance();
    EXPECT_TRUE(again.UseDuCheckBox->isChecked());
    QTest::mouseClick(again.UseDuCheckBox, Qt::LeftButton, {}, box);
    QTest::mouseClick(again.UseDuCheckBox, Qt::LeftButton, {}, box);
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(PrefsDialogTest, ATargetChosenStaysWhenTheDialogIsCancelled)
{
    const QString program = home.file("writer");
    {
        QFile f(program);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
    }
    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
    app->prefs()->SetTargetProcessname("Alt");
    app->prefs()->SetLinkLocked(false);

    // A cancelled file dialog changes nothing.
    PrefsDialog& d = PrefsDialog::instance();
    QTest::mouseClick(d.SelectTargetButton, Qt::LeftButton);
    EXPECT_EQ(d.TargetProcessName->text(), "Alt");
    EXPECT_FALSE(d.pLinkLocked);
    EXPECT_FALSE(app->prefs()->GetLinkLocked());

    fake->dialogs->openAnswers = {program};
    QTest::mouseClick(d.SelectTargetButton, Qt::LeftButton);
    EXPECT_EQ(d.TargetProcessName->text(), "writer");
    EXPECT_EQ(d.pProcName, "writer");
    EXPECT_TRUE(d.pLinkLocked);
    QTest::mouseClick(d.CancelButton, Qt::LeftButton);
    flushDeletes();
    EXPECT_FALSE(PrefsDialog::exists());
    EXPECT_EQ(app->prefs()->GetTargetProcessName(), "writer");
    EXPECT_TRUE(app->prefs()->GetLinkLocked());
    EXPECT_EQ(prefsFileText(), "(no file)") << "the file gets the target at the next save";
}

TEST_F(PrefsDialogTest, CancelKeepsTheDatabaseAndKeysPressTheirButtons)
{
    PrefsDialog& d = PrefsDialog::instance();
    d.SetSentenceDB(home.file("b.avo"));
    EXPECT_EQ(d.SentencesDBPathStaticText->text(), QDir::toNativeSeparators(home.file("b.avo")));
    QTest::keyClick(&d, Qt::Key_Escape);
    flushDeletes();
    EXPECT_FALSE(PrefsDialog::exists());
    EXPECT_EQ(databaseInUse(), "a.avo");
    EXPECT_EQ(app->prefs()->GetSentencesDBName(), home.file("a.avo"));

    // Return saves, also with the focus on an "Auswahl" button.
    PrefsDialog& again = PrefsDialog::instance();
    again.SetSentenceDB(home.file("b.avo"));
    again.SelectDBButton->setFocus();
    QTest::keyClick(again.SelectDBButton, Qt::Key_Return);
    flushDeletes();
    EXPECT_TRUE(fake->dialogs->log.filter("open").isEmpty()) << "Return did not press Auswahl";
    EXPECT_FALSE(PrefsDialog::exists());
    EXPECT_EQ(databaseInUse(), "b.avo");
}

TEST_F(PrefsDialogTest, OpenPupilWindowsTakeTheSavedListFont)
{
    app->prefs()->SetListFontSize(13);
    QPointer<PupilWindowStub> first = new PupilWindowStub(true);
    QPointer<PupilWindowStub> second = new PupilWindowStub(true);
    PrefsDialog& d = PrefsDialog::instance();
    d.FSizePopupMenu->setFocus();
    QTest::keyClick(d.FSizePopupMenu, Qt::Key_End);
    ASSERT_EQ(d.FSizePopupMenu->currentText(), "24");
    save(d);
    ASSERT_TRUE(first && second) << "the font alone closes no window";
    EXPECT_EQ(first->listFontSize, 24);
    EXPECT_EQ(second->listFontSize, 24);
    delete first.data();
    delete second.data();
}

TEST_F(PrefsDialogTest, PupilWindowsCloseBeforeTheDatabaseChanges)
{
    auto* agreeing = new PupilWindowStub(true);
    QPointer<PupilWindowStub> refusing = new PupilWindowStub(false);
    PrefsDialog& d = PrefsDialog::instance();
    d.SetSentenceDB(home.file("b.avo"));
    QString told;
    fake->dialogs->execAnswers.push_back([&told](QDialog& box) {
        told = box.findChild<QLabel*>("HeaderText")->text() + " | " + box.findChild<QLabel*>("SubText")->text();
        return 1;
    });
    save(d);
    ASSERT_TRUE(PrefsDialog::exists()) << "a refused close leaves the dialog open";
    // The teacher learns that the database in use stays, and why.
    EXPECT_EQ(told, QStringLiteral("Datenbank nicht gewechselt! | Die Datenbank mit den Formulierungshilfen wurde "
                                   "nicht gewechselt, weil nicht alle Schülerfenster geschlossen wurden (ein Dokument "
                                   "wurde nicht gesichert). Die bisherige Datenbank „a.avo“ bleibt in Gebrauch. "
                                   "Klicken Sie erneut auf „Sichern“: Die Schülerfenster werden dann noch einmal "
                                   "gefragt, und Sie können die Schülerdokumente an einem Ort sichern, an dem Sie "
                                   "schreiben dürfen."));
    ASSERT_TRUE(refusing);
    EXPECT_EQ(refusing->questions, 1);
    EXPECT_EQ(databaseInUse(), "a.avo");
    EXPECT_EQ(app->prefs()->GetSentencesDBName(), home.file("a.avo"));
    EXPECT_EQ(prefsFileText(), "(no file)") << "nothing stored";

    // The Du form alone keeps the catalogue: nothing is asked.
    delete refusing.data();
    refusing = new PupilWindowStub(false);
    d.close();
    flushDeletes();
    answerBoxes(1);
    PrefsDialog& du = PrefsDialog::instance();
    QTest::mouseClick(du.UseDuCheckBox, Qt::LeftButton, {}, QPoint(5, 11));
    save(du);
    EXPECT_FALSE(PrefsDialog::exists());
    EXPECT_EQ(refusing->questions, 0);

    // Once every pupil window agrees, the new database comes.
    delete refusing.data();
    QPointer<PupilWindowStub> last = new PupilWindowStub(true);
    PrefsDialog& next = PrefsDialog::instance();
    next.SetSentenceDB(home.file("b.avo"));
    save(next);
    EXPECT_FALSE(last);
    EXPECT_EQ(databaseInUse(), "b.avo");
    Q_UNUSED(agreeing);
}

TEST_F(PrefsDialogTest, ADatabaseThatDoesNotOpenLeavesThePreviousOneAndSaysSo)
{
    const QString junk = home.file("kaputt.avo");
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    answerBoxes(1);
    PrefsDialog& d = PrefsDialog::instance();
    d.SetSentenceDB(junk);
    save(d);
    EXPECT_FALSE(PrefsDialog::exists());
    EXPECT_EQ(boxes, QStringList({"OKDialog Datenbank nicht geöffnet!"}));
    EXPECT_EQ(databaseInUse(), "a.avo");
    EXPECT_EQ(app->prefs()->GetSentencesDBName(), home.file("a.avo"));
    EXPECT_TRUE(prefsFileText().contains("SentencesDBName=" + home.file("a.avo") + "\n"));
    EXPECT_EQ(app->GetSuperCategories("1"), 0);
    EXPECT_EQ(app->qmSuperCategories(), "Erste");
}

// The working copy of a demo database no longer opens: whether the teacher
// chooses the copy itself or the demo database it shadows, the question
// names its folder and offers a fresh copy, which is then worked in.
TEST_F(PrefsDialogTest, ADamagedWorkingCopyCanBeReplacedByAFreshCopy)
{
    const QString name = QStringLiteral("Rodazizizaroveverid2010.avo");
    const QString demo = home.file("work/demo/") + name;
    const QString copy = home.file("data/") + name;
    QDir().mkpath(home.file("work/demo"));
    makeDatabase(demo, "Demo");
    struct Case {
        const char* chosen;
        QString path;
    };
    const Case cases[] = {{"the copy", copy}, {"the demo database", demo}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        QDir(home.file("data")).removeRecursively();
        QDir().mkpath(home.file("data"));
        {
            QFile empty(copy);
            ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
        }
        QStringList asked;
        fake->dialogs->execAnswers.push_back([&asked](QDialog& box) {
            if (auto* question = qobject_cast<QMessageBox*>(&box))
                asked << question->text() + " | " + question->informativeText();
            if (auto* b = box.findChild<QAbstractButton*>("ActionButton"))
                b->click();
            return 0;
        });
        PrefsDialog& d = PrefsDialog::instance();
        d.SetSentenceDB(c.path);
        save(d);
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked.first(), QStringLiteral("Arbeitskopie nicht geöffnet! | „%1“ ist leer. Die Datei ist die "
                                                "Arbeitskopie der mitgelieferten Datenbank im Ordner „%2“. Soll sie "
                                                "durch eine frische Kopie ersetzt werden? Die bisherige Datei bleibt "
                                                "als „%1.beschädigt“ in diesem Ordner erhalten; Ihre Änderungen an "
                                                "den Sätzen stehen nur in ihr.")
                                     .arg(name, home.file("data")));
        EXPECT_FALSE(PrefsDialog::exists());
        EXPECT_EQ(app->sentenceDatabase()->databaseFile(), copy);
        EXPECT_EQ(app->GetSuperCategories("1"), 0);
        EXPECT_EQ(app->qmSuperCategories(), "Demo");
        EXPECT_TRUE(QFile::exists(copy + QStringLiteral(".beschädigt")));
        // Back to the first database for the next case.
        app->prefs()->SetSentencesDBName(home.file("a.avo"));
        open(home.file("a.avo"));
    }
}

TEST_F(PrefsDialogTest, AWrongDatabaseFileIsToldBeforeAnyPupilWindowIsAsked)
{
    // Two pupil windows that would close if asked.
    QPointer<PupilWindowStub> first = new PupilWindowStub(true);
    QPointer<PupilWindowStub> second = new PupilWindowStub(true);
    const QString text = home.file("x.rbd");
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Das ist nur ein Text, keine Datenbank.\n");
    }
    QString shown;
    fake->dialogs->execAnswers.push_back([&](QDialog& d) {
        shown = d.findChild<QLabel*>("HeaderText")->text() + " | " + d.findChild<QLabel*>("SubText")->text();
        EXPECT_TRUE(first && first->isVisible() && second && second->isVisible()) << "the windows are still open";
        return 1;
    });
    PrefsDialog& d = PrefsDialog::instance();
    d.SetSentenceDB(text);
    save(d);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->questions + second->questions, 0);
    EXPECT_EQ(shown.toStdString(), "Datenbank nicht geöffnet! | „x.rbd“ ist eine Textdatei, keine Datenbank mit "
                                   "Formulierungshilfen. Die bisherige Datenbank „a.avo“ bleibt in Gebrauch.");
    EXPECT_EQ(databaseInUse(), "a.avo");
    EXPECT_EQ(app->prefs()->GetSentencesDBName(), home.file("a.avo"));
    delete first.data();
    delete second.data();
}

TEST_F(PrefsDialogTest, AnUnwritablePreferencesFileIsToldOnce)
{
    // A folder where the file should be: both writes of the save fail.
    QDir().mkpath(prefsPath());
    answerBoxes(3);
    PrefsDialog& d = PrefsDialog::instance();
    QTest::mouseClick(d.UseDuCheckBox, Qt::LeftButton, {}, QPoint(5, 11));
    save(d);
    EXPECT_EQ(boxes, QStringList({"OKSheetDialog \"Du\"-Form eingeschränkt verfügbar!",
                                  "MessageDialog Die Voreinstellungen konnten nicht gesichert werden."}));
    EXPECT_FALSE(PrefsDialog::exists());

    // Told again after a save that worked.
    QDir(prefsPath()).removeRecursively();
    EXPECT_TRUE(app->SavePrefs(*app->prefs()));
    QFile::remove(prefsPath());
    QDir().mkpath(prefsPath());
    boxes.clear();
    EXPECT_FALSE(app->SavePrefs(*app->prefs()));
    EXPECT_EQ(boxes.size(), 1);
}

TEST_F(PrefsDialogTest, TheRevealIconShowsTheDatabasesFolder)
{
    PrefsDialog& d = PrefsDialog::instance();
    QTest::mouseClick(d.SentencesDBPathStaticText, Qt::LeftButton);
    EXPECT_TRUE(fake->desktop->opened.isEmpty()) << "the path label does nothing";
    QTest::mouseClick(d.Canvas1, Qt::LeftButton);
    EXPECT_EQ(fake->desktop->opened, QStringList({"folder " + home.path()}));
    d.close();
    flushDeletes();

    // A bare name: the folder of the database in use.
    fake->desktop->opened.clear();
    app->prefs()->SetSentencesDBName("a.avo");
    PrefsDialog& bare = PrefsDialog::instance();
    QTest::mouseClick(bare.Canvas1, Qt::LeftButton);
    EXPECT_EQ(fake->desktop->opened, QStringList({"folder " + home.path()}));
}

// A database handed over (a second start with the file) while the teacher
// has the dialog open: what she changed there is hers to save or cancel.
// The file only becomes the dialog's database, and she is told so;
// "Sichern" then stores it with her changes, "Abbrechen" drops both.
TEST_F(PrefsDialogTest, ADatabaseHandedOverWhileTheDialogIsOpenIsLeftToHerToSave)
{
    FileTypes::Initialize();
    app->prefs()->SetConnectionType("ConectCustom");
    for (const bool saves : {false, true}) {
        SCOPED_TRACE(saves ? "Sichern" : "Abbrechen");
        PrefsDialog& d = PrefsDialog::instance();
        QTest::mouseClick(d.GenericTransferRadioButton, Qt::LeftButton, {}, QPoint(5, 10));
        ASSERT_TRUE(d.GenericTransferRadioButton->isChecked());
        QStringList told;
        recordNextMessage(told);
        app->Event_OpenDocument(home.file("b.avo"));
        ASSERT_TRUE(PrefsDialog::exists());
        EXPECT_EQ(&PrefsDialog::instance(), &d);
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(d.GenericTransferRadioButton->isChecked()) << "her change is still there, unsaved";
        EXPECT_EQ(d.SentencesDBNameStaticText->text(), "b.avo");
        expectNothingStored();
        const QString all = told.join('\n');
        EXPECT_TRUE(all.contains("Datenbank in den Voreinstellungen eingetragen")) << all.toStdString();
        EXPECT_TRUE(all.contains("„b.avo“ steht jetzt als Datenbank in den geöffneten Voreinstellungen. Quillmark "
                                 "verwendet sie, sobald Sie dort auf „Sichern“ klicken; mit „Abbrechen“ bleibt "
                                 "„a.avo“ in Gebrauch."))
            << all.toStdString();

        if (saves) {
            save(d);
        } else {
            QTest::mouseClick(d.CancelButton, Qt::LeftButton);
            flushDeletes();
        }
        EXPECT_FALSE(PrefsDialog::exists());
        EXPECT_EQ(databaseInUse(), saves ? "b.avo" : "a.avo");
        EXPECT_EQ(app->prefs()->GetConnectionType(), saves ? "ConnectGeneric" : "ConectCustom");
    }
}

// While a file dialog of the dialog is open ("Auswahl" for the database or
// for the target program), a database handed over waits for it: nothing
// saves, closes or changes the dialog under the button that waits for the
// file, and a logout that may ask is cancelled. Once the teacher has picked
// her file, the handed-over one comes into the dialog, unsaved.
TEST_F(PrefsDialogTest, ADatabaseHandedOverWhileAFileDialogOfTheDialogIsOpenWaitsForIt)
{
    FileTypes::Initialize();
    app->prefs()->SetConnectionType("ConectCustom");
    const QString program = home.file("writer");
    {
        QFile f(program);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
    }
    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
    makeDatabase(home.file("c.avo"), "Dritte");
    struct Case {
        const char* button;
        QString picked;
    };
    const Case cases[] = {{"SelectDBButton", home.file("c.avo")}, {"SelectTargetButton", program}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        PrefsDialog& d = PrefsDialog::instance();
        const QPointer<PrefsDialog> guarded = &d;
        QTest::mouseClick(d.GenericTransferRadioButton, Qt::LeftButton, {}, QPoint(5, 10));
        bool stoodDuring = false;
        fake->dialogs->whileOpen = [&] {
            // A second start hands the database over now: its files wait
            // while a dialog of the teacher's is open.
            app->sessionEnd().afterQuestions("documents", [&] { app->Event_OpenDocument(home.file("b.avo")); });
            // A logout that may ask is cancelled meanwhile.
            const bool logoutCancelled = !app->sessionEnd().commitRequest(true);
            stoodDuring = logoutCancelled && guarded && guarded->isVisible() && PrefsDialog::exists() &&
                          guarded->SentencesDBNameStaticText->text() == "a.avo" &&
                          app->prefs()->GetConnectionType() == "ConectCustom" && databaseInUse() == "a.avo";
        };
        fake->dialogs->openAnswers = {c.picked};
        QStringList told;
        recordNextMessage(told);
        QTest::mouseClick(d.findChild<QPushButton*>(c.button), Qt::LeftButton);
        EXPECT_TRUE(stoodDuring) << "the dialog stays as it was while its file dialog is open";
        ASSERT_TRUE(guarded);
        if (QString(c.button) == "SelectTargetButton") {
            EXPECT_EQ(guarded->TargetProcessName->text(), "writer");
        }
        // The hand-over goes on from the event loop.
        QTest::qWait(20);
        ASSERT_TRUE(guarded);
        EXPECT_TRUE(guarded->isVisible());
        EXPECT_EQ(guarded->SentencesDBNameStaticText->text(), "b.avo");
        EXPECT_TRUE(guarded->GenericTransferRadioButton->isChecked());
        EXPECT_TRUE(told.join('\n').contains("Datenbank in den Voreinstellungen eingetragen"));
        expectNothingStored();
        QTest::mouseClick(guarded->CancelButton, Qt::LeftButton);
        flushDeletes();
        fake->dialogs->execAnswers.clear();
    }
}

// The teacher saves the dialog with another database while a pupil window
// asks her a question (she was closing it): the pupil windows must close
// before the database changes, which they cannot before she answers, and the
// modal dialog would keep her from answering. Nothing that the open question
// would refuse anyway is asked (the grades of the orientation draft); she is
// told to answer first, the dialog steps back with her choices kept and
// comes back once she has answered; "Sichern" then switches.
TEST_F(PrefsDialogTest, ASwitchUnderAnOpenQuestionStepsBackUntilItIsAnswered)
{
    app->prefs()->SetConnectionType("ConectCustom");
    QPointer<PupilWindowStub> pupil = new PupilWindowStub(true);
    pupil->setWindowTitle("Anna - Quillmark - Kopfnoten");
    int draftAsked = 0;
    appwindows::registry().mainWindowMayChangeDatabase = [&draftAsked](QWidget*) {
        ++draftAsked;
        return true;
    };
    auto question = std::make_unique<SessionEnd::Question>(pupil.data());
    PrefsDialog& d = PrefsDialog::instance();
    const QPointer<PrefsDialog> guarded = &d;
    d.SetSentenceDB(home.file("b.avo"));
    QTest::mouseClick(d.GenericTransferRadioButton, Qt::LeftButton, {}, QPoint(5, 10));
    QStringList told;
    recordNextMessage(told);
    save(d);
    EXPECT_EQ(draftAsked, 0);
    const QString all = told.join('\n');
    EXPECT_TRUE(all.contains("Im Fenster „Anna - Quillmark - Kopfnoten“ ist noch eine Frage offen, die zuerst "
                             "beantwortet werden muss. Die Voreinstellungen treten so lange zurück und erscheinen "
                             "danach wieder mit Ihrer Wahl „b.avo“; klicken Sie dann erneut auf „Sichern“. Bis "
                             "dahin bleibt die Datenbank „a.avo“ in Gebrauch."))
        << all.toStdString();
    EXPECT_FALSE(all.contains("an einem Ort")) << all.toStdString();
    ASSERT_TRUE(guarded);
    EXPECT_FALSE(guarded->isVisible()) << "out of the way of the question";
    expectNothingStored();
    ASSERT_TRUE(pupil && pupil->isVisible());

    // She answers (the window stays open); the dialog is back as she left it.
    question.reset();
    QTest::qWait(20);
    ASSERT_TRUE(guarded);
    EXPECT_TRUE(guarded->isVisible());
    EXPECT_EQ(guarded->SentencesDBNameStaticText->text(), "b.avo");
    EXPECT_TRUE(guarded->GenericTransferRadioButton->isChecked());
    expectNothingStored();
    save(*guarded);
    EXPECT_EQ(draftAsked, 1);
    EXPECT_FALSE(pupil) << "closed for the switch";
    EXPECT_EQ(databaseInUse(), "b.avo");
    EXPECT_EQ(app->prefs()->GetConnectionType(), "ConnectGeneric");
}

}  // namespace
