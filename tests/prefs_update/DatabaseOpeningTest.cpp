// Only a file that opens with the program's key, or without one as a plain
// SQLite file, and that holds the sentence table is taken as the sentence
// database: at start-up, in the preferences dialog and for a file handed over
// by the system. Any other file leaves the database in use where there was
// one.

#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>

#include "FileTypes.h"
#include "PrefsDialog.h"
#include "PrefsOptions.h"

namespace {

enum class Kind {
    Demo,
    PlainDemoCopy,
    PlainWithoutSentenceTable,
    Empty,
    RandomBytes,
    Pdf,
    CutOff,
    OtherKey,
    NoSentenceTable,
    Missing
};

struct Case {
    const char* name;
    Kind kind;
    bool opens;
};

const Case kCases[] = {
    {"our demo file", Kind::Demo, true},
    {"a plain SQLite copy of the demo file", Kind::PlainDemoCopy, true},
    {"a plain SQLite file without the sentence table", Kind::PlainWithoutSentenceTable, false},
    {"an empty file", Kind::Empty, false},
    {"random bytes", Kind::RandomBytes, false},
    {"a PDF", Kind::Pdf, false},
    {"our demo file cut off", Kind::CutOff, false},
    {"our format under another key", Kind::OtherKey, false},
    {"our key without the sentence table", Kind::NoSentenceTable, false},
    {"a missing file", Kind::Missing, false},
};

const QString kDemo = QStringLiteral(QM_TEST_BINARY_DIR "/demo/Rodazizizaroveverid2010.avo");

// Makes the file of that kind at `path` (the demo file is this build's).
QString makeFile(Kind kind, const QString& path)
{
    switch (kind) {
    case Kind::Demo:
        return kDemo;
    case Kind::PlainDemoCopy: {
        // What the sqlcipher shell's sqlcipher_export makes of the demo file
        // (into an empty file: the connection creates none).
        QFile(path).open(QIODevice::WriteOnly);
        SentenceDatabase demo;
        EXPECT_TRUE(demo.openWithKeyOrPlain(kDemo));
        EXPECT_TRUE(demo.execute("ATTACH DATABASE ? AS plaintext KEY ''", {path}));
        EXPECT_TRUE(demo.select("SELECT sqlcipher_export('plaintext')")) << demo.errorMessage().toStdString();
        EXPECT_TRUE(demo.execute("DETACH DATABASE plaintext"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.read(16), QByteArray("SQLite format 3\0", 16));
        break;
    }
    case Kind::PlainWithoutSentenceTable: {
        SentenceDbFixture db(path, SentenceDbFixture::Plain);
        EXPECT_TRUE(db.db().execute("DROP TABLE Saetze"));
        break;
    }
    case Kind::Pdf: {
        QPdfWriter pdf(path);
        QPainter painter(&pdf);
        painter.drawText(100, 100, "Zeugnis");
        break;
    }
    case Kind::CutOff: {
        QFile demo(kDemo);
        EXPECT_TRUE(demo.open(QIODevice::ReadOnly));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(demo.read(demo.size() / 2 + 100));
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
    QString demoSuperCategories;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        paths << makeFile(c.kind, home.file(QString("kandidat-%1.avo").arg(int(c.kind))));

        // With a database in use: it stays when the other file is refused.
        EXPECT_EQ(app->OpenSentenceDBwithName(paths.last()), c.opens);
        EXPECT_EQ(databaseInUse(), c.opens ? QFileInfo(paths.last()).fileName() : QString("a.avo"));
        EXPECT_EQ(app->GetSuperCategories("1"), 0);
        if (c.opens) {
            // The demo's categories, from the plain copy as from the demo.
            EXPECT_TRUE(app->qmSuperCategories().startsWith("Arbeitsverhalten\n")) << app->qmSuperCategories().toStdString();
            if (!demoSuperCategories.isEmpty()) {
                EXPECT_EQ(app->qmSuperCategories(), demoSuperCategories);
            }
            demoSuperCategories = app->qmSuperCategories();
        } else {
            EXPECT_EQ(app->qmSuperCategories(), "Erste");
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
        ASSERT_TRUE(fresh.sentenceDatabase());
        EXPECT_EQ(fresh.sentenceDatabase()->isOpen(), kCases[i].opens);
    }

    // Nothing encrypted the plain copy behind the teacher's back.
    QFile plain(paths.at(1));
    ASSERT_TRUE(plain.open(QIODevice::ReadOnly));
    EXPECT_EQ(plain.read(16), QByteArray("SQLite format 3\0", 16));
}

TEST_F(DatabaseOpening, AHandedOverFileThatIsNoSentenceDatabaseChangesNothing)
{
    FileTypes::Initialize();
    PrefsDialog::registerClass();
    app->SavePrefs(*app->prefs());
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
        EXPECT_EQ(app->prefs()->GetSentencesDBName(), home.file("a.avo"));
        EXPECT_TRUE(prefsFileText().contains("SentencesDBName=" + home.file("a.avo") + "\n"));
        flushDeletes();
        EXPECT_FALSE(PrefsDialog::exists());
    }
}

}  // namespace
