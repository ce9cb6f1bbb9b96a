#include "FileFunctions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

bool sameFile(const QString& a, const QString& b)
{
    struct stat sa {};
    struct stat sb {};
    if (::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    const auto key = [](const QString& path) {
        const QFileInfo info(path);
        const QString canonical = info.canonicalFilePath();
        return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
    };
    return key(a) == key(b);
}

QString writeFailure(int error, const QString& otherwise)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("Auf dem Datenträger ist nicht genug Platz frei.");
    case EFBIG:
        return QStringLiteral("Die Datei wäre größer, als auf diesem Datenträger erlaubt ist.");
    case EACCES:
    case EPERM:
        return QStringLiteral("Sie haben keine Berechtigung, in diesem Ordner zu schreiben.");
    case EROFS:
        return QStringLiteral("Der Datenträger ist schreibgeschützt.");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("Der Ordner existiert nicht.");
    case EISDIR:
        return QStringLiteral("An dieser Stelle liegt ein Ordner.");
    case ENAMETOOLONG:
        return QStringLiteral("Der Dateiname ist zu lang.");
    case EIO:
        return QStringLiteral("Der Datenträger meldet einen Lese- oder Schreibfehler.");
    default:
        return QStringLiteral("Die Datei ließ sich nicht schreiben (%1).").arg(otherwise);
    }
}

int syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int code = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    ::close(fd);
    return code;
}

bool openRegularFileForReading(QFile& file, QString* problem)
{
    // Without O_NONBLOCK, opening a FIFO waits for a writer, for ever.
    const int fd = ::open(QFile::encodeName(file.fileName()).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (problem)
            *problem = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        if (problem)
            *problem = QStringLiteral("keine gewöhnliche Datei");
        return false;
    }
    // A regular file's reads never wait; the flag goes all the same.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (problem)
            *problem = file.errorString();
        ::close(fd);
        return false;
    }
    return true;
}

namespace {
bool cancelled(QSaveFile& file, int code, QString* error)
{
    if (error)
        *error = writeFailure(code, file.errorString());
    file.cancelWriting();
    return false;
}
}  // namespace

bool openToSave(QSaveFile& file, QString* error)
{
    errno = 0;
    return file.open(QIODevice::WriteOnly) || cancelled(file, errno, error);
}

bool writeToSave(QSaveFile& file, const QByteArray& bytes, QString* error)
{
    errno = 0;
    return file.write(bytes) == bytes.size() || cancelled(file, errno, error);
}

bool commitSaved(QSaveFile& file, QString* error)
{
    errno = 0;
    if (!file.flush())
        return cancelled(file, errno, error);
    if (::fsync(file.handle()) != 0)
        return cancelled(file, errno, error);
    if (file.error() != QFileDevice::NoError)
        return cancelled(file, 0, error);
    errno = 0;
    if (!file.commit()) {
        if (error)
            *error = writeFailure(errno, file.errorString());
        return false;
    }
    return true;
}

QString freeNameBeside(const QString& path, const QString& suffix)
{
    QString name = path + suffix;
    for (int n = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n)
        name = path + suffix + QStringLiteral("-%1").arg(n);
    return name;
}

QString setAside(const QString& path, QString* error)
{
    const QString aside = freeNameBeside(path, QStringLiteral(".beiseite"));
    errno = 0;
    QFile file(path);
    // QFile::rename never replaces a file of the new name.
    if (file.rename(aside))
        return aside;
    if (error) {
        const int code = errno;
        *error = !QFileInfo::exists(path) && !QFileInfo(path).isSymLink()
                     ? QStringLiteral("Die Datei ist nicht mehr da.")
                     : writeFailure(code, file.errorString());
    }
    return QString();
}

}  // namespace files
