#include "KeptTexts.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSaveFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "FileFunctions.h"

namespace kept {

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

bool privateFolder(const QString& folder, QString* error)
{
    const QFileInfo info(folder);
    if (!info.exists() && !QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("Der Ordner „%1“ kann nicht angelegt werden.").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    if (!QFileInfo(folder).isDir() || !QFile::setPermissions(folder, kOwnerOnly | QFileDevice::ExeOwner)) {
        if (error)
            *error = QStringLiteral("Der Ordner „%1“ kann nicht nur für Sie lesbar gemacht werden.")
                         .arg(QDir::toNativeSeparators(folder));
        return false;
    }
    return true;
}

QString lockOf(const QString& file)
{
    return file + QStringLiteral(".lock");
}

// A name no other file has.
QString newName(const QString& folder, const QString& prefix, const QString& suffix)
{
    return QDir(folder).filePath(QStringLiteral("%1%2-%3-%4%5")
                                     .arg(prefix)
                                     .arg(QDateTime::currentMSecsSinceEpoch())
                                     .arg(QCoreApplication::applicationPid())
                                     .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'))
                                     .arg(suffix));
}

// The file `path` of a program that has ended, where the folder keeps no
// locks: taken under a new name claimed by this program, so that of two
// programs starting at once only one takes it. Its new name, held in
// `lock`; empty when another program took it first.
QString takeOver(const QString& path, const QString& folder, const QString& prefix, const QString& suffix,
                 claims::Hold* lock)
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        const QString name = newName(folder, prefix, suffix);
        const int fd = claims::make(lockOf(name), nullptr);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return QString();
        }
        claims::Hold held(fd, lockOf(name));
        if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(name).constData()) != 0)
            return QString();
        ::unlink(QFile::encodeName(lockOf(path)).constData());
        files::syncFolder(folder);
        *lock = std::move(held);
        return name;
    }
    return QString();
}

}  // namespace

File::File(QString prefix, QString suffix) : m_prefix(std::move(prefix)), m_suffix(std::move(suffix)) {}

File::~File() = default;

bool File::write(const QString& folder, const QJsonObject& content, QString* error)
{
    if (!privateFolder(folder, error))
        return false;
    if (!m_path.isEmpty() && QFileInfo(m_path).absolutePath() != QFileInfo(folder).absoluteFilePath())
        release();  // another folder: a file of its own there
    if (m_path.isEmpty()) {
        // Held before it exists, so that no other program offers it meanwhile.
        for (int attempt = 0; attempt < 20 && m_path.isEmpty(); ++attempt) {
            const QString path = newName(folder, m_prefix, m_suffix);
            const int fd = claims::make(lockOf(path), nullptr);
            if (fd < 0) {
                if (errno == EEXIST)
                    continue;
                break;
            }
            claims::Hold lock(fd, lockOf(path));
            QFile file(path);
            if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly)) {
                m_path = path;
                m_lock = std::move(lock);
            } else if (!file.exists()) {
                break;
            }
        }
        if (m_path.isEmpty()) {
            if (error)
                *error = QStringLiteral("Im Ordner „%1“ kann keine Datei angelegt werden.")
                             .arg(QDir::toNativeSeparators(folder));
            return false;
        }
    }
    QSaveFile file(m_path);
    const QByteArray data = QJsonDocument(content).toJson();
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(kOwnerOnly) || file.write(data) != data.size() ||
        !file.flush() || file.error() != QFileDevice::NoError || !file.commit()) {
        if (error)
            *error = QStringLiteral("„%1“ kann nicht geschrieben werden: %2")
                         .arg(QDir::toNativeSeparators(m_path), file.errorString());
        // A file made empty just now would be offered as unreadable.
        if (QFileInfo(m_path).size() == 0)
            remove();
        return false;
    }
    // Its name on the disk too, for a start after a crash. (Where that
    // fails, the file stays: it may have reached the disk all the same.)
    if (const int code = files::syncFolder(QFileInfo(m_path).absolutePath())) {
        if (error)
            *error = QStringLiteral("„%1“ kann nicht sicher geschrieben werden: %2")
                         .arg(QDir::toNativeSeparators(m_path),
                              files::writeFailure(code, QString::fromLocal8Bit(std::strerror(code))));
        return false;
    }
    return true;
}

void File::remove()
{
    if (!m_path.isEmpty())
        QFile::remove(m_path);
    release();
}

void File::release()
{
    m_lock.reset();
    m_path.clear();
}

QList<std::shared_ptr<Claim>> claim(const QString& folder, const QString& prefix, const QString& suffix,
                                    QStringList* unreadable)
{
    QList<std::shared_ptr<Claim>> found;
    const QDir dir(folder);
    // The names begin with the time they were kept: sorted by name, oldest first.
    const QStringList names =
        dir.entryList({prefix + QStringLiteral("*") + suffix}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : names) {
        const QString kept = dir.filePath(name);
        const QFileInfo info(kept);
        if (info.isSymLink() || !info.isFile())
            continue;
        auto held = std::make_shared<Claim>();
        QString path = kept;
        bool unsupported = false;
        if (const int fd = claims::take(lockOf(kept), true, nullptr, &unsupported); fd >= 0)
            held->lock = claims::Hold(fd, lockOf(kept));
        else if (!unsupported || claims::holderOf(claims::recordOf(lockOf(kept)), folder) != claims::Holder::Ended)
            continue;  // another program keeps or offers it now
        else if (path = takeOver(kept, folder, prefix, suffix, &held->lock); path.isEmpty())
            continue;  // taken by another program first
        // Removed meanwhile by the program that held it.
        if (!QFileInfo::exists(path))
            continue;
        QFile file(path);
        QJsonParseError parse;
        const QJsonDocument doc =
            file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll(), &parse) : QJsonDocument();
        if (!doc.isObject()) {
            if (unreadable)
                *unreadable << QDir::toNativeSeparators(path);
            continue;
        }
        held->file = path;
        held->content = doc.object();
        found << held;
    }
    return found;
}

bool remove(const QString& file)
{
    return QFile::remove(file);
}

}  // namespace kept
