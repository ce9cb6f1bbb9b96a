// The application object's methods on the sentence database. Each is a thin
// layer over SentenceDatabase: it picks the connection, fills App's list
// properties and tells the user about failed updates.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>

#include "App.h"
#include "SessionEnd.h"
#include "AppWindows.h"
#include "FileFunctions.h"
#include "SqliteLibrary.h"

namespace {

// Shared opening of every failed sentence update. sentencesFailure adds either the not-unique
// remark or the database's reason.
const QString kSentencesUpdateFailed = QStringLiteral("Fehler beim Aktualisieren der Formulierungen:");

}  // namespace

SentenceDatabase& App::sentenceDb()
{
    // Made on first use as an unopened database. Callers always get an object, but it may hold no
    // connection, so sentenceDBOpen is the check for one.
    if (!pSentenceDB)
        pSentenceDB = std::make_unique<SentenceDatabase>();
    return *pSentenceDB;
}

QString App::sentenceDBKeyCacheFolder()
{
    return SentenceDBOpener::keyCacheFolder();
}

QString App::checkSentenceDatabaseFile(const QString& path)
{
    return SentenceDBOpener::check(path);
}

void App::reportDatabaseError(const QString& explanation)
{
    // Only an OK button is offered and the answer is ignored. With no parent window, the message
    // does not close along with any window.
    ShowMessageDialog(QStringLiteral("FEHLER"), explanation, QStringLiteral("OK"), QString(), QString(), nullptr);
}

// ---------------------------------------------------------------------------
// File and connection

QString App::findSentenceDBFile(const QString& name)
{
    // Search order: a bare name (no folder part) is looked for first in the data folder, then in
    // the place findSentenceDBFileIn checks, then in each demo folder in turn. A name with a
    // folder part is looked for only through findSentenceDBFileIn. Example: "demo.rbd" finds a
    // copy in the data folder before one in the working directory.
    const QString cleaned = QDir::fromNativeSeparators(name);
    const bool bare = !cleaned.isEmpty() && !cleaned.contains(QLatin1Char('/'));
    const auto inFolder = [&cleaned](const QString& folder) {
        const QFileInfo info(QDir(folder).filePath(cleaned));
        // An empty folder is refused, because QDir("") would resolve the name against the current
        // directory.
        return !folder.isEmpty() && info.exists() && !info.isDir() ? info.filePath() : QString();
    };
    if (bare) {
        const QString copy = inFolder(services().paths->dataFolder());
        if (!copy.isEmpty())
            return copy;
    }
    const QString found = findSentenceDBFileIn(name, services().paths->workingDirectory());
    // A name with a folder part ends here even when nothing was found; only bare names go on to
    // the demo folders.
    if (!found.isEmpty() || !bare)
        return found;
    for (const QString& folder : demoDatabaseFolders()) {
        const QString demo = inFolder(folder);
        if (!demo.isEmpty())
            return demo;
    }
    return {};
}

QString App::findSentenceDBFileIn(const QString& name, const QString& workingDirectory)
{
    // Something there that is no folder counts as found (a FIFO too: it is
    // told, never opened).
    const auto found = [](const QString& p) {
        const QFileInfo info(p);
        return info.exists() && !info.isDir();
    };
    const QString cleaned = QDir::fromNativeSeparators(name);
    if (cleaned.isEmpty())
        return {};
    // An absolute path that exists is returned as it is. One that does not exist still gets
    // nothing below, because QDir::filePath returns an absolute name unchanged.
    if (QDir::isAbsolutePath(cleaned) && found(cleaned))
        return cleaned;
    const QString inWorkingDir = QDir(workingDirectory).filePath(cleaned);
    return found(inWorkingDir) ? inWorkingDir : QString();
}

bool App::openSentenceDBAhead(const QString& name)
{
    const QString found = findSentenceDBFile(name);
    if (found.isEmpty())
        return false;
    // Opening starts on the working file, not on the found one, so the absolute path handed on
    // must match the one OpenSentenceDBwithName later passes to takeOpenedAhead.
    const QString working = workingDatabaseFile(QFileInfo(found).absoluteFilePath(), nullptr);
    if (working.isEmpty())
        return false;
    m_opener.startAhead(QFileInfo(working).absoluteFilePath());
    return true;
}

bool App::sentenceDBOpen() const
{
    return pSentenceDB && pSentenceDB->isOpen();
}

QString App::databaseFileInUse() const
{
    return sentenceDBOpen() ? pSentenceDB->databaseFile() : QString();
}

bool App::belongsToDatabaseInUse(const QString& database) const
{
    // A record with no database named counts as belonging to whichever database is in use.
    return database.isEmpty() || files::sameFile(database, databaseFileInUse());
}

// The loop runs until a database opens, or the teacher cancels the chooser, or the database
// library is missing. On every failure the database in use stays in use, because pSentenceDB is
// replaced only after the loop.
bool App::OpenSentenceDBwithName(const QString& name)
{
    QString path = findSentenceDBFile(name);
    bool chosen = false;
    std::unique_ptr<SentenceDatabase> db;
    for (;;) {
        if (path.isEmpty()) {
            path = ChooseDB();
            if (path.isEmpty()) {
                // Makes sure an unopened database object exists, so the getters still have
                // something to call.
                sentenceDb();
                return false;
            }
            chosen = true;
        }
        // The built or installed demo database itself is never worked in.
        QString noCopy;
        const QString working = workingDatabaseFile(QFileInfo(path).absoluteFilePath(), &noCopy);
        if (working.isEmpty()) {
            ShowOKDialog(QStringLiteral("Datenbank nicht geöffnet!"),
                         noCopy + QStringLiteral(" Bitte wählen Sie eine andere Datenbank mit den Formulierungshilfen."),
                         QString());
            path.clear();
            continue;
        }
        path = working;
        const QString absolute = QFileInfo(path).absoluteFilePath();
        // A database already opened ahead for this exact absolute path is taken over, and the file
        // is not opened a second time.
        db = m_opener.takeOpenedAhead(absolute);
        if (db)
            break;
        QString problem;
        db = SentenceDBOpener::open(absolute, &problem);
        if (db)
            break;
        // Without the database library another file would fail the same way.
        if (!sqliteLibrary().loaded()) {
            ShowOKDialog(QStringLiteral("Datenbank nicht geöffnet!"), problem, QString());
            sentenceDb();
            return false;
        }
        // A working copy that no longer opens shadows the demo database it
        // was made from: the teacher may put a fresh copy in its place.
        if (offerFreshCopy(absolute, problem))
            continue;
        // Like a missing file, but the teacher learns what is wrong with this
        // one; the file itself stays as it is.
        ShowOKDialog(QStringLiteral("Datenbank nicht geöffnet!"),
                     problem + QStringLiteral(" Bitte wählen Sie eine andere Datenbank mit den Formulierungshilfen."),
                     QString());
        path.clear();
    }
    // The old database is committed and closed only now that its replacement is open.
    if (sentenceDBOpen()) {
        pSentenceDB->commit();
        pSentenceDB->close();
    }
    pSentenceDB = std::move(db);

    // A chosen file is kept with its full path at once. So is a working copy
    // or the database the country chooser named, with the next save: the
    // program started from the desktop's menu runs in another folder.
    const QString fullPath = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    // A file chosen in the dialog is saved to the preferences at once. Other names are only set in
    // pPrefs and are written with the next save.
    if (chosen && pPrefs) {
        pPrefs->SetSentencesDBName(fullPath);
        SavePrefs(*pPrefs);
    } else if (pPrefs && (m_databaseNamedByChooser || isWorkingCopy(path))) {
        pPrefs->SetSentencesDBName(fullPath);
    }
    // The chooser's name counts just for this one opening.
    m_databaseNamedByChooser = false;
    pSentenceDB->setGradeOrderFromDatabase();
    // Sent after the grade order is read from the new database, so receivers see it in place.
    emit sentenceDatabaseReplaced();
    return true;
}

bool App::reopenSentenceDB(const QString& previousName)
{
    // Quitting may begin while open windows are settled. Then no database is opened and the caller
    // gets false.
    settleTextsBeforeDatabaseChange();
    if (hasQuit())
        return false;
    if (sentenceDBOpen())
        pSentenceDB->commit();
    const QString name = pPrefs ? pPrefs->GetSentencesDBName() : QString();
    if (OpenSentenceDBwithName(name))
        return true;
    // On failure the preferences name the earlier database again and are saved, so the next start
    // does not reach for the one that failed.
    if (pPrefs) {
        pPrefs->SetSentencesDBName(previousName);
        SavePrefs(*pPrefs);
    }
    return false;
}

void App::settleTextsBeforeDatabaseChange()
{
    // The conduct-grade windows, which hold refused criterion texts, are
    // closed (and asked) before another database comes; the same database
    // opened again keeps them, and their texts, for it.
    if (const auto& settle = appwindows::registry().mainWindowBeforeDatabaseChange)
        settle();
}

bool App::closePupilWindows(QString* why)
{
    return m_sessionEnd->closePupilWindows(why);
}

QString App::ChooseDB()
{
    // The dialog starts where the database in use (or the one the
    // preferences name) lies, else in the documents folder.
    QString folder;
    if (sentenceDBOpen()) {
        folder = QFileInfo(pSentenceDB->databaseFile()).absolutePath();
    } else if (pPrefs) {
        const QFileInfo named(QDir::fromNativeSeparators(pPrefs->GetSentencesDBName()));
        if (named.isAbsolute() && QFileInfo(named.absolutePath()).isDir())
            folder = named.absolutePath();
    }
    // Every demo database has its working copy in the data folder, so the
    // other country's is there to choose as well as the one chosen at the
    // first start; with none in use the dialog starts there.
    const QString copies = makeDemoCopies();
    if (folder.isEmpty())
        folder = copies.isEmpty() ? services().paths->documentsFolder() : copies;
    for (;;) {
        const QString path =
            services().dialogs->openFile(nullptr, QStringLiteral("Datenbank auswählen..."),
                                         QStringLiteral("Bitte Datenbank mit den Formulierungshilfen auswählen"),
                                         QStringLiteral("Formulierungshilfen-Datenbank (*.rbd *.avo)"), folder);
        // A path the preferences cannot keep is refused. With a database in use, an empty string
        // is returned and that database stays. With none, the dialog opens again.
        if (PreferencesClass::CanKeep(path))
            return path;
        // The preferences file could not name it again at the next start.
        QString text = QStringLiteral("Der Pfad „%1“ enthält einen Zeilenumbruch und lässt sich deshalb nicht in den "
                                      "Voreinstellungen speichern. Bitte benennen Sie die Datei oder ihren Ordner "
                                      "ohne Zeilenumbruch um.")
                           .arg(QDir::toNativeSeparators(path));
        if (sentenceDBOpen()) {
            ShowOKDialog(QStringLiteral("Datenbank nicht übernommen!"),
                         text + QStringLiteral(" Die bisherige Datenbank „%1“ bleibt in Gebrauch.")
                                    .arg(GetFilenameFromPath(pSentenceDB->databaseFile())),
                         QString());
            return QString();
        }
        ShowOKDialog(QStringLiteral("Datenbank nicht übernommen!"),
                     text + QStringLiteral(" Bitte wählen Sie eine andere Datenbank mit den Formulierungshilfen."),
                     QString());
    }
}

bool App::SentenceDBisEditable()
{
    return pSentenceDB && pSentenceDB->isEditable();
}

bool App::CreateDB(const QString& fileName, bool deleteOldFile, bool createSaetze, bool createStandardsaetze,
                   bool createKopfnotensaetze)
{
    // A bare name goes into the working directory, where opening looks for it.
    const QString path =
        QFileInfo(QDir(services().paths->workingDirectory()).filePath(QDir::fromNativeSeparators(fileName)))
            .absoluteFilePath();
    // Built apart from pSentenceDB, so a failed connection leaves the database in use as it was.
    auto db = std::make_unique<SentenceDatabase>();
    db->setDatabaseFile(path);

    bool connected = false;
    if (deleteOldFile) {
        const QFileInfo old(path);
        // Only a plain file is removed. A folder with that name is left alone, and creating the
        // file is then left to fail.
        if (old.exists() && !old.isDir())
            QFile::remove(path);
        // A journal left beside the old file would be rolled into the new one.
        const QFileInfo journal(path + QStringLiteral("-journal"));
        if (journal.exists() && !journal.isDir())
            QFile::remove(journal.filePath());
        // A fresh file is created when the old one is to go. Otherwise the existing file, if any,
        // is connected to as it is.
        connected = db->createDatabaseFile();
    } else {
        connected = db->connect();
    }
    if (!connected)
        return false;

    // Table errors are shown one by one, but the new database still replaces the one in use, and
    // true is returned.
    const QStringList errors = db->createTables(createSaetze, createStandardsaetze, createKopfnotensaetze);
    for (const QString& message : errors)
        MsgBox(message);

    pSentenceDB = std::move(db);
    return true;
}

// ---------------------------------------------------------------------------
// Categories and grades

int App::GetCategories(const QString& classLevel)
{
    pQMCategories.clear();
    pQMCategoriesSuperCat.clear();
    // Fills the two lists App keeps side by side from one query. Like the other list fillers here,
    // it always returns 0.
    const SentenceDatabase::CategoryLists lists = sentenceDb().getCategories(classLevel);
    pQMCategories = lists.categories;
    pQMCategoriesSuperCat = lists.superCategories;
    return 0;
}

int App::GetSuperCategories(const QString& classLevel)
{
    pQMSuperCategories.clear();
    pQMSuperCategories = sentenceDb().getSuperCategories(classLevel);
    return 0;
}

QString App::GetMainCats(const QString& classLevel, const QString& superCategory)
{
    return sentenceDb().getMainCats(classLevel, superCategory);
}

QString App::GetSubCats(const QString& classLevel, const QString& superCategory, const QString& category)
{
    return sentenceDb().getSubCats(classLevel, superCategory, category);
}

QString App::GetSubCatSections(const QString& classLevel, const QString& superCategory, const QString& category,
                               const QString& subCategory)
{
    return sentenceDb().getSubCatSections(classLevel, superCategory, category, subCategory);
}

// ---------------------------------------------------------------------------
// Standard sentences

int App::GetStdCategories()
{
    pStdQMCategories.clear();
    pStdQMCategories = sentenceDb().getStdCategories();
    return 0;
}

QString App::GetSentences2CategoryStd(const QString& category)
{
    return sentenceDb().getSentences2CategoryStd(category);
}

QString App::GetAppendices2StdSentences(const QString& category, qint64 sentenceNumber)
{
    return sentenceDb().getAppendices2StdSentences(category, sentenceNumber);
}

std::vector<SentenceDatabase::StdSentence> App::getStdSentences(const QString& category)
{
    return sentenceDb().getStdSentences(category);
}

QStringList App::getStdAppendices(const QString& category, qint64 satznr)
{
    return sentenceDb().getStdAppendices(category, satznr);
}

// ---------------------------------------------------------------------------
// Sentences

QString App::GetSentences2Category(const QString& superCategory, const QString& category,
                                   const QString& subCategory, const QString& grade, int classLevel, bool useDu,
                                   bool numbered)
{
    return sentenceDb().getSentences2Category(superCategory, category, subCategory, grade, classLevel, useDu,
                                              numbered);
}

QString App::GetSentences2Category(const QString& categoryLine, int classLevel, bool useDu, bool numbered)
{
    return sentenceDb().getSentences2Category(categoryLine, classLevel, useDu, numbered);
}

QString App::GetSentences2CatNumber(qint64 nr, const QString& classLevel, bool useDu)
{
    return sentenceDb().getSentences2CatNumber(nr, classLevel, useDu);
}

QString App::GetRandSentence2Category(const QString& superCategory, const QString& category,
                                      const QString& subCategory, const QString& grade, int classLevel, bool useDu)
{
    // The random choice draws on the random source supplied by the services.
    return sentenceDb().getRandSentence2Category(superCategory, category, subCategory, grade, classLevel, useDu,
                                                 *services().random);
}

namespace {

// "Fehler beim …:" followed by the reason in words (from the code in
// detail: a replaced file is no write-protected one) and the database's code.
QString failureText(const QString& action, const SentenceDatabase::WriteOutcome& outcome)
{
    // The extended code, when nonzero, picks the wording. The plain code is what gets printed.
    // Example: extended code 0 with plain code 5 gives the reason for 5 and "Fehlercode: 5".
    const int detailed = outcome.extendedErrorCode ? outcome.extendedErrorCode : outcome.errorCode;
    return action + QLatin1Char(' ') + SqlDatabase::errorReason(detailed) +
           QStringLiteral(" Fehlercode: ") + QString::number(outcome.errorCode);
}

QString sentencesFailure(const SentenceDatabase::WriteOutcome& outcome)
{
    if (outcome.status == SentenceDatabase::WriteOutcome::NotUnique)
        return kSentencesUpdateFailed + QStringLiteral(" keine eindeutige Satzgruppe gefunden.");
    return failureText(kSentencesUpdateFailed, outcome);
}

}  // namespace

SentenceDatabase::WriteOutcome App::putSentencesIfUnchanged(const SentenceDatabase::SentencesPlace& place,
                                                            const QString& readText, const QString& text,
                                                            const std::function<void()>& keep)
{
    // Only NotUnique and Failed are reported, after keep has run. Any other status, Changed among
    // them, goes back to the caller without a message.
    const SentenceDatabase::WriteOutcome outcome = sentenceDb().putSentencesIfUnchanged(place, readText, text);
    if (outcome.status == SentenceDatabase::WriteOutcome::NotUnique
        || outcome.status == SentenceDatabase::WriteOutcome::Failed) {
        if (keep)
            keep();
        reportDatabaseError(sentencesFailure(outcome));
    }
    return outcome;
}

bool App::PutSentences2Category(const QString& superCategory, const QString& category, const QString& subCategory,
                                const QString& grade, int classLevel, bool useDu, const QString& text)
{
    const SentenceDatabase::WriteOutcome outcome =
        sentenceDb().putSentences2Category(superCategory, category, subCategory, grade, classLevel, useDu, text);
    // Any outcome other than ok is reported here, so the caller only needs the boolean.
    if (!outcome.ok())
        reportDatabaseError(sentencesFailure(outcome));
    return outcome.ok();
}

bool App::PutSentences2Category(const QString& categoryLine, int classLevel, bool useDu, const QString& text)
{
    const SentenceDatabase::WriteOutcome outcome =
        sentenceDb().putSentences2Category(categoryLine, classLevel, useDu, text);
    if (!outcome.ok())
        reportDatabaseError(sentencesFailure(outcome));
    return outcome.ok();
}

// ---------------------------------------------------------------------------
// Conduct grades

QString App::GetKopfnotenMainCats()
{
    return sentenceDb().getKopfnotenMainCats();
}

QString App::GetKopfnotenSubCats(const QString& category)
{
    return sentenceDb().getKopfnotenSubCats(category);
}

QString App::getKopfnotenSentence(const QString& sentenceGroup, int rating, bool isBoy, bool useDu)
{
    Q_UNUSED(isBoy)  // the stored template serves both; forming it is the caller's
    return sentenceDb().getKopfnotenSentence(sentenceGroup, rating, useDu);
}

bool App::PutGewicht2SGN(const QString& category, const QString& subCategory, const QString& sentenceGroup,
                         double weight)
{
    // Without a value read before, the weight is written whatever the database holds now.
    return putGewicht(category, subCategory, sentenceGroup, weight, std::nullopt).ok();
}

SentenceDatabase::WriteOutcome App::putGewicht(const QString& category, const QString& subCategory,
                                               const QString& sentenceGroup, double weight,
                                               std::optional<double> readBefore)
{
    const SentenceDatabase::WriteOutcome outcome =
        readBefore ? sentenceDb().putGewichtIfUnchanged(category, subCategory, sentenceGroup, *readBefore, weight)
                   : sentenceDb().putGewicht2SGN(category, subCategory, sentenceGroup, weight);
    // Changed is left for the caller, which knows what to show about a value altered in the
    // meantime.
    if (outcome.ok() || outcome.status == SentenceDatabase::WriteOutcome::Changed)
        return outcome;
    const QString action = QStringLiteral("Fehler beim Aktualisieren der Kopfnoten-Gewichtung:");
    reportDatabaseError(outcome.status == SentenceDatabase::WriteOutcome::NotUnique
                            ? action + QStringLiteral(" kein eindeutiges Kriterium gefunden.")
                            : failureText(action, outcome));
    return outcome;
}

bool App::PutSatz2SGN(const QString& category, const QString& subCategory, const QString& sentenceGroup,
                      const QString& text)
{
    return putSatz(category, subCategory, sentenceGroup, text, std::nullopt).ok();
}

SentenceDatabase::WriteOutcome App::putSatz(const QString& category, const QString& subCategory,
                                            const QString& sentenceGroup, const QString& text,
                                            const std::optional<QString>& storedBefore,
                                            const std::function<void()>& keep)
{
    const SentenceDatabase::WriteOutcome outcome =
        storedBefore ? sentenceDb().putSatzIfUnchanged(category, subCategory, sentenceGroup, *storedBefore, text)
                     : sentenceDb().putSatz2SGN(category, subCategory, sentenceGroup, text);
    if (outcome.ok() || outcome.status == SentenceDatabase::WriteOutcome::Changed)
        return outcome;
    // keep runs before the message is shown, so the caller's text is held while the dialog is
    // open.
    if (keep)
        keep();
    // Not unique: the criterion's row is gone (or doubled) since the list
    // was filled, a catalogue imported meanwhile, say.
    const QString action = QStringLiteral("Fehler beim Aktualisieren des Kriterientextes:");
    reportDatabaseError(outcome.status == SentenceDatabase::WriteOutcome::NotUnique
                            ? action + QStringLiteral(" kein eindeutiges Kriterium gefunden.")
                            : failureText(action, outcome));
    return outcome;
}

// ---------------------------------------------------------------------------
// Inserting rows

bool App::InsertDBRec(const QString& superCategory, const QString& category, const QString& subCategory,
                      qint64 grade, qint64 firstClass, qint64 lastClass, qint64 nr, const QString& sentences,
                      const QString& duSentences)
{
    SentenceDatabase& db = sentenceDb();
    QString report;
    const bool ok = db.insertDBRec(superCategory, category, subCategory, grade, firstClass, lastClass, nr,
                                   sentences, duSentences, &report);
    if (!ok)
        MsgBox(report);
    // The commit runs even after a failed insert, so rows inserted earlier are still stored.
    db.commit();
    return ok;
}

bool App::InsertStdDBRec(const QString& category, qint64 katnr, qint64 satznr, qint64 appendixnr,
                         const QString& sentence)
{
    SentenceDatabase& db = sentenceDb();
    QString report;
    const bool ok = db.insertStdDBRec(category, katnr, satznr, appendixnr, sentence, &report);
    if (!ok)
        MsgBox(report);
    db.commit();
    return ok;
}

bool App::InsertKopfnotenDBRec(const QString& category, const QString& subCategory, qint64 satzgruppennr,
                               qint64 satznr, const QString& satz, const QString& duSatz, const QString& aenderbar)
{
    SentenceDatabase& db = sentenceDb();
    QString report;
    const bool ok = db.insertKopfnotenDBRec(category, subCategory, satzgruppennr, satznr, satz, duSatz, aenderbar,
                                            &report);
    if (!ok)
        MsgBox(report);
    db.commit();
    return ok;
}
