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

// Copies `from` to `to` atomically; empty on success, else the reason.
QString copyFileAtomically(const QString& from, const QString& to)
{
    QFile source(from);
    QString problem;
    if (!files::openRegularFileForReading(source, &problem))
        return problem;
    QSaveFile target(to);
    if (!target.open(QIODevice::WriteOnly))
        return target.errorString();
    while (!source.atEnd()) {
        const QByteArray piece = source.read(kCopyChunk);
        if (piece.isEmpty() && source.error() != QFileDevice::NoError) {
            target.cancelWriting();
            return source.errorString();
        }
        if (target.write(piece) != piece.size()) {
            const QString reason = target.errorString();
            target.cancelWriting();
            return reason;
        }
    }
    if (!target.flush() || target.error() != QFileDevice::NoError) {
        const QString reason = target.errorString();
        target.cancelWriting();
        return reason;
    }
    if (!target.commit())
        return target.errorString();
    return QString();
}

}  // namespace

QStringList App::demoDatabaseFolders() const
{
    const QString program = m_services.paths->programFolder();
    if (program.isEmpty())
        return {};
    const QDir dir(program);
    QStringList folders;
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
    const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    if (folder.isEmpty() || !demoDatabaseFolders().contains(folder))
        return path;

    const QString dataFolder = services().paths->dataFolder();
    const QString name = QStringLiteral("„%1“").arg(file.fileName());
    if (dataFolder.isEmpty()) {
        if (problem)
            *problem = QStringLiteral("Für die Arbeitskopie der Datenbank %1 ist kein Ordner bekannt.").arg(name);
        return QString();
    }
    const QString copy = QDir(dataFolder).filePath(file.fileName());
    const QFileInfo copyInfo(copy);
    if (copyInfo.exists() && !copyInfo.isDir())
        return copy;  // the teacher's own, never replaced

    QString reason;
    if (!QDir().mkpath(dataFolder))
        reason = QStringLiteral("Der Ordner lässt sich nicht anlegen.");
    else
        reason = copyFileAtomically(file.absoluteFilePath(), copy);
    if (reason.isEmpty())
        return copy;
    if (problem)
        *problem = QStringLiteral("Die Arbeitskopie der Datenbank %1 lässt sich in „%2“ nicht anlegen (%3).")
                       .arg(name, QDir::toNativeSeparators(dataFolder), reason);
    return QString();
}

bool App::isWorkingCopy(const QString& path) const
{
    const QString dataFolder = m_services.paths->dataFolder();
    return !dataFolder.isEmpty() && QFileInfo(path).absolutePath() == QFileInfo(dataFolder).absoluteFilePath();
}
