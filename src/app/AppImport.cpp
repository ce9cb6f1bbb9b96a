// The import of the three tab-delimited tables into a new sentence database,
// or of the conduct-grade table into the existing one.
//
// The database the import builds is made under a temporary name beside
// "Rodazizizaroveverid2010.avo" (for "Alte ergänzen" as a copy of that file)
// and renamed over it in one step only when the import has run to its end.
// A run that is cancelled or fails on the way leaves the existing file as it
// was, and the program goes on with the database it had open.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "App.h"
#include "FileTypes.h"
#include "TabDelimImport.h"

namespace {

const QString kImportDatabaseName = QStringLiteral("Rodazizizaroveverid2010.avo");
// Suffix of the database while it is being built.
const QString kBuildingSuffix = QStringLiteral(".import");

const QString kTitle = QStringLiteral("Texttabelle öffnen...");
const QString kSentencesPrompt = QStringLiteral("Bitte wählen Sie das Textdokument mit den Formulierungshilfen aus:");
const QString kStandardPrompt = QStringLiteral("Bitte wählen Sie das Textdokument mit den Standardformulierungen aus:");
const QString kKopfnotenPrompt =
    QStringLiteral("Bitte wählen Sie das Textdokument mit den Kopfnotenformulierungen aus:");

// Removes a file (never a folder) and the journal SQLite may have left beside it.
void removeDatabaseFile(const QString& path)
{
    for (const QString& file : {path, path + QStringLiteral("-journal")}) {
        const QFileInfo info(file);
        if (info.exists() && !info.isDir())
            QFile::remove(file);
    }
}

// Puts `from` in the place of `to` in one step: `to` is either the old file
// or the new one, never half of either.
bool replaceFile(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

}  // namespace

bool App::ImportSentencesFromTabDelimFile()
{
    // 1 "Löschen und neue", 0 "Alte ergänzen", -1 "Abbrechen".
    const int answer = ShowMessageDialog(
        QStringLiteral("Alte Datenbank löschen?"),
        QStringLiteral("Soll die bestehende Datenbank gelöscht und eine neue Fassung erzeugt werden? Oder soll die "
                       "alte Datenbank weiterverwendet und um die Kopfnotensätze ergänzt werden?"),
        QStringLiteral("Löschen und neue"), QStringLiteral("Alte ergänzen"), QStringLiteral("Abbrechen"));
    if (answer == -1)
        return false;
    const bool newDatabase = answer == 1;

    // The connection in use is committed and closed; it is opened again when
    // the run does not end with the new file in place.
    const QString previousFile = pSentenceDB && pSentenceDB->isOpen() ? pSentenceDB->databaseFile() : QString();
    if (pSentenceDB) {
        pSentenceDB->commit();
        pSentenceDB->close();
    }
    const auto goOnWithPreviousDatabase = [&] {
        if (pSentenceDB)
            pSentenceDB->close();
        if (!previousFile.isEmpty() && QFileInfo(previousFile).isFile())
            OpenSentenceDBwithName(previousFile);
        else
            pSentenceDB = std::make_unique<SentenceDatabase>();
    };

    // Where the database is made: the bare name in the working directory,
    // as App::CreateDB places it and opening finds it.
    const QString target =
        QFileInfo(QDir(services().paths->workingDirectory()).filePath(kImportDatabaseName)).absoluteFilePath();
    const QString building = target + kBuildingSuffix;
    removeDatabaseFile(building);
    const bool copied = newDatabase || (QFileInfo(target).isFile() && QFile::copy(target, building));
    if (!copied || !CreateDB(building, newDatabase, newDatabase, newDatabase, true)) {
        removeDatabaseFile(building);
        services().dialogs->plainMessage(QStringLiteral("Database not created"));
        goOnWithPreviousDatabase();
        return false;
    }

    TabDelimImport importer([this](const QString& message) { services().dialogs->plainMessage(message); });
    const QString filter = FileTypes::ApplicationText().dialogFilter();
    bool anyTableRead = false;
    // Asks for one table; the open file, or none when the dialog was
    // cancelled or the file cannot be read (which is said).
    const auto chooseTable = [&](const QString& prompt, QFile& file) {
        const QString path = services().dialogs->openFile(nullptr, kTitle, prompt, filter, QString());
        if (path.isEmpty())
            return false;
        file.setFileName(path);
        if (!file.open(QIODevice::ReadOnly)) {
            services().dialogs->plainMessage(
                QStringLiteral("Die Datei „%1“ kann nicht gelesen werden.").arg(QDir::toNativeSeparators(path)));
            return false;
        }
        anyTableRead = true;
        return true;
    };

    if (newDatabase) {
        QFile sentencesFile;
        if (chooseTable(kSentencesPrompt, sentencesFile)) {
            const TabDelimImport::SentenceCounts counts =
                importer.readSentences(sentencesFile, [this](const TabDelimImport::SentenceRecord& r) {
                    return InsertDBRec(r.superCategory, r.category, r.subCategory, r.grade, r.firstClass, r.lastClass,
                                       r.nr, r.sentences, r.duSentences);
                });
            sentencesFile.close();
            services().dialogs->plainMessage(TabDelimImport::sentencesSummary(counts));

            QFile standardFile;
            qint64 standardRows = 0;
            if (chooseTable(kStandardPrompt, standardFile)) {
                standardRows =
                    importer.readStandardSentences(standardFile, [this](const TabDelimImport::StandardRow& r) {
                        return InsertStdDBRec(r.category, r.katnr, r.satznr, r.appendixnr, r.sentence);
                    });
            }
            services().dialogs->plainMessage(TabDelimImport::standardSummary(standardRows));
        }
    }

    QFile kopfnotenFile;
    if (chooseTable(kKopfnotenPrompt, kopfnotenFile)) {
        importer.readKopfnoten(kopfnotenFile, [this](const TabDelimImport::KopfnotenRow& r) {
            return InsertKopfnotenDBRec(r.category, r.subCategory, r.satzgruppennr, r.satznr, r.satz, r.duSatz,
                                        r.aenderbar);
        });
    }

    // Every row is committed already.
    pSentenceDB->close();

    // Not one table chosen: nothing was imported, and the existing database
    // is not replaced by an empty one.
    if (!anyTableRead) {
        removeDatabaseFile(building);
        services().dialogs->plainMessage(
            QStringLiteral("Import abgebrochen: Es wurde keine Texttabelle gewählt. Die bestehende Datenbank bleibt "
                           "unverändert."));
        goOnWithPreviousDatabase();
        return false;
    }
    if (!replaceFile(building, target)) {
        removeDatabaseFile(building);
        services().dialogs->plainMessage(QStringLiteral("Die neue Datenbank „%1“ konnte nicht gespeichert werden. "
                                                        "Die bestehende Datenbank bleibt unverändert.")
                                             .arg(QDir::toNativeSeparators(target)));
        goOnWithPreviousDatabase();
        return false;
    }

    services().dialogs->plainMessage(QStringLiteral("Das Programm wird nun beendet und kann neu gestartet werden!"));
    // The quit asks every window first; when one refuses (a pupil document's
    // "Abbrechen"), the program goes on, on the database it ran on before.
    DoQuit();
    if (!isQuitting())
        goOnWithPreviousDatabase();
    return false;
}
