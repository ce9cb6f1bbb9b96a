// Which sentence database file the teacher works in: the demo databases that a
// build makes (or an installation brings) are never it. The program works in
// a copy in its data folder, which no later build replaces; the preferences
// keep full paths, and a path they cannot hold is refused at once.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>

#include "App.h"
#include "FakeServices.h"
#include "FullDisk.h"
#include "SentenceDbFixture.h"
#include "TempDir.h"

namespace {

const QString kGerman = QStringLiteral("Rodazizizaroveverid2010.avo");
const QString kSwiss = QStringLiteral("Rurizazaririvuzezoz2010-Schweiz.rbd");

class DatabaseFiles : public ::testing::Test {
protected:
    TempDir tmp;
    fakes::Bundle fake;
    std::unique_ptr<App> app;
    // A build: the program in build/, its demo databases in build/demo/.
    QString program = tmp.file("build");
    QString demo = tmp.file("build/demo");
    QString data = tmp.file("home/.local/share/Quillmark");

    void SetUp() override
    {
        QDir().mkpath(demo);
        QDir().mkpath(tmp.file("work"));
        QDir().mkpath(tmp.file("prefs"));
        fake.paths->program = program;
        fake.paths->working = tmp.file("work");
        fake.paths->prefs = tmp.file("prefs");
        fake.paths->data = data;
        buildDemo(QDir(demo).filePath(kGerman), QStringLiteral("_ arbeitet fleißig."));
    }

    // What the build makes from the demo sources: `sentence` stands for them.
    static void buildDemo(const QString& path, const QString& sentence)
    {
        QFile::remove(path);
        SentenceDbFixture fx(path);
        fx.saetze("Arbeitsverhalten", "Fleiß", "Alle", 1, 1, 4, 1, {sentence});
        fx.close();
    }

    // A program started anew, with the preferences `name` names.
    App& start(const QString& name)
    {
        app.reset();
        fakes::Bundle next;
        *next.paths = *fake.paths;
        app = std::make_unique<App>(next.take());
        app->setPrefs(std::make_unique<PreferencesClass>());
        app->prefs()->SetSentencesDBName(name);
        m_dialogs = next.dialogs;
        return *app;
    }
    fakes::Dialogs& dialogs() { return *m_dialogs; }

    QString inUse() const { return app->databaseFileInUse(); }
    QString firstSentence() { return app->GetSentences2CatNumber(1, "1", false); }
    static QString sentenceIn(const QString& path)
    {
        SentenceDatabase db;
        return db.openWithKeyOrPlain(path) ? db.getSentences2CatNumber(1, "1", false) : QStringLiteral("(not open)");
    }

private:
    fakes::Dialogs* m_dialogs = nullptr;
};

TEST_F(DatabaseFiles, TheTeachersEditSurvivesTheNextBuildOfTheDemoDatabase)
{
    // However the preferences lead to the built demo database, a copy in the
    // data folder is opened and kept in the preferences with its full path.
    const QString copy = QDir(data).filePath(kGerman);
    struct Case {
        const char* how;
        QString name;
        bool chosen;
    };
    const Case cases[] = {
        {"the country chooser's bare name", kGerman, false},
        {"the built file's full path (an earlier version's preferences)", QDir(demo).filePath(kGerman), false},
        {"the built file chosen in the dialog", QStringLiteral("fehlt.avo"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        QDir(data).removeRecursively();
        start(c.name);
        if (c.chosen)
            dialogs().openAnswers = {QDir(demo).filePath(kGerman)};
        ASSERT_TRUE(app->OpenSentenceDBwithName(c.name));
        EXPECT_EQ(inUse(), copy);
        EXPECT_EQ(app->prefs()->GetSentencesDBName(), QDir::toNativeSeparators(copy));

        // The teacher rewords the sentence; the build then makes its demo
        // database anew (its sources changed), and the program starts again.
        ASSERT_TRUE(app->PutSentences2Category("Arbeitsverhalten", "Fleiß", "Alle", "1", 1, false,
                                               QStringLiteral("_ arbeitet sehr fleißig.")));
        app.reset();
        buildDemo(QDir(demo).filePath(kGerman), QStringLiteral("_ arbeitet neuerdings fleißig."));
        for (const QString& next : {QDir::toNativeSeparators(copy), kGerman, QDir(demo).filePath(kGerman)}) {
            SCOPED_TRACE(next.toStdString());
            start(next);
            ASSERT_TRUE(app->OpenSentenceDBwithName(next));
            EXPECT_EQ(inUse(), copy);
            EXPECT_EQ(firstSentence(), QStringLiteral("_ arbeitet sehr fleißig."));
        }
        EXPECT_EQ(sentenceIn(QDir(demo).filePath(kGerman)), QStringLiteral("_ arbeitet neuerdings fleißig."));
        buildDemo(QDir(demo).filePath(kGerman), QStringLiteral("_ arbeitet fleißig."));
    }
}

TEST_F(DatabaseFiles, AnInstalledProgramStartedElsewhereFindsItsDemoDatabase)
{
    // <prefix>/bin/quillmark and <prefix>/share/quillmark/<database>.
    const QString prefix = tmp.file("prefix");
    QDir().mkpath(prefix + "/bin");
    QDir().mkpath(prefix + "/share/quillmark");
    buildDemo(prefix + "/share/quillmark/" + kGerman, QStringLiteral("Installiert."));
    fake.paths->program = prefix + "/bin";
    fake.paths->working = tmp.file("work");  // holds no database
    start(kGerman);
    ASSERT_TRUE(app->OpenSentenceDBwithName(kGerman));
    EXPECT_TRUE(dialogs().log.isEmpty()) << dialogs().log.join(" | ").toStdString();
    EXPECT_EQ(inUse(), QDir(data).filePath(kGerman));
    EXPECT_EQ(firstSentence(), QStringLiteral("Installiert."));
    EXPECT_EQ(app->prefs()->GetSentencesDBName(), QDir::toNativeSeparators(QDir(data).filePath(kGerman)));
}

TEST_F(DatabaseFiles, AnotherDatabaseIsWorkedInWhereItIs)
{
    const QString own = tmp.file("Schule/Formulierungen.avo");
    QDir().mkpath(tmp.file("Schule"));
    buildDemo(own, QStringLiteral("Eigene."));
    start(own);
    ASSERT_TRUE(app->OpenSentenceDBwithName(own));
    EXPECT_EQ(inUse(), own);
    EXPECT_FALSE(QDir(data).exists()) << "no copy of a database of the teacher's own";
}

// A copy that cannot be made is told with its reason, in the words a failed
// save uses, and another database is asked for; no piece of the copy stays.
TEST_F(DatabaseFiles, ACopyThatCannotBeMadeIsToldAndAnotherDatabaseChosen)
{
    FullDisk disk(64);
    const struct {
        const char* trouble;
        bool needsFullDisk;
        std::function<QString()> make;  // the data folder
        QString reason;
    } cases[] = {
        {"the data folder's place is taken by a file", false,
         [&] {
             QDir().mkpath(QFileInfo(data).absolutePath());
             QFile blocker(data);
             EXPECT_TRUE(blocker.open(QIODevice::WriteOnly));
             return data;
         },
         "Der Ordner lässt sich nicht anlegen."},
        {"the data folder on a full disk", true,
         [&] {
             const QString folder = disk.file("Quillmark");
             QDir().mkpath(folder);
             disk.fill();
             return folder;
         },
         "Auf dem Datenträger ist nicht genug Platz frei."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trouble);
        if (c.needsFullDisk && !disk.mounted()) {
            std::cout << "skipped: " << disk.skipReason().toStdString() << "\n";
            continue;
        }
        fake.paths->data = c.make();
        start(kGerman);
        QString told;
        dialogs().execAnswers.push_back([&told](QDialog& d) {
            if (auto* text = d.findChild<QLabel*>("SubText"))
                told = text->text();
            return 1;
        });
        EXPECT_FALSE(app->OpenSentenceDBwithName(kGerman));  // the chooser after it is cancelled
        EXPECT_EQ(told, QStringLiteral("Die Arbeitskopie der Datenbank „%1“ lässt sich in „%2“ nicht anlegen: %3 "
                                       "Bitte wählen Sie eine andere Datenbank mit den Formulierungshilfen.")
                            .arg(kGerman, fake.paths->data, c.reason));
        EXPECT_EQ(dialogs().log, QStringList({"exec OKDialog", "open Datenbank auswählen..."}));
        EXPECT_EQ(sentenceIn(QDir(demo).filePath(kGerman)), QStringLiteral("_ arbeitet fleißig."));
        if (c.needsFullDisk) {
            EXPECT_EQ(disk.entries(), QStringList({"Quillmark", "voll"}));
        }
        EXPECT_FALSE(QFileInfo(fake.paths->data).isDir() && !QDir(fake.paths->data).isEmpty());
    }
}

TEST_F(DatabaseFiles, APathWithALineBreakIsRefusedAtOnceAndTheDatabaseInUseStays)
{
    const QString broken = tmp.file("Zeugnisse\n2026");
    QDir().mkpath(broken);
    buildDemo(broken + "/Satzbausteine.avo", QStringLiteral("Umgebrochen."));
    const QString own = tmp.file("eigene.avo");
    buildDemo(own, QStringLiteral("Eigene."));

    struct Case {
        const char* when;
        bool databaseInUse;
        QStringList answers;  // of the open dialog, in turn
        QString opened;       // then in use
        QString told;         // how the message ends
    };
    const Case cases[] = {
        {"choosing another database in the preferences", true, {broken + "/Satzbausteine.avo"}, own,
         QStringLiteral(" Die bisherige Datenbank „eigene.avo“ bleibt in Gebrauch.")},
        {"choosing the database at the start", false, {broken + "/Satzbausteine.avo", own}, own,
         QStringLiteral(" Bitte wählen Sie eine andere Datenbank mit den Formulierungshilfen.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        start(own);
        if (c.databaseInUse) {
            ASSERT_TRUE(app->OpenSentenceDBwithName(own));
        }
        QStringList told;
        dialogs().execAnswers.push_back([&told](QDialog& d) {
            told << d.findChild<QLabel*>("HeaderText")->text() + " | " + d.findChild<QLabel*>("SubText")->text();
            return 1;
        });
        for (const QString& answer : c.answers)
            dialogs().openAnswers.push_back(answer);
        if (c.databaseInUse) {
            EXPECT_EQ(app->ChooseDB(), QString());
        } else {
            app->prefs()->SetSentencesDBName(QStringLiteral("fehlt.avo"));
            ASSERT_TRUE(app->OpenSentenceDBwithName(QStringLiteral("fehlt.avo")));
        }
        EXPECT_EQ(inUse(), c.opened);
        ASSERT_EQ(told.size(), 1);
        EXPECT_EQ(told.first(), QStringLiteral("Datenbank nicht übernommen! | Der Pfad „%1/Satzbausteine.avo“ enthält "
                                               "einen Zeilenumbruch und lässt sich deshalb nicht in den "
                                               "Voreinstellungen speichern. Bitte benennen Sie die Datei oder ihren "
                                               "Ordner ohne Zeilenumbruch um.")
                                    .arg(broken) + c.told);
        EXPECT_TRUE(PreferencesClass::CanKeep(app->prefs()->GetSentencesDBName()));
    }
}

TEST_F(DatabaseFiles, TheChooserStartsInTheFolderOfTheDatabaseInUse)
{
    const QString school = tmp.file("Schule");
    QDir().mkpath(school);
    buildDemo(school + "/eigene.avo", QStringLiteral("Eigene."));
    fake.paths->documents = tmp.file("Dokumente");
    struct Case {
        const char* when;
        QString named;  // in the preferences
        bool open;      // and in use
        QString folder;
    };
    const Case cases[] = {
        {"a database in use", school + "/eigene.avo", true, school},
        {"none in use, the preferences name one", school + "/fehlt.avo", false, school},
        // The demo databases' copies are there to choose.
        {"none in use, a bare name", kGerman, false, data},
        {"none in use, no demo database", kGerman, false, tmp.file("Dokumente")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        if (c.folder == tmp.file("Dokumente"))
            QDir(demo).removeRecursively();
        start(c.named);
        if (c.open) {
            ASSERT_TRUE(app->OpenSentenceDBwithName(c.named));
        }
        EXPECT_EQ(app->ChooseDB(), QString());
        EXPECT_EQ(dialogs().openFolders, QStringList({c.folder}));
    }
}

// "Auswahl" lists both countries' databases, under a German name, without a
// path typed: the data folder holds a copy of each, and the dialog starts
// there. Choosing one, from the build or the installation, works in its copy.
TEST_F(DatabaseFiles, BothDemoDatabasesAreThereToChooseAndWorkedInAsCopies)
{
    buildDemo(QDir(demo).filePath(kSwiss), QStringLiteral("_ arbeitet in der Schweiz."));
    const QString installed = tmp.file("share/quillmark");
    QDir().mkpath(installed);
    buildDemo(QDir(installed).filePath(kSwiss), QStringLiteral("_ arbeitet installiert."));

    start(kGerman);
    ASSERT_TRUE(app->OpenSentenceDBwithName(kGerman));
    EXPECT_FALSE(QFile::exists(QDir(data).filePath(kSwiss))) << "a copy is made when it is to be chosen";
    EXPECT_EQ(app->ChooseDB(), QString());
    EXPECT_EQ(dialogs().openFolders, QStringList({data}));
    EXPECT_EQ(dialogs().openFilters, QStringList({"Formulierungshilfen-Datenbank (*.rbd *.avo)"}));
    EXPECT_EQ(QDir(data).entryList(QDir::Files, QDir::Name), QStringList({kGerman, kSwiss}));

    struct Case {
        const char* where;
        QString chosen;
    };
    const Case cases[] = {
        {"the copy in the data folder", QDir(data).filePath(kSwiss)},
        {"the build's demo folder", QDir(demo).filePath(kSwiss)},
        {"the installation's", QDir(installed).filePath(kSwiss)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        start(kGerman);
        ASSERT_TRUE(app->OpenSentenceDBwithName(kGerman));
        dialogs().openAnswers = {c.chosen};
        const QString chosen = app->ChooseDB();
        ASSERT_EQ(chosen, c.chosen);
        // As the preferences dialog does when it saves.
        app->prefs()->SetSentencesDBName(chosen);
        ASSERT_TRUE(app->OpenSentenceDBwithName(chosen));
        EXPECT_EQ(inUse(), QDir(data).filePath(kSwiss));
        EXPECT_EQ(app->prefs()->GetSentencesDBName(), QDir::toNativeSeparators(QDir(data).filePath(kSwiss)));
        EXPECT_EQ(firstSentence(), QStringLiteral("_ arbeitet in der Schweiz."));
    }
}

// A working copy that no longer opens would shadow its demo database for
// good: the teacher is told which file in which folder it is, and may put a
// fresh copy in its place; the old file stays beside it.
TEST_F(DatabaseFiles, ADamagedCopyIsNamedWithItsFolderAndCanBeReplacedByAFreshCopy)
{
    const QString copy = QDir(data).filePath(kGerman);
    struct Case {
        const char* answer;
        QByteArray damaged;
        bool fresh;  // a fresh copy is worked in
    };
    const Case cases[] = {
        {"ActionButton", QByteArray(), true},
        {"ActionButton", QByteArray(3000, 'x'), true},
        {"CancelButton", QByteArray(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        QDir(data).removeRecursively();
        QDir().mkpath(data);
        {
            QFile f(copy);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.damaged);
        }
        // However it is reached: the demo database chosen, or the stored copy.
        for (const QString& name : {QDir(demo).filePath(kGerman), copy}) {
            SCOPED_TRACE(name.toStdString());
            start(name);
            QString asked;
            dialogs().execAnswers.push_back([&asked, &c](QDialog& d) {
                if (auto* question = qobject_cast<QMessageBox*>(&d))
                    asked = question->text() + " | " + question->informativeText();
                if (auto* b = d.findChild<QAbstractButton*>(c.answer))
                    b->click();
                return 0;
            });
            // Cancelled, the chooser comes (and is cancelled too).
            EXPECT_EQ(app->OpenSentenceDBwithName(name), c.fresh);
            EXPECT_TRUE(asked.startsWith("Arbeitskopie nicht geöffnet! | „" + kGerman + "“ ")) << asked.toStdString();
            EXPECT_TRUE(asked.contains(QStringLiteral("im Ordner „%1“").arg(data))) << asked.toStdString();
            EXPECT_TRUE(asked.contains(QStringLiteral("„%1.beschädigt“").arg(kGerman))) << asked.toStdString();
            if (c.fresh) {
                EXPECT_EQ(inUse(), copy);
                EXPECT_EQ(firstSentence(), QStringLiteral("_ arbeitet fleißig."));
                QFile kept(copy + QStringLiteral(".beschädigt"));
                ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
                EXPECT_EQ(kept.readAll(), c.damaged);
                break;  // the copy is whole now
            }
            EXPECT_EQ(dialogs().log.filter("open").size(), 1);
            QFile still(copy);
            ASSERT_TRUE(still.open(QIODevice::ReadOnly));
            EXPECT_EQ(still.readAll(), c.damaged);
            EXPECT_FALSE(QFile::exists(copy + QStringLiteral(".beschädigt")));
        }
    }
}

}  // namespace
