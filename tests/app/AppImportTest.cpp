// App::ImportSentencesFromTabDelimFile with scripted dialogs: the two roads,
// cancelled and failed runs that leave the existing database untouched.

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QCloseEvent>
#include <gtest/gtest.h>

#include "App.h"
#include "DemoSource.h"
#include "FakeServices.h"
#include "SentenceDbFixture.h"
#include "TempDir.h"
#include "TextFunctions.h"

namespace {

// The database file name the import creates in the working folder; target() joins it to the
// fixture's work folder, and every test checks it is the only file left there.
const QString kDbName = QStringLiteral("Rodazizizaroveverid2010.avo");
// Entries in the fake log begin with the kind of call, "exec", "open" or "plain", followed by the
// dialog's kind, its title or the full message text.
const QString kQuestion = QStringLiteral("exec MessageDialog");
const QString kOpen = QStringLiteral("open Texttabelle öffnen...");
// The three prompts, matched against openRequests, show which table each open dialog asked for and
// in what order: sentences, then standard sentences, then conduct-grade sentences.
const QString kSentencesPrompt = QStringLiteral("Bitte wählen Sie das Textdokument mit den Formulierungshilfen aus:");
const QString kStandardPrompt = QStringLiteral("Bitte wählen Sie das Textdokument mit den Standardformulierungen aus:");
const QString kKopfnotenPrompt =
    QStringLiteral("Bitte wählen Sie das Textdokument mit den Kopfnotenformulierungen aus:");
const QString kTextFilter = QStringLiteral("Textdatei (*.txt)");
// Logged after a finished import, just before the quit request; on cancelled or failed runs it
// never appears.
const QString kGoodbye = QStringLiteral("plain Das Programm wird nun beendet und kann neu gestartet werden!");

// The fake dialogs, with the prompt and filter of every open-file dialog.
class ImportDialogs final : public platform::Dialogs {
public:
    // Does the scripted work: tests load its execAnswers and openAnswers lists and compare its
    // log.
    fakes::Dialogs fake;
    // Only openFile adds to this list, so its length is the number of open dialogs that were
    // shown.
    QStringList openRequests;  // "<prompt> | <filter>"

    int exec(QDialog& dialog) override { return fake.exec(dialog); }
    QString openFile(QWidget* parent, const QString& title, const QString& prompt, const QString& filter,
                     const QString& folder) override
    {
        // Recorded before forwarding, so a request is kept even when the fake answers with an
        // empty path, as a cancelled dialog does.
        openRequests << prompt + QStringLiteral(" | ") + filter;
        return fake.openFile(parent, title, prompt, filter, folder);
    }
    QString saveFile(QWidget* parent, const QString& title, const QString& filter, const QString& name) override
    {
        return fake.saveFile(parent, title, filter, name);
    }
    void plainMessage(const QString& text) override { fake.plainMessage(text); }
};

// An answer for the first question: clicks the button with that caption.
fakes::Dialogs::ExecAnswer click(const QString& caption)
{
    // The caption is captured by value so the answer outlives the caller's string; the dialog's
    // result after the click is whatever the clicked button left on it.
    return [caption](QDialog& dialog) {
        for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
            if (button->text() == caption) {
                button->click();
                return dialog.result();
            }
        }
        // A missing caption fails the test but still returns Rejected, so the run under test goes
        // on as if the dialog had been cancelled.
        ADD_FAILURE() << "no button " << caption.toStdString();
        return int(QDialog::Rejected);
    };
}

// Returns an empty array for a file that cannot be opened; tests compare these bytes before and
// after a run to prove a file was not rewritten.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every row of a table as one text per row, in table order.
QStringList rowsOf(const QString& path, const QString& sql)
{
    // Opens its own SentenceDatabase connection, apart from the App's, so the rows read are those
    // stored in the file.
    SentenceDatabase db;
    db.setDatabaseFile(path);
    // Failures come back as a single marker row, not as an empty list, so a missing table never
    // equals an expected empty result.
    if (!db.connect())
        return {QStringLiteral("<cannot connect>")};
    const auto rows = db.select(sql);
    if (!rows)
        return {QStringLiteral("<no table>")};
    QStringList result;
    for (int r = 0; r < rows->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < rows->columnCount(); ++c)
            cells << rows->valueAt(r, c);
        // Cells are joined with "|" and carriage returns become "/", so a multi-line field reads
        // as one line, e.g. "Gut.\rSehr gut." becomes "Gut./Sehr gut.".
        result << cells.join(QLatin1Char('|')).replace(QChar(13), QLatin1Char('/'));
    }
    return result;
}

// The sentence columns are cast to text so they compare as strings; ORDER BY rowid keeps insertion
// order.
const QString kSaetzeRows = QStringLiteral(
    "SELECT Nr, Startklasse, Endklasse, Note, Oberkategorie, Kategorie, Subkategorie, id, "
    "CAST(Sentences AS TEXT), CAST(DuSentences AS TEXT) FROM Saetze ORDER BY rowid");
const QString kStandardRows =
    QStringLiteral("SELECT Kategorie, Katnr, Satznr, Appendixnr, Sentence FROM Standardsaetze ORDER BY rowid");
const QString kKopfnotenRows = QStringLiteral(
    "SELECT Kategorie, Unterkategorie, Satzgruppennr, Satznr, Satz, DuSatz, Gewicht, Aenderbar "
    "FROM Kopfnotensaetze ORDER BY rowid");

// Each test gets a fresh temp folder with work and prefs subfolders, and an App built from the
// fake bundle with ImportDialogs in place of the default dialogs.
class AppImport : public ::testing::Test {
protected:
    TempDir tmp;
    fakes::Bundle bundle;
    // Points at the dialogs object handed over in SetUp; the fixture does not own it.
    ImportDialogs* dialogs = nullptr;
    std::unique_ptr<App> app;
    QString work;
    QList<int> quits;  // exit codes of the quits asked for

    void SetUp() override
    {
        work = tmp.file("work");
        QDir().mkpath(work);
        bundle.paths->working = work;
        bundle.paths->prefs = tmp.file("prefs");
        QDir().mkpath(bundle.paths->prefs);
        // dialogs is assigned inside the reset call, so the fixture keeps a typed pointer to the
        // object whose ownership goes to the bundle.
        bundle.services.dialogs.reset(dialogs = new ImportDialogs);
        app = std::make_unique<App>(bundle.take());
        app->setPrefs(std::make_unique<PreferencesClass>());
        // Quit requests are recorded instead of ending the test process, so tests can assert the
        // exit code, or that no quit happened.
        app->setQuitHandler([this](int code) { quits << code; });
    }

    QStringList& log() { return dialogs->fake.log; }
    QString target() const { return QDir(work).filePath(kDbName); }

    // The database the program runs on before the import.
    void buildExisting(const QString& path)
    {
        // One two-line sentence record, one standard sentence and one criterion; the criterion
        // gives GetKopfnotenMainCats the non-empty result that databaseWorks needs.
        SentenceDbFixture fx(path);
        fx.saetze("Arbeitsverhalten", "Fleiß", "Alle", 1, 1, 4, 1, {"_ arbeitet fleißig.", "Immer."})
            .standard("Versetzung", 1, 1, 0, "_ wird versetzt")
            .criterion("Arbeitsverhalten", "Sorgfalt", 1, "Arbeitet sauber", "1");
        fx.close();
    }

    // A table file in Mac Roman; its lines given with "|" for each tab.
    QString writeTable(const QString& name, const QStringList& lines)
    {
        // Bars become tabs and each line ends with "\n" only here, so the table literals below can
        // be written with "|".
        const QString path = tmp.file(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        QString text = lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
        file.write(text::toMacRoman(text.replace(QLatin1Char('|'), QLatin1Char('\t'))));
        return path;
    }

    QString sentenceTable()
    {
        // Fields: main category, grade, number, a per-line tag, category, sub-category (empty
        // reads as Alle), sentence, Du sentence, first and last class. The first two lines share
        // every key field and merge into one record, so 3 lines give the "2 Datensätze" of the
        // log. The expected ids 10005 and 30006 equal first class × 10000 + number.
        return writeTable("saetze.txt", {"Arbeitsverhalten|1|5|x|Mitarbeit||Gut.|Du gut.|1|4",
                                         "Arbeitsverhalten|1|5|x|Mitarbeit||Sehr gut.|Du sehr gut.|1|4",
                                         "Sozialverhalten|2|6|x|Hilfe|Pause|Hilft.||3|10"});
    }
    QString standardTable()
    {
        // Two rows that differ only in the appendix number, 0 and 1; both are kept as separate
        // rows.
        return writeTable("standard.txt", {"Versetzung|1|1|0|_ wird versetzt", "Versetzung|1|1|1|wir gratulieren."});
    }
    QString kopfnotenTable()
    {
        // Two sentences of criterion group 7; the last field is the editable flag. The table has
        // no weight, and both rows come out with Gewicht 1.0.
        return writeTable("kopfnoten.txt", {"Sozialverhalten|Hilfe|7|0|Hilft anderen|Hilfst anderen|1",
                                            "Sozialverhalten|Hilfe|7|1|_ hilft gern.|Du hilfst gern.|0"});
    }

    // Needs an open connection that still answers a query with at least one conduct-grade main
    // category, which the databases from buildExisting have.
    bool databaseWorks()
    {
        return app->sentenceDatabase() && app->sentenceDatabase()->isOpen() && !app->GetKopfnotenMainCats().isEmpty();
    }
};

}  // namespace

TEST_F(AppImport, NewDatabaseFromThreeTables)
{
    // The program runs on another file; the import makes its file in the
    // working directory and replaces the one there.
    const QString running = tmp.file("elsewhere.rbd");
    // Both files get the same content; the running file's bytes are kept so the test can prove the
    // import leaves that file alone.
    buildExisting(running);
    buildExisting(target());
    const QByteArray runningBefore = fileBytes(running);
    ASSERT_TRUE(app->OpenSentenceDBwithName(running));

    QStringList question;
    // The only exec answer records the question, then each button with its Return and Escape
    // roles, and then presses "Löschen und neue".
    dialogs->fake.execAnswers = {[&](QDialog& dialog) {
        auto& box = dynamic_cast<QMessageBox&>(dialog);
        question << box.text() << box.informativeText();
        for (QAbstractButton* button : box.buttons())
            question << button->text() + (button == box.defaultButton() ? " (Return)" : "") +
                            (button == box.escapeButton() ? " (Escape)" : "");
        return click("Löschen und neue")(dialog);
    }};
    dialogs->fake.openAnswers = {sentenceTable(), standardTable(), kopfnotenTable()};
    // The method returns false even when the import succeeds; success shows in the log, the quit
    // list and the stored rows.
    EXPECT_FALSE(app->ImportSentencesFromTabDelimFile());
    EXPECT_EQ(question.mid(0, 2),
              QStringList({"Alte Datenbank löschen?",
                           "Soll die bestehende Datenbank gelöscht und eine neue Fassung erzeugt werden? Oder soll die "
                           "alte Datenbank weiterverwendet und um die Kopfnotensätze ergänzt werden?"}));
    // The buttons are sorted, so only their captions and Return/Escape marks are checked, not
    // their order.
    QStringList buttons = question.mid(2);
    buttons.sort();
    EXPECT_EQ(buttons, QStringList({"Abbrechen (Escape)", "Alte ergänzen", "Löschen und neue (Return)"}));
    EXPECT_EQ(quits, QList<int>({0}));

    // No summary follows the third open dialog, only the goodbye; the conduct-grade result is
    // checked through its rows below.
    EXPECT_EQ(log(), QStringList({kQuestion, kOpen,
                                  "plain IMPORT Formulierungshilfen KOMPLETT!\n\n3 Zeilen importiert.\n"
                                  "2 Datensätze erzeugt",
                                  kOpen, "plain IMPORT Standardformulierungen KOMPLETT!\n\n2 Zeilen importiert.", kOpen,
                                  kGoodbye}));
    EXPECT_EQ(dialogs->openRequests,
              QStringList({kSentencesPrompt + " | " + kTextFilter, kStandardPrompt + " | " + kTextFilter,
                           kKopfnotenPrompt + " | " + kTextFilter}));
    EXPECT_EQ(rowsOf(target(), kSaetzeRows),
              QStringList({"5|1|4|1|Arbeitsverhalten|Mitarbeit|Alle|10005|Gut./Sehr gut.|Du gut./Du sehr gut.",
                           "6|3|10|2|Sozialverhalten|Hilfe|Pause|30006|Hilft.|"}));
    EXPECT_EQ(rowsOf(target(), kStandardRows),
              QStringList({"Versetzung|1|1|0|_ wird versetzt", "Versetzung|1|1|1|wir gratulieren."}));
    EXPECT_EQ(rowsOf(target(), kKopfnotenRows),
              QStringList({"Sozialverhalten|Hilfe|7|0|Hilft anderen|Hilfst anderen|1.0|1",
                           "Sozialverhalten|Hilfe|7|1|_ hilft gern.|Du hilfst gern.|1.0|0"}));
    // The connection is closed, nothing is left beside the file, and the
    // file the program ran on is untouched.
    EXPECT_FALSE(app->sentenceDatabase()->isOpen());
    EXPECT_EQ(QDir(work).entryList(QDir::Files), QStringList({kDbName}));
    EXPECT_EQ(fileBytes(running), runningBefore);
}

TEST_F(AppImport, KeepingTheOldDatabaseReplacesOnlyItsConductGrades)
{
    buildExisting(target());
    ASSERT_TRUE(app->OpenSentenceDBwithName(target()));
    const QStringList saetzeBefore = rowsOf(target(), kSaetzeRows);
    const QStringList standardBefore = rowsOf(target(), kStandardRows);
    // A single record keeps the later equality checks from passing on two empty lists.
    ASSERT_EQ(saetzeBefore.size(), 1);

    // Keeping the old database asks only for the conduct-grade table: one open dialog, no import
    // summary, then the goodbye.
    dialogs->fake.execAnswers = {click("Alte ergänzen")};
    dialogs->fake.openAnswers = {kopfnotenTable()};
    EXPECT_FALSE(app->ImportSentencesFromTabDelimFile());

    EXPECT_EQ(log(), QStringList({kQuestion, kOpen, kGoodbye}));
    EXPECT_EQ(quits, QList<int>({0}));
    EXPECT_EQ(dialogs->openRequests, QStringList({kKopfnotenPrompt + " | " + kTextFilter}));
    // The sentence and standard tables match their earlier rows, while the old criterion Sorgfalt
    // is gone and only the imported group 7 remains.
    EXPECT_EQ(rowsOf(target(), kSaetzeRows), saetzeBefore);
    EXPECT_EQ(rowsOf(target(), kStandardRows), standardBefore);
    EXPECT_EQ(rowsOf(target(), kKopfnotenRows),
              QStringList({"Sozialverhalten|Hilfe|7|0|Hilft anderen|Hilfst anderen|1.0|1",
                           "Sozialverhalten|Hilfe|7|1|_ hilft gern.|Du hilfst gern.|1.0|0"}));
    EXPECT_EQ(QDir(work).entryList(QDir::Files), QStringList({kDbName}));
}

TEST_F(AppImport, CancelledOrFailedRunsLeaveTheOldDatabaseUntouched)
{
    struct Case {
        const char* name;
        const char* button;
        std::vector<const char*> openAnswers;  // "<unreadable>" for a file that cannot be read
        QStringList expectedLog;
    };
    const QString abandoned =
        "plain Import abgebrochen: Es wurde keine Texttabelle gewählt. Die bestehende Datenbank bleibt unverändert.";
    const std::vector<Case> cases = {
        {"Abbrechen at the first question", "Abbrechen", {}, {kQuestion}},
        {"new database, every table dialog cancelled",
         "Löschen und neue",
         {"", ""},
         {kQuestion, kOpen, kOpen, abandoned}},
        {"keep the old one, conduct-grade dialog cancelled", "Alte ergänzen", {""}, {kQuestion, kOpen, abandoned}},
        {"the only table chosen cannot be read",
         "Alte ergänzen",
         {"<unreadable>"},
         {kQuestion, kOpen,
          "plain Die Datei „" + QDir::toNativeSeparators(tmp.file("fehlt.txt")) + "“ kann nicht gelesen werden.",
          abandoned}},
    };
    buildExisting(target());
    const QByteArray before = fileBytes(target());
    // Each case reopens the same file, clears the log and reloads both answer lists, so nothing
    // from one case feeds the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(app->OpenSentenceDBwithName(target()));
        log().clear();
        dialogs->fake.execAnswers = {click(QString::fromUtf8(c.button))};
        dialogs->fake.openAnswers.clear();
        // The marker turns into a path in the temp folder that is never created, which gives a
        // chosen file that cannot be read.
        for (const char* answer : c.openAnswers)
            dialogs->fake.openAnswers.push_back(
                QString::fromUtf8(answer) == "<unreadable>" ? tmp.file("fehlt.txt") : QString::fromUtf8(answer));
        // The menu command's handler runs the import and passes the command on.
        EXPECT_FALSE(app->_FileImportTabText_Action());
        EXPECT_EQ(log(), c.expectedLog);
        // None of these runs asks to quit; only a completed import does.
        EXPECT_TRUE(quits.isEmpty());
        // The byte comparison against the file taken before the first case shows that no run
        // rewrote it.
        EXPECT_EQ(fileBytes(target()), before);
        EXPECT_EQ(QDir(work).entryList(QDir::Files), QStringList({kDbName}));
        // The program goes on with its database.
        EXPECT_TRUE(databaseWorks());
        EXPECT_EQ(app->sentenceDatabase()->databaseFile(), target());
    }
}

TEST_F(AppImport, KeepingADatabaseThatIsNotThereCreatesNothing)
{
    const QString running = tmp.file("elsewhere.rbd");
    buildExisting(running);
    ASSERT_TRUE(app->OpenSentenceDBwithName(running));
    dialogs->fake.execAnswers = {click("Alte ergänzen")};
    // Keeping a database that the working folder does not hold stops right after the question,
    // with one plain message and no table dialog.
    EXPECT_FALSE(app->ImportSentencesFromTabDelimFile());
    EXPECT_EQ(log(), QStringList({kQuestion, "plain Database not created"}));
    EXPECT_TRUE(quits.isEmpty());
    // Nothing was created in the working folder.
    EXPECT_TRUE(QDir(work).entryList(QDir::Files).isEmpty());
    // The program keeps running on the database it had.
    EXPECT_TRUE(databaseWorks());
    EXPECT_EQ(app->sentenceDatabase()->databaseFile(), running);
}

TEST_F(AppImport, ANewFileThatCannotBePutInPlaceChangesNothing)
{
    const QString running = tmp.file("elsewhere.rbd");
    buildExisting(running);
    ASSERT_TRUE(app->OpenSentenceDBwithName(running));
    // Something that is no file stands where the database would go.
    ASSERT_TRUE(QDir().mkpath(QDir(target()).filePath("belegt")));

    dialogs->fake.execAnswers = {click("Löschen und neue")};
    // Only the sentence table is chosen; the two empty answers cancel the other dialogs. The run
    // still builds the new database and fails only when it tries to put it at a path that a
    // directory now occupies.
    dialogs->fake.openAnswers = {sentenceTable(), "", ""};
    EXPECT_FALSE(app->ImportSentencesFromTabDelimFile());
    // A cancelled standard-sentence dialog reports 0 rows.
    EXPECT_EQ(log(), QStringList({kQuestion, kOpen,
                                  "plain IMPORT Formulierungshilfen KOMPLETT!\n\n3 Zeilen importiert.\n"
                                  "2 Datensätze erzeugt",
                                  kOpen, "plain IMPORT Standardformulierungen KOMPLETT!\n\n0 Zeilen importiert.", kOpen,
                                  "plain Die neue Datenbank „" + QDir::toNativeSeparators(target()) +
                                      "“ konnte nicht gespeichert werden. Die bestehende Datenbank bleibt "
                                      "unverändert."}));
    EXPECT_TRUE(quits.isEmpty());
    // The blocking directory is still there, and no file was left in the working folder.
    EXPECT_TRUE(QFileInfo(QDir(target()).filePath("belegt")).isDir());
    EXPECT_TRUE(QDir(work).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(databaseWorks());
    EXPECT_EQ(app->sentenceDatabase()->databaseFile(), running);
}

namespace {

// A document window whose close the user cancels.
class RefusingWindow : public QWidget {
protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

}  // namespace

TEST_F(AppImport, ARefusedQuitGoesOnWithTheNewDatabase)
{
    buildExisting(target());
    ASSERT_TRUE(app->OpenSentenceDBwithName(target()));
    // With this window shown, the quit that follows the import does not go through: the quit
    // handler is never called and isQuitting stays false.
    RefusingWindow pupil;
    pupil.show();

    dialogs->fake.execAnswers = {click("Alte ergänzen")};
    dialogs->fake.openAnswers = {kopfnotenTable()};
    EXPECT_FALSE(app->ImportSentencesFromTabDelimFile());
    EXPECT_EQ(log(), QStringList({kQuestion, kOpen, kGoodbye}));
    EXPECT_TRUE(quits.isEmpty());
    EXPECT_FALSE(app->isQuitting());
    // The program runs on, on the file it had open, which now holds the import.
    ASSERT_TRUE(app->sentenceDatabase() && app->sentenceDatabase()->isOpen());
    EXPECT_EQ(app->sentenceDatabase()->databaseFile(), target());
    // Only the imported criterion category remains, so the running connection sees the new rows.
    EXPECT_EQ(app->GetKopfnotenMainCats(), QStringLiteral("Sozialverhalten"));
}

// ---------------------------------------------------------------------------
// The demo databases, imported from tables made of their sources

namespace {

// The three import tables of a demo source folder, in Mac Roman, the way an
// old export would have written them.
struct DemoTables {
    QString sentences, standard, kopfnoten;
};

QString tabbed(const QStringList& fields)
{
    return fields.join(QLatin1Char('\t'));
}

void writeMacRoman(const QString& path, const QStringList& lines)
{
    QFile file(path);
    // An ASSERT in a void helper only returns from the helper; the calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QString text = lines.join(QLatin1Char('\r')) + QLatin1Char('\r');  // the old Mac's line end
    const QByteArray bytes = text::toMacRoman(text);
    // Every character of the sources has its Mac Roman byte.
    ASSERT_EQ(text::fromMacRoman(bytes), text) << path.toStdString();
    file.write(bytes);
}

DemoTables writeDemoTables(const demo::Sources& src, const QString& folder)
{
    DemoTables tables{QDir(folder).filePath("saetze.txt"), QDir(folder).filePath("standardsaetze.txt"),
                      QDir(folder).filePath("kopfnoten.txt")};
    QStringList lines;
    for (const demo::SentenceRecord& r : src.records) {
        for (int i = 0; i < r.sentences.size(); ++i) {
            // The fourth field is written as "<nr>-<line>", e.g. "12-2" for the second sentence of
            // record 12; the hand-written tables above put "x" there.
            lines << tabbed({r.oberkategorie, QString::number(r.note), QString::number(r.nr),
                             QStringLiteral("%1-%2").arg(r.nr).arg(i + 1), r.kategorie,
                             // "Alle" is what an empty sub-category field stands for.
                             r.subkategorie == QLatin1String("Alle") ? QString() : r.subkategorie, r.sentences[i],
                             r.duSentences.isEmpty() ? QString() : r.duSentences[i], QString::number(r.startklasse),
                             QString::number(r.endklasse)});
        }
    }
    writeMacRoman(tables.sentences, lines);
    lines.clear();
    for (const demo::StandardRow& s : src.standardRows) {
        lines << tabbed({s.kategorie, QString::number(s.katnr), QString::number(s.satznr),
                         QString::number(s.appendixnr), s.sentence});
    }
    writeMacRoman(tables.standard, lines);
    lines.clear();
    for (const demo::Criterion& c : src.criteria) {
        // Each criterion gives six rows, sentence numbers 0 to 5, taken from its satz and duSatz
        // arrays, which must therefore hold at least six entries. Only row 0 carries the editable
        // flag, and only when aenderbar is set.
        for (int k = 0; k <= 5; ++k) {
            lines << tabbed({c.kategorie, c.unterkategorie, QString::number(c.satzgruppennr), QString::number(k),
                             c.satz[k], c.duSatz[k],
                             k == 0 && c.aenderbar ? QStringLiteral("1") : QStringLiteral("0")});
        }
    }
    writeMacRoman(tables.kopfnoten, lines);
    return tables;
}

// A record without Du forms: the built database stores the empty text, the
// import one empty Du line per sentence (both texts keep the same number of
// lines), which reads as the same nothing.
QStringList withoutEmptyDuLines(QStringList rows)
{
    for (QString& row : rows) {
        // bar is the last "|", just before the DuSentences column. If there is no bar, bar + 1 is
        // 0 and the whole row is checked.
        const qsizetype bar = row.lastIndexOf(QLatin1Char('|'));
        // A Du field made only of "/" (empty lines joined by rowsOf) is cut to empty, e.g.
        // "…|Hilft./Gern.|/" becomes "…|Hilft./Gern.|"; an empty field matches as well, because 0
        // slashes equals its length of 0.
        if (row.mid(bar + 1).count(QLatin1Char('/')) == row.size() - bar - 1)
            row.truncate(bar + 1);
    }
    return rows;
}

// Equal row lists; a difference is shown as its first differing row.
void expectSameRows(const QStringList& imported, const QStringList& built, const char* table)
{
    SCOPED_TRACE(table);
    EXPECT_EQ(imported.size(), built.size());
    // The comparison runs only up to the shorter list, so a difference in length is reported by
    // the size check alone.
    for (qsizetype i = 0; i < std::min(imported.size(), built.size()); ++i) {
        if (imported[i] != built[i]) {
            ADD_FAILURE() << "row " << i << "\n imported: " << imported[i].toStdString()
                          << "\n built:    " << built[i].toStdString();
            return;
        }
    }
}

// Leaves out Gewicht so the imported and built tables can be compared; the weights are checked
// separately after the comparison.
const QString kKopfnotenRowsButWeight = QStringLiteral(
    "SELECT Kategorie, Unterkategorie, Satzgruppennr, Satznr, Satz, DuSatz, Aenderbar FROM Kopfnotensaetze "
    "ORDER BY rowid");

}  // namespace

TEST_F(AppImport, DemoSourcesImportedGiveTheDemoDatabases)
{
    struct Demo {
        const char* sources;
        const char* database;
    };
    for (const Demo& d :
         {Demo{"de", "Rodazizizaroveverid2010.avo"}, Demo{"ch", "Rurizazaririvuzezoz2010-Schweiz.rbd"}}) {
        SCOPED_TRACE(d.sources);
        // Each import ends its program: the next one runs in a program of its own.
        app.reset();
        bundle = fakes::Bundle();
        SetUp();
        const demo::Sources src =
            demo::readFolder(QStringLiteral(QM_TEST_SOURCE_DIR "/data/") + QString::fromUtf8(d.sources));
        const QString folder = tmp.file(d.sources);
        QDir().mkpath(folder);
        const DemoTables tables = writeDemoTables(src, folder);
        const QString built = QStringLiteral(QM_TEST_BINARY_DIR "/demo/") + QString::fromUtf8(d.database);
        // The database built by the demo builder from the same sources must already exist; it is
        // the reference the imported rows are compared with.
        ASSERT_TRUE(QFile::exists(built));

        log().clear();
        dialogs->fake.execAnswers = {click("Löschen und neue")};
        dialogs->fake.openAnswers = {tables.sentences, tables.standard, tables.kopfnoten};
        quits.clear();
        EXPECT_FALSE(app->ImportSentencesFromTabDelimFile());
        EXPECT_EQ(quits, QList<int>({0}));

        // One table line per sentence, so the number of imported lines is the sum of all records'
        // sentence counts, while the record count gives the "Datensätze" figure.
        qint64 lines = 0;
        for (const demo::SentenceRecord& r : src.records)
            lines += r.sentences.size();
        EXPECT_EQ(log(), QStringList({kQuestion, kOpen,
                                      QStringLiteral("plain IMPORT Formulierungshilfen KOMPLETT!\n\n%1 Zeilen "
                                                     "importiert.\n%2 Datensätze erzeugt")
                                          .arg(lines)
                                          .arg(src.records.size()),
                                      kOpen,
                                      QStringLiteral("plain IMPORT Standardformulierungen KOMPLETT!\n\n%1 Zeilen "
                                                     "importiert.")
                                          .arg(src.standardRows.size()),
                                      kOpen, kGoodbye}));

        const QStringList saetze = rowsOf(target(), kSaetzeRows);
        EXPECT_EQ(saetze.size(), qsizetype(src.records.size()));
        // Only the imported rows are normalized, because only the import writes empty Du lines.
        expectSameRows(withoutEmptyDuLines(saetze), rowsOf(built, kSaetzeRows), "Saetze");
        expectSameRows(rowsOf(target(), kStandardRows), rowsOf(built, kStandardRows), "Standardsaetze");
        expectSameRows(rowsOf(target(), kKopfnotenRowsButWeight), rowsOf(built, kKopfnotenRowsButWeight),
                       "Kopfnotensaetze");
        // The import writes every weight as 1; the demo builder sets its own.
        EXPECT_EQ(rowsOf(target(), QStringLiteral("SELECT DISTINCT Gewicht FROM Kopfnotensaetze")),
                  QStringList({"1.0"}));
    }
}
