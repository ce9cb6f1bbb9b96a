/*
 * Builds an imported database under a temporary name and asks for the tables that fill it.
 * `BuildingDatabase` derives the building path from its target: `start` clears what an earlier run
 * left and seeds the build, and then either `putInPlace` moves the build over the target with one
 * rename or `discard` removes it. `askAndReadTables` asks through `dialogs` for each tab-delimited
 * table in turn. It hands each opened file to one `TabDelimImport` reader, which writes rows
 * through the matching `Inserts` function and reports problems through `plainMessage`.
 */
#include "TableImport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "FileTypes.h"
#include "Services.h"

namespace tableimport {

namespace {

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
    // The journal goes too, so no journal of an earlier run stays beside the new build.
    for (const QString& file : {path, path + QStringLiteral("-journal")}) {
        const QFileInfo info(file);
        // A missing file is no error; a folder of that name is left alone.
        if (info.exists() && !info.isDir())
            QFile::remove(file);
    }
}

}  // namespace

// For example, "/data/marks.db" is built as "/data/marks.db.import".
BuildingDatabase::BuildingDatabase(QString target) : m_target(std::move(target)), m_path(m_target + kBuildingSuffix)
{
}

bool BuildingDatabase::start(bool fresh) const
{
    // Clearing first matters because QFile::copy fails when the destination already exists.
    removeDatabaseFile(m_path);
    // With `fresh` nothing is created here, and true is returned. Otherwise the target must be an
    // existing regular file.
    return fresh || (QFileInfo(m_target).isFile() && QFile::copy(m_target, m_path));
}

void BuildingDatabase::discard() const
{
    removeDatabaseFile(m_path);
}

bool BuildingDatabase::putInPlace() const
{
    // std::rename replaces an existing target on POSIX, where QFile::rename would refuse. The
    // paths go through encodeName to get the local file-system encoding.
    return std::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(m_target).constData()) == 0;
}

bool askAndReadTables(platform::Dialogs& dialogs, bool newDatabase, const Inserts& inserts)
{
    TabDelimImport importer([&dialogs](const QString& message) { dialogs.plainMessage(message); });
    const QString filter = FileTypes::ApplicationText().dialogFilter();
    bool anyTableRead = false;
    // Asks for one table; the open file, or none when the dialog was
    // cancelled or the file cannot be read (which is said).
    const auto chooseTable = [&](const QString& prompt, QFile& file) {
        const QString path = dialogs.openFile(nullptr, kTitle, prompt, filter, QString());
        if (path.isEmpty())
            return false;
        file.setFileName(path);
        if (!file.open(QIODevice::ReadOnly)) {
            dialogs.plainMessage(
                QStringLiteral("Die Datei „%1“ kann nicht gelesen werden.").arg(QDir::toNativeSeparators(path)));
            return false;
        }
        // Counts as read once the file opens, even if it yields no rows.
        anyTableRead = true;
        return true;
    };

    if (newDatabase) {
        QFile sentencesFile;
        // The standard table is asked for only when a sentences file was opened.
        if (chooseTable(kSentencesPrompt, sentencesFile)) {
            const TabDelimImport::SentenceCounts counts = importer.readSentences(sentencesFile, inserts.sentence);
            sentencesFile.close();
            dialogs.plainMessage(TabDelimImport::sentencesSummary(counts));

            QFile standardFile;
            qint64 standardRows = 0;
            if (chooseTable(kStandardPrompt, standardFile))
                standardRows = importer.readStandardSentences(standardFile, inserts.standard);
            // The summary is shown even when that dialog was cancelled, then with 0 rows.
            dialogs.plainMessage(TabDelimImport::standardSummary(standardRows));
        }
    }

    // Asked for on both roads; this table gets no summary here.
    QFile kopfnotenFile;
    if (chooseTable(kKopfnotenPrompt, kopfnotenFile))
        importer.readKopfnoten(kopfnotenFile, inserts.kopfnoten);
    return anyTableRead;
}

}  // namespace tableimport
