// The application object's methods on the sentence database. Each is a thin
// layer over SentenceDatabase: it picks the connection, fills App's list
// properties and tells the user about failed updates.

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include "App.h"
#include "AppWindows.h"
#include "ShellGlue.h"

namespace {

const QString kSentencesUpdateFailed = QStringLiteral("Fehler beim Aktualisieren der Formulierungen:");

}  // namespace

SentenceDatabase& App::sentenceDb()
{
    if (!pSentenceDB)
        pSentenceDB = std::make_unique<SentenceDatabase>();
    return *pSentenceDB;
}

namespace {

// A sentence database is a file the program's key reads and that holds the
// sentence table. A plain SQLite file, an empty file (which SQLite takes for a
// new database), a file under another key or any other file is refused.
bool openSentenceDatabaseFile(SentenceDatabase& db, const QString& path)
{
    db.setDatabaseFile(path);
    if (!db.connect())
        return false;
    const std::optional<SqlResultSet> tables = db.select(
        QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
        {QStringLiteral("Saetze")});
    if (tables && tables->rowCount() == 1 && tables->valueAt(0, 0) != QLatin1String("0"))
        return true;
    db.close();
    return false;
}

}  // namespace

void App::reportDatabaseError(const QString& explanation)
{
    ShowMessageDialog(QStringLiteral("FEHLER"), explanation, QStringLiteral("OK"), QString(), QString(), nullptr);
}

// ---------------------------------------------------------------------------
// File and connection

QString App::findSentenceDBFile(const QString& name)
{
    const QString cleaned = QDir::fromNativeSeparators(name);
    if (cleaned.isEmpty())
        return {};
    if (QDir::isAbsolutePath(cleaned) && QFileInfo(cleaned).isFile())
        return cleaned;
    const QString inWorkingDir = QDir(services().paths->workingDirectory()).filePath(cleaned);
    return QFileInfo(inWorkingDir).isFile() ? inWorkingDir : QString();
}

bool App::openSentenceDBAhead(const QString& name)
{
    const QString found = findSentenceDBFile(name);
    if (found.isEmpty())
        return false;
    const QString path = QFileInfo(found).absoluteFilePath();
    m_sentenceDBAhead = std::async(std::launch::async, [path] {
        OpenedAhead opened{path, std::make_unique<SentenceDatabase>()};
        if (!openSentenceDatabaseFile(*opened.db, path))
            opened.db.reset();
        return opened;
    });
    return true;
}

std::unique_ptr<SentenceDatabase> App::takeSentenceDBOpenedAhead(const QString& path)
{
    if (!m_sentenceDBAhead.valid())
        return nullptr;
    OpenedAhead opened = m_sentenceDBAhead.get();
    if (opened.path != path)
        return nullptr;  // closed with it
    return std::move(opened.db);
}

bool App::OpenSentenceDBwithName(const QString& name)
{
    QString path = findSentenceDBFile(name);
    bool chosen = false;
    if (path.isEmpty()) {
        path = ChooseDB();
        if (path.isEmpty()) {
            sentenceDb();
            return false;
        }
        chosen = true;
    }

    std::unique_ptr<SentenceDatabase> db = takeSentenceDBOpenedAhead(QFileInfo(path).absoluteFilePath());
    if (!db) {
        db = std::make_unique<SentenceDatabase>();
        if (!openSentenceDatabaseFile(*db, QFileInfo(path).absoluteFilePath())) {
            sentenceDb();
            return false;
        }
    }
    if (pSentenceDB && pSentenceDB->isOpen())
        shellglue::commitAndCloseDatabase(*this);
    pSentenceDB = std::move(db);

    if (chosen && pPrefs) {
        pPrefs->SetSentencesDBName(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
        SavePrefs(*pPrefs);
    }
    pSentenceDB->setGradeOrderFromDatabase();
    return true;
}

bool App::ReopenSentenceDB(const QString& previousName)
{
    if (pSentenceDB && pSentenceDB->isOpen())
        pSentenceDB->commit();
    const QString name = pPrefs ? pPrefs->GetSentencesDBName() : QString();
    if (OpenSentenceDBwithName(name))
        return true;
    if (pPrefs) {
        pPrefs->SetSentencesDBName(previousName);
        SavePrefs(*pPrefs);
    }
    return false;
}

bool App::ClosePupilWindows()
{
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (dynamic_cast<appwindows::PupilWindow*>(w))
            windows << w;
    }
    for (const QPointer<QWidget>& w : windows) {
        if (w && !w->close())
            return false;
    }
    return true;
}

QString App::ChooseDB()
{
    return services().dialogs->openFile(nullptr, QStringLiteral("Datenbank auswählen..."),
                                        QStringLiteral("Bitte Datenbank mit den Formulierungshilfen auswählen"),
                                        QStringLiteral("QMMan/SentenceDB (*.rbd *.avo)"),
                                        services().paths->programFolder());
}

bool App::SentenceDBisEditable()
{
    return pSentenceDB && pSentenceDB->isEditable();
}

QString App::GetSectionFromCatNum1(const QString& classLevel)
{
    return sentenceDb().getSectionFromCatNum1(classLevel);
}

bool App::CreateDB(const QString& fileName, bool deleteOldFile, bool createSaetze, bool createStandardsaetze,
                   bool createKopfnotensaetze)
{
    // A bare name goes into the working directory, where opening looks for it.
    const QString path =
        QFileInfo(QDir(services().paths->workingDirectory()).filePath(QDir::fromNativeSeparators(fileName)))
            .absoluteFilePath();
    auto db = std::make_unique<SentenceDatabase>();
    db->setDatabaseFile(path);

    bool connected = false;
    if (deleteOldFile) {
        const QFileInfo old(path);
        if (old.exists() && !old.isDir())
            QFile::remove(path);
        // A journal left beside the old file would be rolled into the new one.
        const QFileInfo journal(path + QStringLiteral("-journal"));
        if (journal.exists() && !journal.isDir())
            QFile::remove(journal.filePath());
        connected = db->createDatabaseFile();
    } else {
        connected = db->connect();
    }
    if (!connected)
        return false;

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

std::vector<SentenceDatabase::StdSentence> App::GetStdSentences(const QString& category)
{
    return sentenceDb().getStdSentences(category);
}

QStringList App::GetStdAppendices(const QString& category, qint64 satznr)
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
    return sentenceDb().getRandSentence2Category(superCategory, category, subCategory, grade, classLevel, useDu,
                                                 *services().random);
}

namespace {

// "Fehler beim …:" followed by the reason in words and the database's code.
QString failureText(const QString& action, const SentenceDatabase::WriteOutcome& outcome)
{
    return action + QLatin1Char(' ') + SqlDatabase::errorReason(outcome.errorCode) +
           QStringLiteral(" Fehlercode: ") + QString::number(outcome.errorCode);
}

QString sentencesFailure(const SentenceDatabase::WriteOutcome& outcome)
{
    if (outcome.status == SentenceDatabase::WriteOutcome::NotUnique)
        return kSentencesUpdateFailed + QStringLiteral(" keine eindeutige Satzgruppe gefunden.");
    return failureText(kSentencesUpdateFailed, outcome);
}

}  // namespace

SentenceDatabase::WriteOutcome App::PutSentencesIfUnchanged(const SentenceDatabase::SentencesPlace& place,
                                                            const QString& readText, const QString& text)
{
    const SentenceDatabase::WriteOutcome outcome = sentenceDb().putSentencesIfUnchanged(place, readText, text);
    if (outcome.status == SentenceDatabase::WriteOutcome::NotUnique
        || outcome.status == SentenceDatabase::WriteOutcome::Failed)
        reportDatabaseError(sentencesFailure(outcome));
    return outcome;
}

bool App::PutSentences2Category(const QString& superCategory, const QString& category, const QString& subCategory,
                                const QString& grade, int classLevel, bool useDu, const QString& text)
{
    const SentenceDatabase::WriteOutcome outcome =
        sentenceDb().putSentences2Category(superCategory, category, subCategory, grade, classLevel, useDu, text);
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
    const SentenceDatabase::WriteOutcome outcome =
        sentenceDb().putGewicht2SGN(category, subCategory, sentenceGroup, weight);
    if (!outcome.ok())
        reportDatabaseError(failureText(QStringLiteral("Fehler beim Aktualisieren der Kopfnoten-Gewichtung:"), outcome));
    return outcome.ok();
}

bool App::PutSatz2SGN(const QString& category, const QString& subCategory, const QString& sentenceGroup,
                      const QString& text)
{
    const SentenceDatabase::WriteOutcome outcome = sentenceDb().putSatz2SGN(category, subCategory, sentenceGroup, text);
    if (!outcome.ok())
        reportDatabaseError(failureText(QStringLiteral("Fehler beim Aktualisieren der SGN-Formulierung:"), outcome));
    return outcome.ok();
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
