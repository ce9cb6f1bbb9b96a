#include "Claims.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace claims {

namespace {

// flock answers so on a folder whose file system keeps no locks (a home on
// an NFS share without its lock service).
bool locksUnsupported(int code)
{
    return code == ENOLCK || code == EOPNOTSUPP || code == ENOTSUP || code == ENOSYS;
}

QByteArray firstLineOf(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readLine().trimmed() : QByteArray();
}

// The start of process `pid` in clock ticks after the boot; empty when it
// does not run.
QByteArray processStart(qint64 pid)
{
    const QByteArray stat = firstLineOf(QStringLiteral("/proc/%1/stat").arg(pid));
    // The name in parentheses may hold blanks; the start is the 20th field after it.
    const qsizetype close = stat.lastIndexOf(')');
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    return close < 0 || fields.size() < 20 ? QByteArray() : fields.at(19);
}

// The addresses of the computer's own network cards (not the ones the
// system makes up, nor random ones): another computer made from the same
// image has cards of its own.
QByteArray networkCards()
{
    QList<QByteArray> cards;
    const QDir net(QStringLiteral("/sys/class/net"));
    for (const QString& name : net.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System)) {
        const QString card = net.filePath(name);
        if (!QFile::exists(card + QStringLiteral("/device")) ||
            firstLineOf(card + QStringLiteral("/addr_assign_type")) != "0")
            continue;
        const QByteArray address = firstLineOf(card + QStringLiteral("/address"));
        if (!address.isEmpty() && address.count('0') + address.count(':') != address.size())
            cards << address;
    }
    std::sort(cards.begin(), cards.end());
    return cards.join(',');
}

QByteArray valueOf(const QByteArray& record, const QByteArray& key)
{
    for (const QByteArray& line : record.split('\n'))
        if (line.startsWith(key + '='))
            return line.mid(key.size() + 1);
    return QByteArray();
}

bool shareACard(const QByteArray& a, const QByteArray& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QList<QByteArray> theirs = b.split(',');
    for (const QByteArray& card : a.split(','))
        if (theirs.contains(card))
            return true;
    return false;
}

// Writes this program's record into the lock file `fd`, in place of any
// other, and syncs it: a program on another computer reads it from the
// disk (the lock file stays open, so no close sends it there).
bool name(int fd)
{
    const QByteArray record = ownRecord();
    return ::ftruncate(fd, 0) == 0 && ::pwrite(fd, record.constData(), size_t(record.size()), 0) == record.size() &&
           ::fdatasync(fd) == 0;
}

}  // namespace

QByteArray ownRecord()
{
    static const QByteArray record = "host=" + QSysInfo::machineHostName().toUtf8() +
                                     "\nmachine=" + QSysInfo::machineUniqueId().toHex() +
                                     "\nboot=" + firstLineOf(QStringLiteral("/proc/sys/kernel/random/boot_id")) +
                                     "\ncards=" + networkCards() + "\npid=" + QByteArray::number(::getpid()) +
                                     "\nstart=" + processStart(::getpid()) + "\n";
    return record;
}

bool sharedWithOtherComputers(const QString& folder)
{
    struct statfs fs {};
    if (::statfs(QFile::encodeName(folder).constData(), &fs) != 0)
        return true;
    // The file systems of a disk of this computer (and of its memory).
    static const unsigned long local[] = {
        0xEF53,      // ext2, ext3, ext4
        0x58465342,  // xfs
        0x9123683E,  // btrfs
        0x01021994,  // tmpfs
        0x858458F6,  // ramfs
        0xF2F52010,  // f2fs
        0x2FC12FC1,  // zfs
        0x794C7630,  // overlayfs
        0x52654973,  // reiserfs
        0x3153464A,  // jfs
        0xCA451A4E,  // bcachefs
        0x4D44,      // vfat
        0x2011BAB0,  // exfat
        0x5346544E,  // ntfs
    };
    const unsigned long type = static_cast<unsigned long>(fs.f_type) & 0xFFFFFFFFul;
    return std::find(std::begin(local), std::end(local), type) == std::end(local);
}

Lock lock(int fd, const QString& folder, QString* trouble)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return Lock::Taken;
    const int code = errno;
    if (!locksUnsupported(code))
        return Lock::Held;
    if (trouble && trouble->isEmpty())
        *trouble = QStringLiteral("Im Ordner „%1“ lassen sich keine Dateien sperren (%2), wie auf manchen "
                                  "Netzlaufwerken. Ungesicherte Schüler werden trotzdem vorsorglich "
                                  "aufbewahrt und nach einem Absturz auf diesem Rechner wiederhergestellt; "
                                  "aufbewahrte Schüler eines Quillmark auf einem anderen Rechner kommen nur "
                                  "dort wieder.")
                       .arg(QDir::toNativeSeparators(folder),
                            code == ENOLCK ? QStringLiteral("keine Dateisperren verfügbar")
                                           : QStringLiteral("das Dateisystem kennt keine Dateisperren"));
    return Lock::Unsupported;
}

bool stillNamed(int fd, const QString& lockPath)
{
    struct stat held {};
    struct stat named {};
    return ::fstat(fd, &held) == 0 && ::lstat(QFile::encodeName(lockPath).constData(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

int make(const QString& lockPath, QString* trouble)
{
    // The name is ours once the lock file is made: no other program makes it again.
    const int fd = ::open(QFile::encodeName(lockPath).constData(),
                          O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0)
        return -1;
    // The record on the disk before the file it claims is: where locks fail
    // or hold only on one computer, it alone says that this program holds it.
    bool named = false;
    try {
        named = name(fd);
    } catch (...) {
        // The name goes again with its lock file, whatever failed.
        ::unlink(QFile::encodeName(lockPath).constData());
        ::close(fd);
        throw;
    }
    int code = errno;
    if (named) {
        switch (lock(fd, QFileInfo(lockPath).absolutePath(), trouble)) {
        case Lock::Taken:
        case Lock::Unsupported:
            return fd;
        case Lock::Held:
            code = EEXIST;
            break;
        }
    } else {
        // No record (a full disk): the name goes again, or nothing would
        // ever claim it.
        ::unlink(QFile::encodeName(lockPath).constData());
    }
    ::close(fd);
    errno = code;
    return -1;
}

int take(const QString& lockPath, bool makeWhenMissing, QString* trouble, bool* unsupported)
{
    *unsupported = false;
    const QByteArray path = QFile::encodeName(lockPath);
    int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    bool made = false;
    if (fd < 0 && errno == ENOENT && makeWhenMissing) {
        fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
        made = fd >= 0;
    }
    if (fd < 0)
        return -1;
    const QString folder = QFileInfo(lockPath).absolutePath();
    const Lock taken = lock(fd, folder, trouble);
    *unsupported = taken == Lock::Unsupported;
    // Held by a running program, or let go by one that deleted its file
    // meanwhile (the name then no longer stands for this lock).
    bool ours = taken == Lock::Taken && stillNamed(fd, lockPath);
    // The lock says nothing of a program on another computer where locks
    // hold only on each one: its record does.
    if (ours && !made) {
        QByteArray record;
        QFile file;
        if (file.open(::dup(fd), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
            record = file.read(4096);
        ours = holderOf(record, folder) == Holder::Ended;
    }
    try {
        if (ours && name(fd))
            return fd;
    } catch (...) {
        if (made && stillNamed(fd, lockPath))
            ::unlink(path.constData());
        ::close(fd);
        throw;
    }
    // Without locks, one made here names no holder: it goes again.
    if (made && stillNamed(fd, lockPath))
        ::unlink(path.constData());
    ::close(fd);
    return -1;
}

void letGo(int fd, const QString& lockPath)
{
    if (fd < 0)
        return;
    if (stillNamed(fd, lockPath))
        ::unlink(QFile::encodeName(lockPath).constData());
    ::close(fd);
}

QByteArray recordOf(const QString& lockPath)
{
    const int fd = ::open(QFile::encodeName(lockPath).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return QByteArray();
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return QByteArray();
    }
    return file.read(4096);
}

Holder holderOf(const QByteArray& record, const QString& folder)
{
    if (valueOf(record, "pid").isEmpty())
        return Holder::Ended;  // never named (an earlier version), or cut short by the end of its program
    const QByteArray ours = ownRecord();
    if (valueOf(record, "host") != valueOf(ours, "host") || valueOf(record, "machine") != valueOf(ours, "machine"))
        return Holder::Elsewhere;
    if (valueOf(record, "boot") == valueOf(ours, "boot")) {
        const QByteArray start = processStart(valueOf(record, "pid").toLongLong());
        return !start.isEmpty() && start == valueOf(record, "start") ? Holder::Running : Holder::Ended;
    }
    // Another boot of this computer, or another computer made from the same
    // image: a running program there would be taken as ended here, and its
    // pupils edited in two places. So only where that cannot be.
    if (!sharedWithOtherComputers(folder) || shareACard(valueOf(record, "cards"), valueOf(ours, "cards")))
        return Holder::Ended;
    return Holder::Elsewhere;
}

}  // namespace claims
