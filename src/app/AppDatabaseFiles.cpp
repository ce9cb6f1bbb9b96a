// Where the sentence database the teacher works in lives: the demo databases
// beside the program (built or installed) and the teacher's copies of them in
// the program's data folder.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "App.h"
#include "FileFunctions.h"

namespace {

// The copy is written in pieces of this size.
constexpr qint64 kCopyChunk = 1 << 20;

// Copies `from` to `to` atomically; empty on success, else the reason in
// German words.
QString copyFileAtomically(const QString& from, const QString& to)
{
    QFile source(from);
    QString problem;
    if (!files::openRegularFileForReading(source, &problem))
        return QStringLiteral("„%1“ lässt sich nicht lesen: %2").arg(QDir::toNativeSeparators(from), problem);
    // QSaveFile writes to a temporary file and replaces `to` only on commit. So a copy that fails
    // partway never leaves a partial file under the target name.
    QSaveFile target(to);
    if (!files::openToSave(target, &problem))
        return problem;
    // Reads in 1 MiB pieces. For example, a 2.5 MiB database takes three reads: 1, 1 and 0.5 MiB.
    while (!source.atEnd()) {
        const QByteArray piece = source.read(kCopyChunk);
        // An empty piece counts as a failure only when the device reports an error. cancelWriting
        // drops the temporary file at once.
        if (piece.isEmpty() && source.error() != QFileDevice::NoError) {
            target.cancelWriting();
            return QStringLiteral("„%1“ lässt sich nicht lesen: %2")
                .arg(QDir::toNativeSeparators(from), source.errorString());
        }
        if (!files::writeToSave(target, piece, &problem))
            return problem;
    }
    if (!files::commitSaved(target, &problem))
        return problem;
    // An empty string is the success value that both callers test for.
    return QString();
}

}  // namespace

QStringList App::demoDatabaseFolders() const
{
    // Without a known program folder there are no demo folders, so workingDatabaseFile hands every
    // path back unchanged.
    const QString program = m_services.paths->programFolder();
    if (program.isEmpty())
        return {};
    const QDir dir(program);
    QStringList folders;
    // Each existing candidate is added in canonical form, so ".." and links are resolved. This
    // makes it compare equal to the canonical folder in workingDatabaseFile. "demo" comes first,
    // so demoDatabaseFor prefers it.
    for (const QString& candidate : {QStringLiteral("demo"), QStringLiteral("../share/quillmark")}) {
        const QFileInfo folder(dir.filePath(candidate));
        if (folder.isDir())
            folders << folder.canonicalFilePath();
    }
    return folders;
}

QString App::workingDatabaseFile(const QString& path, QString* problem)
{
    const QFileInfo file(path);
    // canonicalFilePath is empty for a folder that does not exist. That case, and any file outside
    // the demo folders, returns the path unchanged.
    const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    if (folder.isEmpty() || !demoDatabaseFolders().contains(folder))
        return path;

    const QString dataFolder = services().paths->dataFolder();
    const QString name = QStringLiteral("„%1“").arg(file.fileName());
    // An empty return means failure; the reason goes to `problem` only when the caller asked for
    // it.
    if (dataFolder.isEmpty()) {
        if (problem)
            *problem = QStringLiteral("Für die Arbeitskopie der Datenbank %1 ist kein Ordner bekannt.").arg(name);
        return QString();
    }
    const QString copy = QDir(dataFolder).filePath(file.fileName());
    const QFileInfo copyInfo(copy);
    // An existing copy is used even if it differs from the demo. A directory with that name falls
    // through, and the copy onto it fails.
    if (copyInfo.exists() && !copyInfo.isDir())
        return copy;  // the teacher's own, never replaced

    QString reason;
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(dataFolder))
        reason = QStringLiteral("Der Ordner lässt sich nicht anlegen.");
    else
        reason = copyFileAtomically(file.absoluteFilePath(), copy);
    if (reason.isEmpty())
        return copy;
    if (problem)
        *problem = QStringLiteral("Die Arbeitskopie der Datenbank %1 lässt sich in „%2“ nicht anlegen: %3")
                       .arg(name, QDir::toNativeSeparators(dataFolder), reason);
    return QString();
}

QString App::demoDatabaseFor(const QString& copy) const
{
    // Matched by file name alone: the first demo folder holding a regular file of that name wins.
    const QString name = QFileInfo(copy).fileName();
    for (const QString& folder : demoDatabaseFolders()) {
        const QFileInfo demo(QDir(folder).filePath(name));
        if (demo.isFile())
            return demo.absoluteFilePath();
    }
    return {};
}

QString App::makeDemoCopies()
{
    const QString dataFolder = services().paths->dataFolder();
    if (dataFolder.isEmpty())
        return {};
    bool any = false;
    for (const QString& folder : demoDatabaseFolders()) {
        // Only regular *.rbd and *.avo files, sorted by name. Existing copies are kept, and
        // missing ones are made.
        const QStringList demos =
            QDir(folder).entryList({QStringLiteral("*.rbd"), QStringLiteral("*.avo")}, QDir::Files, QDir::Name);
        for (const QString& demo : demos) {
            // A copy that cannot be made is told when its database is chosen.
            if (!workingDatabaseFile(QDir(folder).filePath(demo), nullptr).isEmpty())
                any = true;
        }
    }
    // Returns the data folder when at least one copy exists afterwards. For example, with two
    // demos where only one copy can be made, the folder is still returned.
    return any ? QFileInfo(dataFolder).absoluteFilePath() : QString();
}

bool App::offerFreshCopy(const QString& copy, const QString& problem)
{
    // The offer is made only for a file directly in the data folder whose demo exists. A non-empty
    // result from SentenceDBOpener::check on the demo ends it.
    if (!isWorkingCopy(copy))
        return false;
    const QString demo = demoDatabaseFor(copy);
    if (demo.isEmpty() || !SentenceDBOpener::check(demo).isEmpty())
        return false;
    const QFileInfo damaged(copy);
    const QString kept = files::freeNameBeside(damaged.absoluteFilePath(), QStringLiteral(".beschädigt"));
    const int answer = ShowMessageDialog(
        QStringLiteral("Arbeitskopie nicht geöffnet!"),
        problem + QStringLiteral(" Die Datei ist die Arbeitskopie der mitgelieferten Datenbank im Ordner „%1“. Soll "
                                 "sie durch eine frische Kopie ersetzt werden? Die bisherige Datei bleibt als „%2“ "
                                 "in diesem Ordner erhalten; Ihre Änderungen an den Sätzen stehen nur in ihr.")
                      .arg(QDir::toNativeSeparators(damaged.absolutePath()), QFileInfo(kept).fileName()),
        QStringLiteral("Frische Kopie"), QString(), QStringLiteral("Abbrechen"), nullptr);
    // Only 1, the "Frische Kopie" button, goes on. Any other answer leaves the file as it is.
    if (answer != 1)
        return false;
    QString reason;
    // The rename comes first, so the damaged file is kept under the free name before the fresh
    // copy takes its old name. If the rename fails, nothing is copied. If the copy fails, the
    // damaged file stays under the kept name.
    if (!QFile::rename(damaged.absoluteFilePath(), kept))
        reason = QStringLiteral("Die bisherige Datei lässt sich nicht umbenennen.");
    else
        reason = copyFileAtomically(demo, damaged.absoluteFilePath());
    if (reason.isEmpty())
        return true;
    ShowOKDialog(QStringLiteral("Datenbank nicht geöffnet!"),
                 QStringLiteral("Die frische Kopie von „%1“ lässt sich in „%2“ nicht anlegen: %3")
                     .arg(damaged.fileName(), QDir::toNativeSeparators(damaged.absolutePath()), reason),
                 QString());
    return false;
}

bool App::isWorkingCopy(const QString& path) const
{
    const QString dataFolder = m_services.paths->dataFolder();
    // The folder comparison uses absolute paths, so it is true only for a file directly in the
    // data folder. A file in a subfolder, or any file when no data folder is known, gives false.
    return !dataFolder.isEmpty() && QFileInfo(path).absolutePath() == QFileInfo(dataFolder).absoluteFilePath();
}
