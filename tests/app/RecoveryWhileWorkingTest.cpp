// Recovery copies kept while the teacher works: a moment after each unsaved
// change of a pupil window (at most two seconds after the first change not
// yet kept, however long the changes go on), so that the end of the X server,
// a crash or a killed program costs at most that moment. The copy goes once
// the pupil is saved or discarded. A copy that cannot be written is told at
// once in the pupil's window, in one line that stays while the trouble lasts
// (no message box on every change), and goes once a copy is written again.

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QStatusBar>
#include <QTest>
#include <functional>
#include <iostream>

#include "AppFixture.h"
#include "CustomListbox.h"
#include "ExtendedEditField.h"
#include "FullDisk.h"
#include "HeadRatingWindow.h"
#include "shim/SyncWatch.h"

namespace {

class RecoveryWhileWorkingTest : public AppFixture {
protected:
    RecoveryWhileWorkingTest() : AppFixture({.menu = true, .prefs = true}) {}
    void SetUp() override
    {
        AppFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(openNewDatabase(home.file("s.avo"), [](SentenceDbFixture& fx) {
            fx.criterion("Arbeitsverhalten", "Sorgfalt", 1, "Arbeitet sauber")
                .criterion("Arbeitsverhalten", "Sorgfalt", 2, "Ist pünktlich");
        }));
        HeadRatingWindow::registerClass();
    }

    HeadRatingWindow* newPupil()
    {
        const QWidgetList windows = QApplication::topLevelWidgets();
        const QSet<QWidget*> before(windows.begin(), windows.end());
        app->_kFileMenuSNew_Action();
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* h = qobject_cast<HeadRatingWindow*>(t); h && !before.contains(h))
                return h;
        ADD_FAILURE() << "no pupil window";
        return nullptr;
    }
    // A pupil saved in its file: nothing unsaved, no copy.
    HeadRatingWindow* savedPupil(const QString& file)
    {
        HeadRatingWindow* w = newPupil();
        if (!w)
            return nullptr;
        w->PrenameEditField->setText("Anna");
        w->NameEditField->setText("Muster");
        w->setDocumentFile(home.file(file));
        EXPECT_TRUE(w->saveDocument());
        return w;
    }
    static void rateFirstCriterion(HeadRatingWindow* w, char grade)
    {
        w->KatListBox->setExpanded(1, true);
        w->KatListBox->clearSelection();
        w->KatListBox->rowItem(2)->setSelected(true);
        QTest::keyClick(w->KatListBox, grade);
    }
    QStringList copies() const { return QDir(app->recoveryFolder()).entryList({"*.qmkopie"}, QDir::Files); }
    // The one copy in the folder; empty when there is none (or more).
    QByteArray copy() const
    {
        const QStringList found = copies();
        if (found.size() != 1)
            return QByteArray();
        QFile file(app->recoveryFolder() + '/' + found.first());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static bool warningShown(HeadRatingWindow* w)
    {
        return w->recoveryWarning() && w->recoveryWarning()->isVisible();
    }
    // The next message dialog answered with `button`.
    void answer(const char* button)
    {
        fake->dialogs->execAnswers.push_back([button](QDialog& d) {
            if (QAbstractButton* b = d.findChild<QAbstractButton*>(button))
                b->click();
            return 0;
        });
    }
};

TEST_F(RecoveryWhileWorkingTest, EachUnsavedChangeIsKeptAMomentLaterUntilThePupilIsSaved)
{
    const struct {
        const char* change;
        std::function<void(HeadRatingWindow*)> make;
        QByteArray kept;  // what the copy holds then
    } cases[] = {
        {"first name typed", [](HeadRatingWindow* w) { QTest::keyClicks(w->PrenameEditField, "le"); },
         "<Vorname>Annale</Vorname>"},
        {"surname typed", [](HeadRatingWindow* w) { QTest::keyClicks(w->NameEditField, "-Berg"); },
         "<Name>Muster-Berg</Name>"},
        {"sex chosen", [](HeadRatingWindow* w) { w->SexPopupMenu->setCurrentIndex(1); }, "<Geschlecht>1</Geschlecht>"},
        {"criterion rated", [](HeadRatingWindow* w) { rateFirstCriterion(w, '2'); }, "<Kopfnoten>2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        HeadRatingWindow* w = savedPupil("anna.qmkopfnoten");
        ASSERT_TRUE(w);
        ASSERT_TRUE(copies().isEmpty());

        QElapsedTimer since;
        since.start();
        c.make(w);
        ASSERT_TRUE(w->dirty);
        ASSERT_TRUE(QTest::qWaitFor([&] { return copy().contains(c.kept); }, 5000)) << copy().toStdString();
        EXPECT_LE(since.elapsed(), 2000 + 800) << "kept within two seconds";
        // It belongs to the pupil's file, whose content it knows.
        EXPECT_TRUE(copy().contains("\nfile=" + home.file("anna.qmkopfnoten").toUtf8() + "\n"));
        EXPECT_FALSE(warningShown(w));

        // Saved: the copy goes, and no later moment writes it again.
        ASSERT_TRUE(w->_kFileMenuSchuelersichern_Action());
        EXPECT_FALSE(w->dirty);
        EXPECT_TRUE(QTest::qWaitFor([&] { return copies().isEmpty(); }, 5000));
        QTest::qWait(HeadRatingWindow::kRecoveryCopyDelayMs + 200);
        EXPECT_TRUE(copies().isEmpty());
        EXPECT_TRUE(w->close());
        flushDeletes();
    }
}

TEST_F(RecoveryWhileWorkingTest, ChangesThatGoOnAndOnAreKeptWithinTwoSecondsOfTheFirst)
{
    HeadRatingWindow* w = newPupil();
    ASSERT_TRUE(w);
    // A letter every quarter second for four seconds: the copy does not
    // wait for the typing to stop.
    QElapsedTimer typing;
    typing.start();
    qint64 keptAfter = -1;
    for (char letter = 'a'; letter < 'a' + 16; ++letter) {
        QTest::keyClick(w->PrenameEditField, letter);
        QTest::qWait(250);
        if (keptAfter < 0 && !copy().isEmpty())
            keptAfter = typing.elapsed();
    }
    ASSERT_GE(keptAfter, 0) << "no copy while the typing went on";
    EXPECT_LE(keptAfter, 2000 + 800);
    // The last letters follow a moment after the last key.
    EXPECT_TRUE(QTest::qWaitFor([&] { return copy().contains("<Vorname>abcdefghijklmnop</Vorname>"); }, 3000))
        << copy().toStdString();
}

TEST_F(RecoveryWhileWorkingTest, TheCopyGoesWhenThePupilIsDiscardedAndStaysWhenTheCloseIsCancelled)
{
    HeadRatingWindow* w = newPupil();
    ASSERT_TRUE(w);
    w->PrenameEditField->setText("Ben");
    rateFirstCriterion(w, '1');
    ASSERT_TRUE(QTest::qWaitFor([&] { return copy().contains("<Kopfnoten>1"); }, 5000));

    // "Abbrechen": the pupil stays unsaved, and so does its copy.
    answer("CancelButton");
    EXPECT_FALSE(w->close());
    EXPECT_EQ(copies().size(), 1);

    // A change after the cancelled close, then "Nicht sichern": the copy
    // goes and is not written again, also while the closed window lives on
    // (as when "Beenden" asks the next window before this one is deleted).
    QTest::keyClicks(w->PrenameEditField, "no");
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    answer("AlternateButton");
    EXPECT_TRUE(w->close());
    EXPECT_TRUE(QTest::qWaitFor([&] { return copies().isEmpty(); }, 5000));
    QTest::qWait(HeadRatingWindow::kRecoveryCopyDelayMs + 200);
    EXPECT_TRUE(copies().isEmpty());
    delete w;
    EXPECT_EQ(QDir(app->recoveryFolder()).entryList(QDir::Files), QStringList()) << "nor its name";
}

TEST_F(RecoveryWhileWorkingTest, ACopyThatCannotBeWrittenIsToldInThePupilsWindowUntilOneIsWrittenAgain)
{
    FullDisk disk(64);
    const struct {
        const char* trouble;
        bool needsFullDisk;
        std::function<QString()> make;  // the recovery folder
        std::function<void()> mend;
        QString reason;
    } cases[] = {
        {"the folder cannot be made", false,
         [&] {
             QFile file(home.file("belegt"));
             EXPECT_TRUE(file.open(QIODevice::WriteOnly));
             return home.file("belegt/Wiederherstellung");
         },
         [&] {
             QFile::remove(home.file("belegt"));
         },
         "kann nicht angelegt werden"},
        {"a full disk", true,
         [&] {
             const QString folder = disk.file("Wiederherstellung");
             QDir().mkpath(folder);
             disk.fill();
             return folder;
         },
         [&] { QFile::remove(disk.file("voll")); }, "Auf dem Datenträger ist nicht genug Platz frei."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trouble);
        if (c.needsFullDisk && !disk.mounted()) {
            std::cout << "skipped: " << disk.skipReason().toStdString() << "\n";
            continue;
        }
        app->setRecoveryFolder(c.make());
        HeadRatingWindow* w = newPupil();
        ASSERT_TRUE(w);
        const qsizetype dialogs = fake->dialogs->log.size();

        QTest::keyClicks(w->PrenameEditField, "Anna");
        ASSERT_TRUE(QTest::qWaitFor([&] { return warningShown(w); }, 5000));
        const QString told = w->recoveryWarning()->text();
        EXPECT_TRUE(told.startsWith("Die ungesicherten Änderungen können nicht vorsorglich aufbewahrt werden: "))
            << told.toStdString();
        EXPECT_TRUE(told.contains(c.reason)) << told.toStdString();
        EXPECT_TRUE(told.endsWith("Bitte sichern Sie den Schüler.")) << told.toStdString();
        EXPECT_EQ(w->recoveryWarning()->textFormat(), Qt::PlainText);
        EXPECT_TRUE(w->isAncestorOf(w->recoveryWarning()));

        // More changes, more failed copies: the one line stays, nothing pops up.
        rateFirstCriterion(w, '3');
        QTest::keyClicks(w->NameEditField, "Muster");
        QTest::qWait(HeadRatingWindow::kRecoveryCopyDelayMs + 300);
        EXPECT_TRUE(warningShown(w));
        EXPECT_EQ(fake->dialogs->log.size(), dialogs) << fake->dialogs->log.join('\n').toStdString();

        // The trouble mended, the next change is kept and the line goes.
        c.mend();
        QTest::keyClicks(w->NameEditField, "-Berg");
        ASSERT_TRUE(QTest::qWaitFor([&] { return copy().contains("<Name>Muster-Berg</Name>"); }, 5000));
        EXPECT_TRUE(copy().contains("<Kopfnoten>3"));
        // Told once the window hears of it, from its event loop.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !warningShown(w); }, 5000));

        answer("AlternateButton");
        EXPECT_TRUE(w->close());
        flushDeletes();
    }
}

TEST_F(RecoveryWhileWorkingTest, CopiesAreSyncedOffTheMainThreadAndOnTheDiskWhenTheProgramMustEnd)
{
    HeadRatingWindow* w = newPupil();
    ASSERT_TRUE(w);
    syncwatch::reset();
    // Typed and rated, window after window of changes: no copy syncs on the
    // main thread, which takes the keys and paints.
    for (const char* name : {"Anna", "Ben", "Carla"}) {
        w->PrenameEditField->clear();
        QTest::keyClicks(w->PrenameEditField, name);
        rateFirstCriterion(w, '2');
        ASSERT_TRUE(QTest::qWaitFor([&] { return copy().contains(QByteArray("<Vorname>") + name); }, 5000));
    }
    EXPECT_GT(syncwatch::elsewhere(), 0) << "the copies were synced";
    EXPECT_EQ(syncwatch::onMainThread(), 0);

    // The end that cannot ask: the last change is on the disk when it returns.
    QTest::keyClicks(w->NameEditField, "Muster");
    EXPECT_EQ(app->keepRecoveryCopies(), 1);
    EXPECT_TRUE(copy().contains("<Name>Muster</Name>")) << copy().toStdString();

    // A change handed over just before a save, on a slow disk, never brings
    // the copy back.
    QTest::keyClicks(w->NameEditField, "-Berg");
    syncwatch::slowDown(300);
    app->keepRecoveryCopy(w);
    w->setDocumentFile(home.file("carla.qmkopfnoten"));
    ASSERT_TRUE(w->saveDocument());
    EXPECT_TRUE(QTest::qWaitFor([&] { return copies().isEmpty(); }, 5000));
    QTest::qWait(HeadRatingWindow::kRecoveryCopyDelayMs + 300);
    EXPECT_TRUE(copies().isEmpty());
    syncwatch::reset();
    EXPECT_TRUE(w->close());
    flushDeletes();
}

// On a slow disk (400 ms a sync, as on a busy network home), a save, a
// "Nicht sichern" and a close hand the deletion of the copy to the copies'
// worker, behind the copy still on its way: a letter typed into another
// pupil right after shows at once, not when the disk is done, and the copy
// does not come back.
TEST_F(RecoveryWhileWorkingTest, ASaveADiscardOrACloseNeverWaitsForTheDisk)
{
    HeadRatingWindow* other = newPupil();
    ASSERT_TRUE(other);
    const struct {
        const char* way;
        std::function<void(HeadRatingWindow*)> end;
    } ways[] = {
        {"saved", [](HeadRatingWindow* w) { EXPECT_TRUE(w->_kFileMenuSchuelersichern_Action()); }},
        {"discarded (\"Nicht sichern\")",
         [this](HeadRatingWindow* w) {
             answer("AlternateButton");
             EXPECT_TRUE(w->close());
         }},
        {"closed, saved in the question",
         [this](HeadRatingWindow* w) {
             answer("ActionButton");
             EXPECT_TRUE(w->close());
         }},
    };
    int n = 0;
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        HeadRatingWindow* w = newPupil();
        ASSERT_TRUE(w);
        w->setDocumentFile(home.file(QString("schueler%1.qmkopfnoten").arg(++n)));
        QTest::keyClicks(w->PrenameEditField, "Anna");
        const auto annasCopy = [&] {
            for (const QString& name : copies()) {
                QFile file(app->recoveryFolder() + '/' + name);
                if (file.open(QIODevice::ReadOnly) && file.readAll().contains("<Vorname>Anna</Vorname>"))
                    return true;
            }
            return false;
        };
        ASSERT_TRUE(QTest::qWaitFor(annasCopy, 5000));

        // A change handed over just before: its copy takes two slow syncs.
        syncwatch::slowDown(400);
        QTest::keyClicks(w->NameEditField, "Muster");
        app->keepRecoveryCopy(w);
        QElapsedTimer timer;
        timer.start();
        way.end(w);
        QTest::keyClick(other->PrenameEditField, 'x');
        QCoreApplication::processEvents();
        EXPECT_LT(timer.elapsed(), 300) << "waited for the disk";
        EXPECT_TRUE(other->PrenameEditField->text().endsWith('x'));

        // The copy goes once the worker is there, and stays gone.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !annasCopy(); }, 10000));
        QTest::qWait(HeadRatingWindow::kRecoveryCopyDelayMs + 300);
        EXPECT_FALSE(annasCopy());
        syncwatch::reset();
        flushDeletes();
    }
    answer("AlternateButton");
    EXPECT_TRUE(other->close());
    flushDeletes();
}

TEST_F(RecoveryWhileWorkingTest, WhereTheFolderKeepsNoLocksThePupilIsKeptAndWhyIsToldOnce)
{
    // A home on a share that keeps no locks (tests/app/shim).
    app->setRecoveryFolder(home.file("ohne-sperren/Wiederherstellung"));
    const qsizetype dialogs = fake->dialogs->log.size();
    HeadRatingWindow* first = newPupil();
    ASSERT_TRUE(first);
    QTest::keyClicks(first->PrenameEditField, "Anna");
    ASSERT_TRUE(QTest::qWaitFor([&] { return copy().contains("<Vorname>Anna</Vorname>"); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return warningShown(first); }, 5000));
    const QString told = first->recoveryWarning()->text();
    EXPECT_TRUE(told.contains("keine Dateisperren verfügbar")) << told.toStdString();
    EXPECT_FALSE(told.contains("nicht vorsorglich aufbewahrt")) << "the copy is kept";
    // It stays while the pupil is changed and kept again.
    QTest::keyClicks(first->NameEditField, "Muster");
    ASSERT_TRUE(QTest::qWaitFor([&] { return copy().contains("<Name>Muster</Name>"); }, 5000));
    QTest::qWait(100);
    EXPECT_TRUE(warningShown(first));

    // Once: the next pupil's window says nothing, and nothing pops up.
    HeadRatingWindow* second = newPupil();
    ASSERT_TRUE(second);
    QTest::keyClicks(second->PrenameEditField, "Ben");
    ASSERT_TRUE(QTest::qWaitFor([&] { return copies().size() == 2; }, 5000));
    QTest::qWait(100);
    EXPECT_FALSE(warningShown(second));
    EXPECT_EQ(fake->dialogs->log.size(), dialogs) << fake->dialogs->log.join('\n').toStdString();
    EXPECT_EQ(QDir(app->recoveryFolder()).entryList({"*.sperre"}, QDir::Files).size(), 2) << "nothing piled up";
    for (HeadRatingWindow* w : {first, second}) {
        answer("AlternateButton");
        EXPECT_TRUE(w->close());
    }
    flushDeletes();
}

}  // namespace
