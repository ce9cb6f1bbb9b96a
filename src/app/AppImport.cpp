// The import of the three tab-delimited tables into a new sentence database,
// or of the conduct-grade table into the existing one.
//
// The database the import builds is made under a temporary name beside
// "Rodazizizaroveverid2010.avo" (for "Alte ergänzen" as a copy of that file)
// and renamed over it in one step only when the import has run to its end.
// A run that is cancelled or fails on the way leaves the existing file as it
// was, and the program goes on with the database it had open. The building
// and swapping of the file and the dialog steps that read the tables are in
// TableImport; here they are put together with the open connection.

#include <QDir>
#include <QFileInfo>
#include <optional>

#include "App.h"
#include "TableImport.h"

namespace {

const QString kImportDatabaseName = QStringLiteral("Rodazizizaroveverid2010.avo");

// True for a new database ("Löschen und neue"), false for adding the
// conduct-grade table to the existing one ("Alte ergänzen"); none when the
// teacher cancelled.
std::optional<bool> askForNewDatabase(App& app)
{
    // 1 "Löschen und neue", 0 "Alte ergänzen", -1 "Abbrechen".
    const int answer = app.ShowMessageDialog(
        QStringLiteral("Alte Datenbank löschen?"),
        QStringLiteral("Soll die bestehende Datenbank gelöscht und eine neue Fassung erzeugt werden? Oder soll die "
                       "alte Datenbank weiterverwendet und um die Kopfnotensätze ergänzt werden?"),
        QStringLiteral("Löschen und neue"), QStringLiteral("Alte ergänzen"), QStringLiteral("Abbrechen"));
    if (answer == -1)
        return std::nullopt;
    return answer == 1;
}

// Asks for each table and reads it into the open connection, row by row.
// True when at least one table was read.
bool readImportTables(App& app, bool newDatabase)
{
    return tableimport::askAndReadTables(
        *app.services().dialogs, newDatabase,
        {[&app](const TabDelimImport::SentenceRecord& r) {
             return app.InsertDBRec(r.superCategory, r.category, r.subCategory, r.grade, r.firstClass, r.lastClass,
                                    r.nr, r.sentences, r.duSentences);
         },
         [&app](const TabDelimImport::StandardRow& r) {
             return app.InsertStdDBRec(r.category, r.katnr, r.satznr, r.appendixnr, r.sentence);
         },
         [&app](const TabDelimImport::KopfnotenRow& r) {
             return app.InsertKopfnotenDBRec(r.category, r.subCategory, r.satzgruppennr, r.satznr, r.satz, r.duSatz,
                                             r.aenderbar);
         }});
}

// Puts the new database in place of the old file when at least one table was
// read. Otherwise, or when the file cannot be put in place, the new database
// is discarded, the teacher is told and the answer is false: the existing
// file stays as it was.
bool putImportInPlace(App& app, const tableimport::BuildingDatabase& building, bool anyTableRead)
{
    // Not one table chosen: nothing was imported, and the existing database
    // is not replaced by an empty one.
    if (!anyTableRead) {
        building.discard();
        app.services().dialogs->plainMessage(
            QStringLiteral("Import abgebrochen: Es wurde keine Texttabelle gewählt. Die bestehende Datenbank bleibt "
                           "unverändert."));
        return false;
    }
    if (!building.putInPlace()) {
        building.discard();
        app.services().dialogs->plainMessage(QStringLiteral("Die neue Datenbank „%1“ konnte nicht gespeichert werden. "
                                                            "Die bestehende Datenbank bleibt unverändert.")
                                                 .arg(QDir::toNativeSeparators(building.target())));
        return false;
    }
    return true;
}

}  // namespace

bool App::ImportSentencesFromTabDelimFile()
{
    const std::optional<bool> newDatabase = askForNewDatabase(*this);
    if (!newDatabase)
        return false;
    settleTextsBeforeDatabaseChange();
    if (hasQuit())
        return false;

    // The connection in use is committed and closed; it is opened again when
    // the run does not end with the new file in place.
    const QString previousFile = databaseFileInUse();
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
    const tableimport::BuildingDatabase building(
        QFileInfo(QDir(services().paths->workingDirectory()).filePath(kImportDatabaseName)).absoluteFilePath());
    if (!building.start(*newDatabase) ||
        !CreateDB(building.path(), *newDatabase, *newDatabase, *newDatabase, true)) {
        building.discard();
        services().dialogs->plainMessage(QStringLiteral("Database not created"));
        goOnWithPreviousDatabase();
        return false;
    }

    const bool anyTableRead = readImportTables(*this, *newDatabase);
    // Every row is committed already.
    pSentenceDB->close();
    if (!putImportInPlace(*this, building, anyTableRead)) {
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
