#include "FileFunctions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <sys/xattr.h>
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
    return openRegularFileForReading(file, QFile::encodeName(file.fileName()), problem);
}

bool openRegularFileForReading(QFile& file, const QByteArray& name, QString* problem, int* error)
{
    // Without O_NONBLOCK, opening a FIFO waits for a writer, for ever.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    const int openError = fd < 0 ? errno : 0;
    if (error)
        *error = openError;
    if (fd < 0) {
        if (problem)
            *problem = QString::fromLocal8Bit(std::strerror(openError));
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

// Set on a save whose bytes go into the old file itself.
const char* const kInPlaceProperty = "qmWriteInPlace";
// Where Linux keeps a file's access ACL (the same bytes on every file system
// that has ACLs; the ids in it are those of the file system).
const char* const kAclAttribute = "system.posix_acl_access";

// The access ACL of the file `path`: empty when it has none, or where the
// file system knows no ACLs; nothing when it cannot be read.
std::optional<QByteArray> accessAcl(const QByteArray& path)
{
    for (;;) {
        const ssize_t size = ::getxattr(path.constData(), kAclAttribute, nullptr, 0);
        if (size < 0)
            return errno == ENODATA || errno == ENOTSUP ? std::optional<QByteArray>(QByteArray()) : std::nullopt;
        QByteArray acl(size, '\0');
        const ssize_t read = ::getxattr(path.constData(), kAclAttribute, acl.data(), size_t(acl.size()));
        if (read >= 0) {
            acl.truncate(read);
            return acl;
        }
        if (errno != ERANGE)
            return std::nullopt;  // ERANGE: it grew meanwhile
    }
}

// Gives the new file `fd` the owner, group, mode and ACL of the file `old`
// at `path` it is to replace; false where the user may not.
bool takeOverAttributes(int fd, const struct stat& old, const QByteArray& path)
{
    struct stat made {};
    if (::fstat(fd, &made) != 0)
        return false;
    if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
        ::fchown(fd, made.st_uid == old.st_uid ? uid_t(-1) : old.st_uid,
                 made.st_gid == old.st_gid ? gid_t(-1) : old.st_gid) != 0)
        return false;
    const std::optional<QByteArray> acl = accessAcl(path);
    if (!acl)
        return false;
    // The mode first: with an ACL, its group bits are the mask, which the
    // ACL itself then sets.
    if (::fchmod(fd, old.st_mode & 07777) != 0)
        return false;
    if (!acl->isEmpty())
        return ::fsetxattr(fd, kAclAttribute, acl->constData(), size_t(acl->size()), 0) == 0;
    // No ACL but the one the folder gives every new file.
    if (::fremovexattr(fd, kAclAttribute) != 0 && errno != ENODATA && errno != ENOTSUP)
        return false;
    return ::fchmod(fd, old.st_mode & 07777) == 0;
}

// Writes `size` bytes from `bytes` into `fd` at `at`; false with errno set
// when that failed.
bool writeAll(int fd, const char* bytes, size_t size, off_t at)
{
    for (size_t done = 0; done < size;) {
        const ssize_t put = ::pwrite(fd, bytes + done, size - done, at + off_t(done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            if (put == 0)
                errno = EIO;
            return false;
        }
        done += size_t(put);
    }
    return true;
}

// The first `size` bytes of the file `fd` (fewer where it is shorter now);
// nothing, with errno set, when they cannot be read. One block of memory of
// the file's size, filled in place.
std::optional<QByteArray> readWhole(int fd, off_t size)
{
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    qsizetype at = 0;
    while (at < bytes.size()) {
        const ssize_t got = ::pread(fd, bytes.data() + at, size_t(bytes.size() - at), off_t(at));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        at += got;
    }
    bytes.truncate(at);
    return bytes;
}

// Makes the file `fd` hold `old` again, as far as it can: the old bytes go
// back where they were (into the file's own blocks, which need no new room)
// and whatever the new bytes added beyond them is cut off.
void restore(int fd, const QByteArray& old)
{
    if (writeAll(fd, old.constData(), size_t(old.size()), 0) && ::ftruncate(fd, off_t(old.size())) == 0)
        ::fsync(fd);
}

// Writes the bytes of the written file `from` into the old file `path`
// itself; false with errno set when that failed. The old file's bytes are
// read before any of them is written over, and where a write, the truncation
// or the sync fails partway (a file system that cannot reserve room, such as
// NFS v3, a network error, a quota, a size limit), they are written back: a
// failed save leaves the old file as it was, and errno tells the first
// failure. They are held in memory, once: a pupil's document is small, a
// printed PDF some tens of megabytes at most, and the new bytes are never in
// memory whole (they go over in pieces from the written file).
bool writeIntoOldFile(int from, const QByteArray& path)
{
    struct stat written {};
    if (::fstat(from, &written) != 0)
        return false;
    // Read too: the old bytes are kept to be put back.
    const int to = ::open(path.constData(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (to < 0)
        return false;
    const auto failed = [to] {
        const int code = errno;
        ::close(to);
        errno = code;
        return false;
    };
    struct stat target {};
    if (::fstat(to, &target) != 0)
        return failed();
    if (!S_ISREG(target.st_mode)) {
        ::close(to);
        errno = EISDIR;
        return false;
    }
    const std::optional<QByteArray> old = readWhole(to, target.st_size);
    if (!old)
        return failed();
    // Room for every byte first: where the disk cannot hold them, the old
    // file is not touched.
    if (written.st_size > 0 && ::fallocate(to, FALLOC_FL_KEEP_SIZE, 0, written.st_size) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS)
        return failed();
    // From here on the old bytes are written over.
    const auto undone = [&] {
        const int code = errno;
        restore(to, *old);
        errno = code;
        return failed();
    };
    char buffer[64 * 1024];
    for (off_t at = 0; at < written.st_size;) {
        const ssize_t got = ::pread(from, buffer, sizeof buffer, at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            if (got == 0)
                errno = EIO;
            return undone();
        }
        if (!writeAll(to, buffer, size_t(got), at))
            return undone();
        at += got;
    }
    if (::ftruncate(to, written.st_size) != 0 || ::fsync(to) != 0)
        return undone();
    // A network file system may tell a failed write only here (the new
    // bytes are synced by then).
    return ::close(to) == 0;
}

}  // namespace

bool openToSave(QSaveFile& file, QString* error)
{
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        return cancelled(file, errno, error);
    // Qt gives the new file the old one's mode bits alone.
    const QByteArray path = QFile::encodeName(file.fileName());
    struct stat old {};
    if (::stat(path.constData(), &old) == 0 && S_ISREG(old.st_mode) &&
        !takeOverAttributes(file.handle(), old, path)) {
        // The written file is the user's alone until its bytes go into the
        // old one.
        ::fchmod(file.handle(), 0600);
        file.setProperty(kInPlaceProperty, true);
    }
    return true;
}

bool putInPlace(QSaveFile& file)
{
    if (!file.property(kInPlaceProperty).toBool())
        return file.commit();
    int from = file.handle();
    // Qt opens its temporary file for reading too; where not, it is read
    // through the process's own name for it.
    const bool ownReader = (::fcntl(from, F_GETFL) & O_ACCMODE) == O_WRONLY;
    if (ownReader)
        from = ::open(QByteArray("/proc/self/fd/" + QByteArray::number(from)).constData(), O_RDONLY | O_CLOEXEC);
    const bool written = from >= 0 && writeIntoOldFile(from, QFile::encodeName(file.fileName()));
    const int code = errno;
    if (ownReader && from >= 0)
        ::close(from);
    // The written file has served, also where its bytes did not go in: the
    // old file is whole again, and what was written still is where it came
    // from (a document's text in its window, a PDF to be printed again). It
    // goes even where the old bytes could not be written back: a copy beside
    // the file, readable by the user alone and named by no message, would
    // help nobody.
    file.cancelWriting();
    errno = code;
    return written;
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
    if (!putInPlace(file)) {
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
