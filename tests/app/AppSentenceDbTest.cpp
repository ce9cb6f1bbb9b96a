// The application object's sentence-database methods: finding and opening
// the file, creating one, the list properties, and the reports of failed
// updates.

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <functional>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include "App.h"
#include "CipherKey.h"
#include "FakeServices.h"
#include "SentenceDBOpener.h"
#include "SentenceDbFixture.h"
#include "TempDir.h"
#include "VersionInfo.h"

namespace {

const QString kPrefsFileName = PreferencesClass::kFileName;

class AppDb : public ::testing::Test {
protected:
    TempDir tmp;
    fakes::Bundle fake;
    std::unique_ptr<App> app;
    QString work, prefs;

    void SetUp() override
    {
        work = tmp.file("work");
        prefs = tmp.file("prefs");
        QDir().mkpath(work);
        QDir().mkpath(prefs);
        fake.paths->working = work;
        fake.paths->prefs = prefs;
        // Points at a program folder that is never created.
        fake.paths->program = tmp.file("program");
        app = std::make_unique<App>(fake.take());
        app->setPrefs(std::make_unique<PreferencesClass>());
    }

    // A small German database at `path`.
    static void buildGerman(const QString& path, int bestGrade = 1)
    {
        SentenceDbFixture fx(path);
        // bestGrade sets the grade of records 1 and 3, and record 2 always has grade 2. With 6,
        // the grades descend from 6, as the first test checks.
        fx.saetze("Arbeitsverhalten", "Fleiß", "Alle", bestGrade, 1, 4, 1, {"_ arbeitet fleißig.", "Immer."})
            .saetze("Arbeitsverhalten", "Fleiß", "Alle", 2, 1, 4, 2, {"_ arbeitet meist fleißig."})
            .saetze("Sozialverhalten", "Hilfe", "Alle", bestGrade, 1, 10, 3, {"Hilft."})
            .standard("Versetzung", 1, 1, 0, "_ wird versetzt.")
            .criterion("Arbeitsverhalten", "Sorgfalt", 1, "Arbeitet sauber", "1");
        fx.close();
    }

    // Answers the next `count` message dialogs, keeping each as
    // "message | explanation | button captions".
    QStringList shown;
    void recordDialogs(int count)
    {
        for (int i = 0; i < count; ++i) {
            // Each answer serves one exec call; a dialog that is not a QMessageBox is rejected
            // without being recorded.
            fake.dialogs->execAnswers.push_back([this](QDialog& dialog) {
                auto* box = qobject_cast<QMessageBox*>(&dialog);
                if (!box)
                    return int(QDialog::Rejected);
                QStringList captions;
                for (QAbstractButton* button : box->buttons())
                    captions << button->text();
                shown << box->text() + " | " + box->informativeText() + " | " + captions.join(",");
                // Every report must be shown without a parent widget.
                EXPECT_EQ(box->parentWidget(), nullptr);
                return int(QDialog::Accepted);
            });
        }
    }

    // Tests use the existence of this file to prove that opening a database does not save the
    // preferences; prefsText is empty when the file was never written.
    QString prefsFile() const { return QDir(prefs).filePath(kPrefsFileName); }
    QString prefsText() const
    {
        QFile file(prefsFile());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

}  // namespace

TEST_F(AppDb, OpensTheFullPathOfThePreferencesWithoutRewritingThem)
{
    const QString path = tmp.file("elsewhere.rbd");
    buildGerman(path, 6);
    app->prefs()->SetSentencesDBName(path);
    ASSERT_TRUE(app->OpenSentenceDBwithName(path));
    EXPECT_TRUE(app->sentenceDatabase()->isOpen());
    EXPECT_TRUE(fake.dialogs->log.isEmpty());
    // Opening the stored full path must not write the preferences file.
    EXPECT_FALSE(QFile::exists(prefsFile()));
    EXPECT_EQ(app->prefs()->GetSentencesDBName(), path);
    // Best grade 6: grades descend.
    EXPECT_EQ(app->sentenceDatabase()->pBestNoteString, QStringLiteral("6"));
    EXPECT_FALSE(app->sentenceDatabase()->pHasNoteOrderASC);
    // The sections of Fleiß : Alle list grade 6 before 2, best grade first in descending order.
    EXPECT_EQ(app->GetSubCatSections("1", "Arbeitsverhalten", "Fleiß", "Alle"), QStringLiteral("6\n2"));
    EXPECT_EQ(app->GetCategories("1"), 0);
    EXPECT_EQ(app->qmCategories(), QStringLiteral("Fleiß : Alle\nHilfe : Alle"));  // Note = 6 OR Note = 0
    EXPECT_TRUE(app->SentenceDBisEditable());
}

TEST_F(AppDb, OpensABareNameFromTheWorkingDirectory)
{
    // A bare name is looked up in the working folder, which holds the file, so no dialog is shown.
    buildGerman(QDir(work).filePath("Rodazizizaroveverid2010.avo"));
    app->prefs()->SetSentencesDBName("Rodazizizaroveverid2010.avo");
    ASSERT_TRUE(app->OpenSentenceDBwithName("Rodazizizaroveverid2010.avo"));
    EXPECT_TRUE(fake.dialogs->log.isEmpty());
    EXPECT_EQ(app->prefs()->GetSentencesDBName(), QStringLiteral("Rodazizizaroveverid2010.avo"));
    EXPECT_FALSE(QFile::exists(prefsFile()));
    EXPECT_EQ(app->sentenceDatabase()->pBestNoteString, QStringLiteral("1"));
    EXPECT_TRUE(app->sentenceDatabase()->pHasNoteOrderASC);
}

// The stored database opened ahead on a worker thread is the connection
// the program then uses; one opened ahead for another file is not.
TEST_F(AppDb, TheDatabaseOpenedAheadIsTakenOver)
{
    buildGerman(QDir(work).filePath("Rodazizizaroveverid2010.avo"));
    app->prefs()->SetSentencesDBName("Rodazizizaroveverid2010.avo");
    ASSERT_TRUE(app->SavePrefs(*app->prefs()));
    const QString other = tmp.file("other.avo");
    buildGerman(other, 6);

    // A missing file cannot be opened ahead: the call gives false and nothing is left pending.
    EXPECT_FALSE(app->openSentenceDBAhead("fehlt.avo"));
    EXPECT_FALSE(app->sentenceDBOpeningAhead());
    ASSERT_TRUE(app->openSentenceDBAhead(other));
    EXPECT_TRUE(app->sentenceDBOpeningAhead());
    // The connection opened ahead for another file is dropped: the stored file is used (best grade
    // 1, not the 6 of other), and nothing stays pending.
    ASSERT_TRUE(app->OpenSentenceDBwithName("Rodazizizaroveverid2010.avo"));
    EXPECT_FALSE(app->sentenceDBOpeningAhead());
    EXPECT_EQ(app->sentenceDatabase()->databaseFile(), QDir(work).filePath("Rodazizizaroveverid2010.avo"));
    EXPECT_EQ(app->sentenceDatabase()->pBestNoteString, QStringLiteral("1"));

    // The name that SavePrefs stored above, opened ahead, is taken over by the next open without
    // any dialog.
    ASSERT_TRUE(app->openSentenceDBAhead(app->storedSentenceDBName()));
    ASSERT_TRUE(app->OpenSentenceDBwithName("Rodazizizaroveverid2010.avo"));
    EXPECT_FALSE(app->sentenceDBOpeningAhead());
    EXPECT_TRUE(app->sentenceDatabase()->isOpen());
    EXPECT_TRUE(fake.dialogs->log.isEmpty());
}

// The key derived for the program's database is kept in the program's cache
// folder: the next opening of the file, and its check, derive nothing.
TEST_F(AppDb, TheKeyIsKeptForTheNextOpening)
{
    // The key cache lies inside the platform's writable cache location.
    EXPECT_TRUE(App::sentenceDBKeyCacheFolder().startsWith(
        QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + "/"));
    const QString path = tmp.file("s.avo");
    buildGerman(path);
    // derivations() is a running count; differences from before show that only the first opening
    // derived a key.
    const int before = cipherkey::derivations();
    ASSERT_TRUE(app->OpenSentenceDBwithName(path));
    EXPECT_EQ(cipherkey::derivations() - before, 1);
    ASSERT_TRUE(app->OpenSentenceDBwithName(path));
    // An empty string from the check means the file passed it.
    EXPECT_EQ(app->checkSentenceDatabaseFile(path), QString());
    EXPECT_EQ(cipherkey::derivations() - before, 1);
    EXPECT_EQ(app->GetKopfnotenMainCats(), QStringLiteral("Arbeitsverhalten"));
}

TEST_F(AppDb, AChosenFileIsStoredAndSavedAtOnce)
{
    // The chosen file sits in a folder with a non-ASCII name; its stored name is the
    // native-separator form.
    const QString chosen = tmp.file("gewählt/Satzbausteine.avo");
    QDir().mkpath(tmp.file("gewählt"));
    buildGerman(chosen);
    // The bare name is not in the working folder, so the open dialog is shown and answers with the
    // chosen file.
    fake.dialogs->openAnswers = {chosen};
    ASSERT_TRUE(app->OpenSentenceDBwithName("Rodazizizaroveverid2010.avo"));
    EXPECT_EQ(fake.dialogs->log, QStringList({"open Datenbank auswählen..."}));
    EXPECT_EQ(app->prefs()->GetSentencesDBName(), QDir::toNativeSeparators(chosen));
    // The choice is saved at once: the preferences file holds the key line with the chosen path.
    EXPECT_TRUE(prefsText().contains("SentencesDBName=" + QDir::toNativeSeparators(chosen)));
    EXPECT_EQ(app->GetSuperCategories("1"), 0);
    EXPECT_EQ(app->qmSuperCategories(), QStringLiteral("Arbeitsverhalten\nSozialverhalten"));
}

TEST_F(AppDb, NothingFoundNothingChosenOrNothingOpenableGivesFalse)
{
    // Cancelled dialog.
    app->prefs()->SetSentencesDBName("fehlt.avo");
    EXPECT_FALSE(app->OpenSentenceDBwithName("fehlt.avo"));
    EXPECT_EQ(fake.dialogs->log, QStringList({"open Datenbank auswählen..."}));
    EXPECT_EQ(app->prefs()->GetSentencesDBName(), QStringLiteral("fehlt.avo"));
    EXPECT_FALSE(QFile::exists(prefsFile()));
    // Even after a failed open a connection object exists: closed, with the default grade settings
    // (ascending, best grade 1) and not editable.
    ASSERT_TRUE(app->sentenceDatabase());
    EXPECT_FALSE(app->sentenceDatabase()->isOpen());
    EXPECT_TRUE(app->sentenceDatabase()->pHasNoteOrderASC);
    EXPECT_EQ(app->sentenceDatabase()->pBestNoteString, QStringLiteral("1"));
    EXPECT_FALSE(app->SentenceDBisEditable());

    // A chosen file that is no database: False and not stored.
    const QString junk = tmp.file("kaputt.avo");
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 4096 bytes of 'x' give a file that is no database.
    file.write(QByteArray(4096, 'x'));
    file.close();
    fake.dialogs->openAnswers = {junk};
    EXPECT_FALSE(app->OpenSentenceDBwithName("fehlt.avo"));
    EXPECT_EQ(app->prefs()->GetSentencesDBName(), QStringLiteral("fehlt.avo"));
    EXPECT_FALSE(QFile::exists(prefsFile()));

    // Every query on the failed connection is empty; nothing crashes.
    EXPECT_EQ(app->GetCategories("1"), 0);
    EXPECT_EQ(app->qmCategories(), QString());
    EXPECT_EQ(app->GetStdCategories(), 0);
    EXPECT_EQ(app->GetSentences2CatNumber(1, "1", false), QString());
    EXPECT_EQ(app->GetKopfnotenMainCats(), QString());
}

TEST_F(AppDb, ADamagedFileAtTheStoredPathIsToldAndAnotherOneChosen)
{
    const QString good = tmp.file("gut.avo");
    buildGerman(good);
    QFile goodFile(good);
    ASSERT_TRUE(goodFile.open(QIODevice::ReadOnly));
    const QByteArray goodBytes = goodFile.readAll();
    goodFile.close();
    // halb.avo keeps only the first 2500 bytes and seiten.avo changes bytes 512 before the end, so
    // the good file must be at least 4096 bytes long.
    ASSERT_GE(goodBytes.size(), 4 * 1024);

    // True only when the file opened and every byte was written.
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    QByteArray randomBytes(8192, '\0');
    // A fixed seed gives the same random bytes on every run.
    QRandomGenerator generator(23);
    for (char& b : randomBytes)
        b = char(generator.bounded(256));
    // Random salt that happens to begin like a compressed archive.
    QByteArray saltLikeAnArchive = randomBytes;
    saltLikeAnArchive[0] = char(0x1f);
    saltLikeAnArchive[1] = char(0x8b);
    // Real archives and a real image: compressed data looks as random as
    // encrypted pages, but each starts with its own mark.
    const QString packed = tmp.file("inhalt.txt");
    ASSERT_TRUE(write(packed, randomBytes));
    // Runs an external packer in the temp folder; a missing tool fails the test with a note saying
    // the tool is needed.
    const auto pack = [&](const QString& program, const QStringList& arguments, const QString& output) {
        QProcess process;
        process.setWorkingDirectory(tmp.path());
        if (!output.isEmpty())
            process.setStandardOutputFile(output);
        process.start(program, arguments);
        const bool ran = process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
                         process.exitCode() == 0;
        EXPECT_TRUE(ran) << program.toStdString() << " is needed for this test";
        return ran;
    };
    QByteArray damagedPage = goodBytes;
    // XORs 64 bytes starting 512 bytes before the end, so the file keeps its length and its first
    // bytes but one stretch is unreadable.
    for (int i = 0; i < 64; ++i)
        damagedPage[damagedPage.size() - 512 + i] = char(damagedPage[damagedPage.size() - 512 + i] ^ 0x5a);

    struct Case {
        const char* name;
        std::function<bool(const QString&)> make;
        const char* told;
    };
    const Case cases[] = {
        {"falsch.avo",
         [](const QString& p) {
             // A valid sentence database encrypted under another key is reported the same way as
             // random bytes.
             SentenceDatabase db;
             db.setEncryptionKey("ein ganz anderer Schlüssel");
             db.setDatabaseFile(p);
             return db.createDatabaseFile() && db.createTables(true, true, true).isEmpty();
         },
         "„falsch.avo“ ist keine Datenbank mit Formulierungshilfen, oder sie ist mit einem anderen Schlüssel "
         "verschlüsselt."},
        {"ohne.avo",
         [](const QString& p) {
             // A readable database whose only table is Notizen.
             SqlDatabase db;
             db.setDatabaseFile(p);
             return db.createDatabaseFile() && db.execute("CREATE TABLE Notizen (Text varchar)");
         },
         "„ohne.avo“ enthält keine Formulierungshilfen: Die Tabelle der Sätze fehlt."},
        {"zeugnis.pdf",
         [](const QString& p) {
             {
                 QPdfWriter pdf(p);
                 QPainter painter(&pdf);
                 painter.drawText(100, 100, "Zeugnis");
             }
             return QFileInfo(p).size() % 1024 != 0;
         },
         "„zeugnis.pdf“ ist ein PDF- oder PostScript-Dokument, keine Datenbank mit Formulierungshilfen."},
        {"notizen.avo", [&](const QString& p) { return write(p, "Satz 1\nSatz 2\n"); },
         "„notizen.avo“ ist eine Textdatei, keine Datenbank mit Formulierungshilfen."},
        {"leer.avo", [&](const QString& p) { return write(p, {}); }, "„leer.avo“ ist leer."},
        {"halb.avo", [&](const QString& p) { return write(p, goodBytes.left(2500)); },
         "„halb.avo“ ist unvollständig (abgeschnitten) und lässt sich nicht öffnen."},
        {"zufall.avo", [&](const QString& p) { return write(p, randomBytes); },
         "„zufall.avo“ ist keine Datenbank mit Formulierungshilfen, oder sie ist mit einem anderen Schlüssel "
         "verschlüsselt."},
        {"salz.avo", [&](const QString& p) { return write(p, saltLikeAnArchive); },
         "„salz.avo“ ist keine Datenbank mit Formulierungshilfen, oder sie ist mit einem anderen Schlüssel "
         "verschlüsselt."},
        {"archiv.zip", [&](const QString& p) { return pack("zip", {"-q", p, "inhalt.txt"}, {}); },
         "„archiv.zip“ ist ein Archiv, keine Datenbank mit Formulierungshilfen."},
        {"archiv.gz", [&](const QString& p) { return pack("gzip", {"-c", "inhalt.txt"}, p); },
         "„archiv.gz“ ist ein Archiv, keine Datenbank mit Formulierungshilfen."},
        {"archiv.xz", [&](const QString& p) { return pack("xz", {"-c", "inhalt.txt"}, p); },
         "„archiv.xz“ ist ein Archiv, keine Datenbank mit Formulierungshilfen."},
        {"archiv.tar.xz", [&](const QString& p) { return pack("tar", {"-cJf", p, "inhalt.txt"}, {}); },
         "„archiv.tar.xz“ ist ein Archiv, keine Datenbank mit Formulierungshilfen."},
        {"foto.png",
         [&](const QString& p) {
             QImage image(64, 64, QImage::Format_RGB32);
             for (int y = 0; y < image.height(); ++y)
                 std::memcpy(image.scanLine(y), randomBytes.constData() + y * 120, 64 * 4);
             return image.save(p, "PNG");
         },
         "„foto.png“ ist ein Bild, keine Datenbank mit Formulierungshilfen."},
        {"seiten.avo", [&](const QString& p) { return write(p, damagedPage); },
         "„seiten.avo“ ist beschädigt: Teile der Datei lassen sich nicht mehr lesen."},
        {"fifo.avo", [](const QString& p) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; },
         "„fifo.avo“ ist keine gewöhnliche Datei."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = tmp.file(c.name);
        ASSERT_TRUE(c.make(path));
        const QFileInfo before(path);
        QByteArray bytesBefore;
        // Only regular files are read for the before and after byte comparison.
        if (before.isFile()) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            bytesBefore = f.readAll();
        }
        app->prefs()->SetSentencesDBName(path);
        fake.dialogs->log.clear();
        QString told;
        // The OK dialog's labels are found by object name; returning 1 closes it.
        fake.dialogs->execAnswers.push_back([&](QDialog& d) {
            told = d.findChild<QLabel*>("HeaderText")->text() + " | " + d.findChild<QLabel*>("SubText")->text();
            return 1;
        });
        // After the report the open dialog answers with the good file, so each case ends with good
        // open and stored.
        fake.dialogs->openAnswers = {good};

        ASSERT_TRUE(app->OpenSentenceDBwithName(path));
        EXPECT_EQ(told, QStringLiteral("Datenbank nicht geöffnet! | ") + c.told +
                            " Bitte wählen Sie eine andere Datenbank mit den Formulierungshilfen.");
        // Each case shows exactly one report and then one open dialog.
        EXPECT_EQ(fake.dialogs->log, QStringList({"exec OKDialog", "open Datenbank auswählen..."}));
        EXPECT_EQ(app->sentenceDatabase()->databaseFile(), good);
        EXPECT_EQ(app->prefs()->GetSentencesDBName(), QDir::toNativeSeparators(good));
        // The damaged file is left exactly as it was.
        if (before.isFile()) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), bytesBefore);
        }
        // The damaged file is not touched: same modification time and no journal file beside it.
        EXPECT_EQ(QFileInfo(path).lastModified(), before.lastModified());
        EXPECT_FALSE(QFile::exists(path + "-journal"));
    }

    // A damaged file and nothing else chosen: no database, as when missing.
    app->prefs()->SetSentencesDBName(tmp.file("zufall.avo"));
    fake.dialogs->log.clear();
    // The open dialog now has no answer, so nothing is chosen and the call fails, as it does for a
    // missing file.
    EXPECT_FALSE(app->OpenSentenceDBwithName(tmp.file("zufall.avo")));
    EXPECT_EQ(fake.dialogs->log, QStringList({"exec OKDialog", "open Datenbank auswählen..."}));
}

// A plain SQLite file with the sentence tables is a sentence database: it
// opens, is read and written, and stays plain.
TEST_F(AppDb, APlainSQLiteFileWithTheTablesOpensAndStaysPlain)
{
    const QString path = tmp.file("plain.rbd");
    {
        SentenceDbFixture fx(path, SentenceDbFixture::Plain);
        fx.saetze("O", "K", "S", 1, 1, 4, 1, {"Satz."}).criterion("Kopf", "Unter", 1, "Kriterium", "1");
    }
    const auto header = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.read(16) : QByteArray();
    };
    // The 16-byte SQLite header, including its final zero byte, marks an unencrypted file.
    ASSERT_EQ(header(), QByteArray("SQLite format 3\0", 16));

    app->prefs()->SetSentencesDBName(path);
    ASSERT_TRUE(app->OpenSentenceDBwithName(path));
    EXPECT_TRUE(fake.dialogs->log.isEmpty());
    EXPECT_FALSE(app->sentenceDatabase()->hasEncryptionKey());
    EXPECT_TRUE(app->SentenceDBisEditable());
    EXPECT_EQ(app->GetSentences2Category("O", "K", "S", "1", 2, false, false), QStringLiteral("Satz."));
    EXPECT_TRUE(app->PutSentences2Category("O", "K", "S", "1", 2, false, "Neu."));
    EXPECT_TRUE(app->PutGewicht2SGN("Kopf", "Unter", "1", 2));
    // Committed and closed, so the separate plain connection below reads the written rows.
    app->sentenceDatabase()->commit();
    app->sentenceDatabase()->close();

    // Still plain, with what was written, and it opens again.
    EXPECT_EQ(header(), QByteArray("SQLite format 3\0", 16));
    // An SqlDatabase with no key set reads the file, which shows the writes left it unencrypted.
    SqlDatabase plain;
    plain.setDatabaseFile(path);
    ASSERT_TRUE(plain.connect());
    const auto rows = plain.select("SELECT Sentences FROM Saetze");
    ASSERT_TRUE(rows && rows->rowCount() == 1);
    EXPECT_EQ(rows->valueAt(0, 0), QStringLiteral("Neu."));
    plain.close();
    ASSERT_TRUE(app->OpenSentenceDBwithName(path));
    EXPECT_EQ(app->GetSentences2Category("O", "K", "S", "1", 2, false, false), QStringLiteral("Neu."));
}

TEST_F(AppDb, QueriesWithoutAnyConnectionAreEmpty)
{
    // No open was attempted, so there is no connection object at all, unlike after a failed open.
    ASSERT_FALSE(app->sentenceDatabase());
    // The earlier values are cleared by GetCategories even without a connection.
    app->setQMCategories("alt", "alt");
    EXPECT_EQ(app->GetCategories("1"), 0);
    EXPECT_EQ(app->qmCategories(), QString());
    EXPECT_EQ(app->qmCategoriesSuperCat(), QString());
    EXPECT_EQ(app->GetMainCats("1", "O"), QString());
    EXPECT_EQ(app->GetRandSentence2Category("O", "K", "S", "1", 1, false), QString());
    EXPECT_FALSE(app->SentenceDBisEditable());
}

TEST_F(AppDb, ListPropertiesAndQueries)
{
    const QString path = tmp.file("s.avo");
    buildGerman(path);
    ASSERT_TRUE(app->OpenSentenceDBwithName(path));

    // Returns 0 and fills the category properties as newline-joined lists.
    EXPECT_EQ(app->GetCategories("2"), 0);
    EXPECT_EQ(app->qmCategories(), QStringLiteral("Fleiß : Alle\nHilfe : Alle"));
    EXPECT_EQ(app->qmCategoriesSuperCat(), QStringLiteral("Arbeitsverhalten\nSozialverhalten"));
    // Only record 3 serves level 7; records 1 and 2 stop at level 4.
    EXPECT_EQ(app->GetSuperCategories("7"), 0);
    EXPECT_EQ(app->qmSuperCategories(), QStringLiteral("Sozialverhalten"));
    EXPECT_EQ(app->GetStdCategories(), 0);
    EXPECT_EQ(app->stdQMCategories(), QStringLiteral("Versetzung"));
    EXPECT_EQ(app->GetSubCatSections("2", "Arbeitsverhalten", "Fleiß", "Alle"), QStringLiteral("1\n2"));
    // "Fleiß : Alle 1" packs category, sub-category and grade into one string; this call's output
    // prefixes each line with its record and line number.
    EXPECT_EQ(app->GetSentences2Category("Fleiß : Alle 1", 2, false, true),
              QStringLiteral("1-1  _ arbeitet fleißig.\n1-2  Immer.\n"));
    EXPECT_EQ(app->GetAppendices2StdSentences("Versetzung", 1), QString());
    EXPECT_EQ(app->getKopfnotenSentence("1", 5, true, false), QStringLiteral("Arbeitet sauber 1"));

    // The random value 0.9 picks the second of the record's two lines.
    fake.random->values = {0.9};
    EXPECT_EQ(app->GetRandSentence2Category("Arbeitsverhalten", "Fleiß", "Alle", "1", 2, false),
              QStringLiteral("Immer."));

    // A class level nothing serves empties the properties.
    EXPECT_EQ(app->GetCategories("11"), 0);
    EXPECT_EQ(app->qmCategories(), QString());
    EXPECT_EQ(app->qmCategoriesSuperCat(), QString());
}

// The reason of a refused update in words, ending with the database's code.
const QString kRefused =
    QStringLiteral("Die Datenbank hat die Änderung abgewiesen: eine ihrer Regeln verbietet sie. Fehlercode: 19");

TEST_F(AppDb, SentenceWriteBackReportsWhatItCouldNotWrite)
{
    const QString path = tmp.file("s.avo");
    buildGerman(path);
    ASSERT_TRUE(app->OpenSentenceDBwithName(path));
    // A second Hilfe record serving levels 5 to 10 makes level 7 of "Hilfe : Alle 1" match two
    // records below, while level 2 still matches only record 3.
    ASSERT_TRUE(app->InsertDBRec("Sozialverhalten", "Hilfe", "Alle", 1, 5, 10, 4, "Zweiter Bereich", ""));

    // Written with a carriage return and read back with "\n"; the apostrophe is stored as given.
    EXPECT_TRUE(app->PutSentences2Category("Arbeitsverhalten", "Fleiß", "Alle", "2", 3, false, "Neu'\rZwei"));
    EXPECT_TRUE(fake.dialogs->log.isEmpty());
    // Durable at once: a second connection reads the change without a commit.
    {
        SentenceDatabase other;
        ASSERT_TRUE(other.openWithKeyOrPlain(path));
        EXPECT_EQ(other.getSentences2CatNumber(2, "3", false), QStringLiteral("Neu'\nZwei"));
    }

    const QString notUnique = QStringLiteral(
        "FEHLER | Fehler beim Aktualisieren der Formulierungen: keine eindeutige Satzgruppe gefunden. | OK");
    recordDialogs(3);
    // Sub-category Fehlt matches no record.
    EXPECT_FALSE(app->PutSentences2Category("Arbeitsverhalten", "Fleiß", "Fehlt", "2", 3, false, "X"));
    EXPECT_FALSE(app->PutSentences2Category("Hilfe : Alle 1", 7, false, "X"));  // two records serve 7
    EXPECT_EQ(shown, QStringList({notUnique, notUnique}));
    EXPECT_EQ(fake.dialogs->log, QStringList({"exec MessageDialog", "exec MessageDialog"}));
    // The failed writes left the sentence unchanged.
    EXPECT_EQ(app->GetSentences2CatNumber(3, "7", false), QStringLiteral("Hilft."));

    shown.clear();
    // RAISE(ABORT) in the trigger fails every update as a constraint violation, which gives the
    // code in kRefused.
    ASSERT_TRUE(app->sentenceDatabase()->execute(
        "CREATE TRIGGER nein BEFORE UPDATE ON Saetze BEGIN SELECT RAISE(ABORT, 'nein'); END"));
    EXPECT_FALSE(app->PutSentences2Category("Hilfe : Alle 1", 2, false, "X"));
    EXPECT_EQ(shown, QStringList({"FEHLER | Fehler beim Aktualisieren der Formulierungen: " + kRefused + " | OK"}));
}

TEST_F(AppDb, ConductGradeUpdatesLandOrReportTheirErrorCode)
{
    const QString path = tmp.file("s.avo");
    buildGerman(path);
    ASSERT_TRUE(app->OpenSentenceDBwithName(path));
    EXPECT_EQ(app->GetKopfnotenMainCats(), QStringLiteral("Arbeitsverhalten"));
    EXPECT_EQ(app->GetKopfnotenSubCats("Arbeitsverhalten"), QStringLiteral("Sorgfalt"));

    EXPECT_TRUE(app->PutGewicht2SGN("Arbeitsverhalten", "Sorgfalt", "1", 2.5));
    EXPECT_TRUE(app->PutSatz2SGN("Arbeitsverhalten", "Sorgfalt", "1", "Arbeitet sehr sauber"));
    EXPECT_TRUE(fake.dialogs->log.isEmpty());
    {
        SentenceDatabase other;
        ASSERT_TRUE(other.openWithKeyOrPlain(path));
        auto row = other.select("SELECT Gewicht, Satz FROM Kopfnotensaetze WHERE Satzgruppennr = 1 AND Satznr = 0");
        ASSERT_TRUE(row);
        // The weight is read back as the text "2.5".
        EXPECT_EQ(row->value("Gewicht"), QStringLiteral("2.5"));
        EXPECT_EQ(row->value("Satz"), QStringLiteral("Arbeitet sehr sauber"));
    }

    // A criterion text compared with the one read, its criterion gone since:
    // said in words, and kept by the caller.
    recordDialogs(1);
    bool kept = false;
    EXPECT_EQ(app->putSatz("Arbeitsverhalten", "Sorgfalt", "9", "x", QStringLiteral("Arbeitet"), [&kept] { kept = true; })
                  .status,
              SentenceDatabase::WriteOutcome::NotUnique);
    EXPECT_TRUE(kept);
    EXPECT_EQ(shown, QStringList({"FEHLER | Fehler beim Aktualisieren des Kriterientextes: kein eindeutiges "
                                  "Kriterium gefunden. | OK"}));
    shown.clear();
    // So is a weight's; one changed since is the caller's to tell.
    recordDialogs(1);
    EXPECT_EQ(app->putGewicht("Arbeitsverhalten", "Sorgfalt", "9", 3, 1.0).status,
              SentenceDatabase::WriteOutcome::NotUnique);
    EXPECT_EQ(shown, QStringList({"FEHLER | Fehler beim Aktualisieren der Kopfnoten-Gewichtung: kein eindeutiges "
                                  "Kriterium gefunden. | OK"}));
    shown.clear();
    EXPECT_EQ(app->putGewicht("Arbeitsverhalten", "Sorgfalt", "1", 3, 1.0).status,
              SentenceDatabase::WriteOutcome::Changed);
    EXPECT_TRUE(shown.isEmpty());

    ASSERT_TRUE(app->sentenceDatabase()->execute(
        "CREATE TRIGGER nein BEFORE UPDATE ON Kopfnotensaetze BEGIN SELECT RAISE(ABORT, 'nein'); END"));
    recordDialogs(2);
    EXPECT_FALSE(app->PutGewicht2SGN("Arbeitsverhalten", "Sorgfalt", "1", 3));
    EXPECT_FALSE(app->PutSatz2SGN("Arbeitsverhalten", "Sorgfalt", "1", "x"));
    EXPECT_EQ(shown, QStringList({"FEHLER | Fehler beim Aktualisieren der Kopfnoten-Gewichtung: " + kRefused + " | OK",
                                  "FEHLER | Fehler beim Aktualisieren des Kriterientextes: " + kRefused + " | OK"}));
}

// A database file replaced, moved or deleted on disk while open: a write is
// refused, and the teacher learns that the file is no longer there, not that
// it were write-protected.
TEST_F(AppDb, AWriteToAReplacedFileSaysSo)
{
    const struct {
        const char* name;
        std::function<bool(const QString& path)> change;
    } cases[] = {
        {"replaced",
         [](const QString& path) {
             // The copy is renamed over the path, so the name now leads to a new file while the
             // open connection still holds the old one.
             const QString copy = path + ".neu";
             return QFile::copy(path, copy) && ::rename(QFile::encodeName(copy).constData(),
                                                       QFile::encodeName(path).constData()) == 0;
         }},
        {"moved", [](const QString& path) { return QFile::rename(path, path + ".weg"); }},
        {"deleted", [](const QString& path) { return QFile::remove(path); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = tmp.file(QStringLiteral("%1.avo").arg(c.name));
        buildGerman(path);
        ASSERT_TRUE(app->OpenSentenceDBwithName(path));
        EXPECT_EQ(app->GetKopfnotenMainCats(), QStringLiteral("Arbeitsverhalten"));
        ASSERT_TRUE(c.change(path));

        shown.clear();
        recordDialogs(2);
        EXPECT_FALSE(app->PutGewicht2SGN("Arbeitsverhalten", "Sorgfalt", "1", 3));
        EXPECT_FALSE(app->PutSentences2Category("Arbeitsverhalten", "Fleiß", "Alle", "2", 3, false, "X"));
        const QString replaced = QStringLiteral(
            "Die Datenbankdatei wurde ersetzt, verschoben oder gelöscht, seit Quillmark sie geöffnet hat; in sie "
            "wird nichts mehr geschrieben. Bitte beenden Sie Quillmark und starten Sie es neu. Fehlercode: 8 | OK");
        EXPECT_EQ(shown, QStringList({"FEHLER | Fehler beim Aktualisieren der Kopfnoten-Gewichtung: " + replaced,
                                      "FEHLER | Fehler beim Aktualisieren der Formulierungen: " + replaced}));
        // Closed before the next case opens its own file.
        app->sentenceDatabase()->close();
    }
}

TEST_F(AppDb, CreateDBMakesReplacesOrExtendsTheFile)
{
    // A bare name goes into the working directory; the file is encrypted.
    ASSERT_TRUE(app->CreateDB("Rodazizizaroveverid2010.avo", true, true, true, true));
    const QString path = QDir(work).filePath("Rodazizizaroveverid2010.avo");
    EXPECT_TRUE(fake.dialogs->log.isEmpty());
    EXPECT_TRUE(app->InsertDBRec("O", "K", "", 1, 1, 4, 1, "Satz", ""));
    EXPECT_TRUE(app->InsertStdDBRec("Kat", 1, 1, 0, "Standard"));
    EXPECT_TRUE(app->InsertKopfnotenDBRec("Kopf", "Unter", 1, 0, "Kriterium", "", "1"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Encrypted: the first bytes are not the plain SQLite header.
        EXPECT_FALSE(file.read(16).startsWith("SQLite format 3"));
    }
    // The created connection keeps the initial grade settings.
    EXPECT_TRUE(app->sentenceDatabase()->pHasNoteOrderASC);
    EXPECT_EQ(app->GetSentences2Category("O", "K", "Alle", "1", 2, false, false), QStringLiteral("Satz"));

    // Only the conduct-grade table: the others keep their rows.
    ASSERT_TRUE(app->CreateDB("Rodazizizaroveverid2010.avo", false, false, false, true));
    EXPECT_EQ(app->GetSentences2Category("O", "K", "Alle", "1", 2, false, false), QStringLiteral("Satz"));
    EXPECT_EQ(app->GetSentences2CategoryStd("Kat"), QStringLiteral("Standard"));
    EXPECT_EQ(app->GetKopfnotenMainCats(), QString());

    // Saetze asked for again: the engine's message, and still True.
    ASSERT_TRUE(app->CreateDB("Rodazizizaroveverid2010.avo", false, true, false, false));
    ASSERT_EQ(fake.dialogs->log.size(), 1);
    EXPECT_TRUE(fake.dialogs->log.first().contains("already exists"));

    // All flags on the existing file: replaced by an empty one.
    ASSERT_TRUE(app->CreateDB(path, true, true, true, true));
    EXPECT_EQ(app->GetSentences2Category("O", "K", "Alle", "1", 2, false, false), QString());
    EXPECT_EQ(app->GetStdCategories(), 0);
    EXPECT_EQ(app->stdQMCategories(), QString());

    // No file to connect to: False, no message, the connection stays.
    fake.dialogs->log.clear();
    // The connection pointer is kept to show that the failed call leaves the same object in place.
    SentenceDatabase* before = app->sentenceDatabase();
    EXPECT_FALSE(app->CreateDB("fehlt.avo", false, true, true, true));
    EXPECT_EQ(app->sentenceDatabase(), before);
    EXPECT_TRUE(fake.dialogs->log.isEmpty());
    EXPECT_FALSE(QFile::exists(QDir(work).filePath("fehlt.avo")));
}

TEST_F(AppDb, RefusedInsertsAreReported)
{
    // The first flag alone creates the file without any table, so every insert below is refused.
    ASSERT_TRUE(app->CreateDB("leer.avo", true, false, false, false));
    EXPECT_FALSE(app->InsertDBRec("O", "K", "S", 1, 2, 4, 7, "Satz", ""));
    EXPECT_FALSE(app->InsertStdDBRec("Kat", 1, 2, 0, "Standard"));
    EXPECT_FALSE(app->InsertKopfnotenDBRec("Kopf", "Unter", 3, 0, "Kriterium", "", "1"));
    ASSERT_EQ(fake.dialogs->log.size(), 3);
    // Each report ends with the record's key fields: ": 20007" equals first class 2 × 10000 +
    // number 7, "Kat-120" is Kat then 1, 2 and 0, and "Kopf-30Kriterium" is Kopf, 3, 0 and the
    // text.
    EXPECT_TRUE(fake.dialogs->log[0].startsWith("plain no such table: Saetze"));
    EXPECT_TRUE(fake.dialogs->log[0].endsWith(": 20007"));
    EXPECT_TRUE(fake.dialogs->log[1].endsWith(": Kat-120"));
    EXPECT_TRUE(fake.dialogs->log[2].endsWith(": Kopf-30Kriterium"));
}

// A plain database in write-ahead-log mode needs to write beside itself even
// to be read: on a locked stick it does not open, and the teacher is told
// that the medium is read-only, not that the file is damaged. The same file
// where it may write opens.
TEST_F(AppDb, AWalDatabaseOnAReadOnlyMediumIsToldAsReadOnly)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small file system needs root";
    QTemporaryDir stick;
    const auto run = [](const QString& program, const QStringList& args) {
        QProcess p;
        p.start(program, args);
        return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    };
    // A 1 MiB tmpfs on a temporary folder serves as the stick; the scope guard below unmounts it
    // on every exit path.
    if (!run("mount", {"-t", "tmpfs", "-o", "size=1024k,mode=0755", "quillmark-stick", stick.path()}))
        GTEST_SKIP() << "cannot mount a tmpfs";
    const auto unmount = qScopeGuard([&] { run("umount", {stick.path()}); });

    const QString path = stick.path() + "/wal.rbd";
    {
        SentenceDbFixture fx(path, SentenceDbFixture::Plain);
        fx.saetze("O", "K", "S", 1, 1, 4, 1, {"Satz."});
    }
    {
        SqlDatabase db;
        db.setDatabaseFile(path);
        ASSERT_TRUE(db.connect());
        // The journal mode is stored in the file itself, so it is still WAL at the next opening;
        // the result "wal" confirms the switch.
        const auto mode = db.select("PRAGMA journal_mode=WAL");
        ASSERT_TRUE(mode && mode->rowCount() == 1);
        ASSERT_EQ(mode->valueAt(0, 0), "wal");
        db.close();
    }
    // After the close no -wal or -shm file remains, so the read-only case sees only the database
    // file.
    ASSERT_FALSE(QFile::exists(path + "-wal"));
    ASSERT_FALSE(QFile::exists(path + "-shm"));

    struct Case {
        const char* medium;
        bool readOnly;
        QString told;  // empty: it opens
    };
    const Case cases[] = {
        {"read-only", true,
         "„wal.rbd“ ist eine SQLite-Datenbank im WAL-Modus und liegt auf einem schreibgeschützten Datenträger. Eine "
         "solche Datenbank lässt sich nur öffnen, wo neben ihr geschrieben werden darf. Bitte kopieren Sie die Datei "
         "in einen Ordner, in dem Sie schreiben dürfen, und wählen Sie die Kopie."},
        {"writable again", false, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.medium);
        // The same mount is switched between read-only and writable, so both cases check the same
        // file.
        ASSERT_TRUE(run("mount", {"-o", c.readOnly ? "remount,ro" : "remount,rw", stick.path()}));
        // The check returns the text that is told to the user; an empty string means the file
        // opens.
        EXPECT_EQ(SentenceDBOpener::check(path), c.told);
        if (c.readOnly) {
            QString told;
            fake.dialogs->execAnswers.push_back([&](QDialog& d) {
                told = d.findChild<QLabel*>("SubText")->text();
                return 1;
            });
            app->prefs()->SetSentencesDBName(path);
            EXPECT_FALSE(app->OpenSentenceDBwithName(path));
            EXPECT_EQ(told, c.told + " Bitte wählen Sie eine andere Datenbank mit den Formulierungshilfen.");
        } else {
            ASSERT_TRUE(app->OpenSentenceDBwithName(path));
            EXPECT_EQ(app->GetSentences2Category("O", "K", "S", "1", 2, false, false), QStringLiteral("Satz."));
            app->sentenceDatabase()->close();
        }
    }
}
