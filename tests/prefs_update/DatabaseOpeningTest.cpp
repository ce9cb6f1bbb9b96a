// Only a file the program's key reads and that holds the sentence table is
// taken as the sentence database: at start-up, in the preferences dialog and
// for a file handed over by the system. Any other file leaves the database in
// use where there was one.

#include <QLabel>
#include <QRandomGenerator>

#include "FileTypes.h"
#include "PrefsDialog.h"
#include "PrefsOptions.h"

namespace {

enum class Kind { Demo, PlainSQLite, Empty, RandomBytes, OtherKey, NoSentenceTable, Missing };

struct Case {
    const char* name;
    Kind kind;
    bool opens;
};

const Case kCases[] = {
    {"our demo file", Kind::Demo, true},
    {"a plain SQLite file with our tables", Kind::PlainSQLite, false},
    {"an empty file", Kind::Empty, false},
    {"random bytes", Kind::RandomBytes, false},
    {"our format under another key", Kind::OtherKey, false},
    {"our key without the sentence table", Kind::NoSentenceTable, false},
    {"a missing file", Kind::Missing, false},
};

// Makes the file of that kind at `path` (the demo file is this build's).
QString makeFile(Kind kind, const QString& path)
{
    switch (kind) {
    case Kind::Demo:
        return QStringLiteral(QM_TEST_BINARY_DIR "/demo/Rodazizizaroveverid2010.avo");
    case Kind::PlainSQLite: {
        SentenceDbFixture db(path, SentenceDbFixture::Plain);
        db.saetze("Arbeitsverhalten", "Fleiß", "Alle", 1, 1, 4, 1, {"Satz."});
        break;
    }
    case Kind::Empty:
        QFile(path).open(QIODevice::WriteOnly);
        break;
    case Kind::RandomBytes: {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        QByteArray bytes(8192, '\0');
        QRandomGenerator generator(15);
        for (char& b : bytes)
            b = char(generator.bounded(256));
        file.write(bytes);
        break;
    }
    case Kind::OtherKey: {
        SentenceDatabase db;
        db.setEncryptionKey("ein ganz anderer Schlüssel");
        db.setDatabaseFile(path);
        EXPECT_TRUE(db.createDatabaseFile());
        EXPECT_TRUE(db.createTables(true, true, true).isEmpty());
        break;
    }
    case Kind::NoSentenceTable: {
        SentenceDatabase db;
        db.setDatabaseFile(path);
        EXPECT_TRUE(db.createDatabaseFile());
        EXPECT_TRUE(db.createTables(false, true, true).isEmpty());
        break;
    }
    case Kind::Missing:
        break;
    }
    return path;
}

class DatabaseOpening : public AppFixture {
protected:
    DatabaseOpening() : AppFixture(kPrefsOptions) {}
};

TEST_F(DatabaseOpening, OnlyASentenceDatabaseOpensAndTheOneInUseStays)
{
    QStringList paths;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        paths << makeFile(c.kind, home.file(QString("kandidat-%1.avo").arg(int(c.kind))));

        // With a database in use: it stays when the other file is refused.
        EXPECT_EQ(app->OpenSentenceDBwithName(paths.last()), c.opens);
        EXPECT_EQ(databaseInUse(), c.opens ? QFileInfo(paths.last()).fileName() : QString("a.avo"));
        if (!c.opens) {
            EXPECT_EQ(app->GetSuperCategories("1"), 0);
            EXPECT_EQ(app->pQMSuperCategories, "Erste");
        }
        ASSERT_TRUE(app->OpenSentenceDBwithName(home.file("a.avo")));
    }
    app.reset();

    // Start-up: nothing open before (a missing file lets the teacher choose
    // one, cancelled here).
    for (int i = 0; i < int(std::size(kCases)); ++i) {
        SCOPED_TRACE(kCases[i].name);
        App fresh(fakes::Bundle().take());
        EXPECT_EQ(fresh.OpenSentenceDBwithName(paths.at(i)), kCases[i].opens);
        ASSERT_TRUE(fresh.pSentenceDB);
        EXPECT_EQ(fresh.pSentenceDB->isOpen(), kCases[i].opens);
    }
}

TEST_F(DatabaseOpening, AHandedOverFileThatIsNoSentenceDatabaseChangesNothing)
{
    FileTypes::Initialize();
    PrefsDialog::registerClass();
    app->SavePrefs(*app->pPrefs);
    for (const Case& c : kCases) {
        if (c.opens || c.kind == Kind::Missing)
            continue;
        SCOPED_TRACE(c.name);
        const QString path = makeFile(c.kind, home.file(QString("Fremd-%1.rbd").arg(int(c.kind))));
        QString header;
        fake->dialogs->execAnswers.push_back([&](QDialog& d) {
            header = d.findChild<QLabel*>("HeaderText")->text();
            return 1;
        });
        fake->dialogs->log.clear();
        app->Event_OpenDocument(path);
        EXPECT_EQ(header, "Formulierungshilfen nicht gefunden!");
        EXPECT_EQ(fake->dialogs->log, QStringList({"exec OKDialog"}));
        EXPECT_EQ(databaseInUse(), "a.avo");
        EXPECT_EQ(app->pPrefs->GetSentencesDBName(), home.file("a.avo"));
        EXPECT_TRUE(prefsFileText().contains("SentencesDBName=" + home.file("a.avo") + "\n"));
        flushDeletes();
        EXPECT_FALSE(PrefsDialog::exists());
    }
}

}  // namespace
