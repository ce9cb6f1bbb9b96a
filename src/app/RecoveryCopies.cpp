#include "RecoveryCopies.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QSysInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FileFunctions.h"

namespace recovery {

namespace {

const QString kCopySuffix = QStringLiteral(".qmkopie");
const QString kLockSuffix = QStringLiteral(".sperre");
// The earlier form: the document and its description apart.
const QString kOldDocumentSuffix = QStringLiteral(".qmkopfnoten");
const QString kOldInfoSuffix = QStringLiteral(".info");
const QByteArray kFirstLine = QByteArrayLiteral("Quillmark Wiederherstellung 1");
// A pupil document is a few hundred bytes; a copy far larger is none of ours.
constexpr qint64 kMaxCopySize = 2 * 1024 * 1024;

// schueler-<milliseconds since 1970, 13 digits>-<8 random hex digits>: in
// the order the copies were made, and never the same for two programs.
const QRegularExpression& idPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^schueler-[0-9]{13}-[0-9a-f]{8}$"));
    return pattern;
}
const QRegularExpression& oldIdPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^schueler-[0-9]{1,9}$"));
    return pattern;
}

QString newId()
{
    return QStringLiteral("schueler-%1-%2")
        .arg(QDateTime::currentMSecsSinceEpoch(), 13, 10, QLatin1Char('0'))
        .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
}

bool isOld(const QString& id)
{
    return oldIdPattern().match(id).hasMatch();
}

// Old copies first, by their number; then by the time in the name.
bool madeBefore(const QString& a, const QString& b)
{
    if (isOld(a) != isOld(b))
        return isOld(a);
    if (isOld(a))
        return a.mid(9).toInt() < b.mid(9).toInt();
    return a < b;
}

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// One line per value; a value never holds a line break.
QByteArray escaped(const QString& value)
{
    QString out = value;
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    out.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    return out.toUtf8();
}

QString unescaped(const QString& value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar next = value[++i];
            out += next == QLatin1Char('n') ? QChar('\n') : next == QLatin1Char('r') ? QChar('\r') : next;
        } else {
            out += value[i];
        }
    }
    return out;
}

// Takes one "key=value" line of a description into `copy`.
void takeLine(const QString& line, Copy& copy)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    const QString key = line.left(eq);
    const QString value = line.mid(eq + 1);
    if (key == QStringLiteral("file"))
        copy.documentFile = unescaped(value);
    else if (key == QStringLiteral("name"))
        copy.pupilName = unescaped(value);
    else if (key == QStringLiteral("seen"))
        copy.seenOnDisk = QByteArray::fromHex(value.toLatin1());
}

// The bytes of a regular file of ours (never through a link); none when it
// is missing, and `missing` says so.
std::optional<QByteArray> readSmallFile(const QString& path, bool* missing = nullptr)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (missing)
        *missing = fd < 0 && errno == ENOENT;
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    QFile file;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxCopySize ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (!file.isOpen())
            ::close(fd);
        return std::nullopt;
    }
    QByteArray bytes = file.read(kMaxCopySize + 1);
    if (bytes.size() > kMaxCopySize || file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

// A copy as written by Store::write: the description, a blank line, the
// document of the size the description gives.
std::optional<Copy> parse(const QByteArray& bytes)
{
    const qsizetype end = bytes.indexOf("\n\n");
    if (end < 0)
        return std::nullopt;
    const QList<QByteArray> lines = bytes.left(end).split('\n');
    if (lines.isEmpty() || lines.first() != kFirstLine)
        return std::nullopt;
    Copy copy;
    qsizetype size = -1;
    for (const QByteArray& line : lines.mid(1)) {
        if (line.startsWith("size="))
            size = line.mid(5).toLongLong();
        else
            takeLine(QString::fromUtf8(line), copy);
    }
    copy.document = bytes.mid(end + 2);
    if (size != copy.document.size())
        return std::nullopt;  // cut short or made longer: not the copy that was written
    return copy;
}

void makePrivate(const QString& path)
{
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}


// flock answers so on a folder whose file system keeps no locks (a home on
// an NFS share without its lock service): the store then works without them.
bool locksUnsupported(int code)
{
    return code == ENOLCK || code == EOPNOTSUPP || code == ENOTSUP || code == ENOSYS;
}

QByteArray firstLineOf(const char* file)
{
    QFile f(QString::fromLatin1(file));
    return f.open(QIODevice::ReadOnly) ? f.readLine().trimmed() : QByteArray();
}

// The start of process `pid` in clock ticks after the boot; empty when it
// does not run.
QByteArray processStart(qint64 pid)
{
    const QByteArray stat = firstLineOf(QByteArray("/proc/" + QByteArray::number(pid) + "/stat").constData());
    // The name in parentheses may hold blanks; the start is the 20th field after it.
    const qsizetype close = stat.lastIndexOf(')');
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    return close < 0 || fields.size() < 20 ? QByteArray() : fields.at(19);
}

// Who holds a copy where no lock says it: the program, its computer and
// its start, so that a program that ends and a new one of the same number
// are told apart.
QByteArray ownerRecord()
{
    static const QByteArray record = "host=" + QSysInfo::machineHostName().toUtf8() +
                                     "\nmachine=" + QSysInfo::machineUniqueId().toHex() +
                                     "\nboot=" + firstLineOf("/proc/sys/kernel/random/boot_id") +
                                     "\npid=" + QByteArray::number(::getpid()) +
                                     "\nstart=" + processStart(::getpid()) + "\n";
    return record;
}

QByteArray valueOf(const QByteArray& record, const QByteArray& key)
{
    for (const QByteArray& line : record.split('\n'))
        if (line.startsWith(key + '='))
            return line.mid(key.size() + 1);
    return QByteArray();
}

enum class Owner { Running, Ended, Unknown };

// The program named by a lock file's record. A copy of another computer
// stays Unknown: whether its program still runs cannot be seen from here.
Owner ownerOf(const QByteArray& record)
{
    if (valueOf(record, "pid").isEmpty())
        return Owner::Ended;  // never named (an earlier version), or cut short by the end of its program
    const QByteArray ours = ownerRecord();
    if (valueOf(record, "host") != valueOf(ours, "host") || valueOf(record, "machine") != valueOf(ours, "machine"))
        return Owner::Unknown;
    if (valueOf(record, "boot") != valueOf(ours, "boot"))
        return Owner::Ended;
    const QByteArray start = processStart(valueOf(record, "pid").toLongLong());
    return !start.isEmpty() && start == valueOf(record, "start") ? Owner::Running : Owner::Ended;
}

QString lockFailure(int code)
{
    return code == ENOLCK ? QStringLiteral("keine Dateisperren verfügbar")
                          : QStringLiteral("das Dateisystem kennt keine Dateisperren");
}

}  // namespace

QString Store::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/Wiederherstellung");
}

Store::Store(QString folder) : m_folder(std::move(folder)) {}

Store::~Store()
{
    for (const auto& [id, fd] : m_held)
        ::close(fd);
}

QString Store::path(const QString& id, const QString& suffix) const
{
    return m_folder + QLatin1Char('/') + id + suffix;
}

bool Store::prepareFolder(QString* error) const
{
    const auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (!QDir().mkpath(m_folder))
        return fail(QStringLiteral("Der Ordner „%1“ kann nicht angelegt werden.").arg(QDir::toNativeSeparators(m_folder)));
    // The folder is the user's alone (pupils' names and marks), also one an
    // earlier version made open to all.
    const QByteArray folder = QFile::encodeName(m_folder);
    struct stat st {};
    if (::lstat(folder.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return fail(QStringLiteral("„%1“ ist kein Ordner.").arg(QDir::toNativeSeparators(m_folder)));
    if ((st.st_mode & 07777) != 0700 && ::chmod(folder.constData(), 0700) != 0)
        return fail(QStringLiteral("Der Ordner „%1“ lässt sich nicht vor anderen Benutzern schützen: %2")
                        .arg(QDir::toNativeSeparators(m_folder), files::writeFailure(errno, systemError(errno))));
    return true;
}

Store::Lock Store::takeLock(int fd)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return Lock::Taken;
    const int code = errno;
    if (!locksUnsupported(code))
        return Lock::Held;
    if (m_lockTrouble.isEmpty())
        m_lockTrouble = QStringLiteral("Im Ordner „%1“ lassen sich keine Dateien sperren (%2), wie auf manchen "
                                       "Netzlaufwerken. Ungesicherte Schüler werden trotzdem vorsorglich "
                                       "aufbewahrt und nach einem Absturz auf diesem Rechner wiederhergestellt; "
                                       "aufbewahrte Schüler eines Quillmark auf einem anderen Rechner kommen nur "
                                       "dort wieder.")
                            .arg(QDir::toNativeSeparators(m_folder), lockFailure(code));
    return Lock::Unsupported;
}

int Store::lock(const QString& id, bool* unsupported)
{
    *unsupported = false;
    const QByteArray lockPath = QFile::encodeName(path(id, kLockSuffix));
    int fd = ::open(lockPath.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    // A lock file that has gone went with its copy (taken by another
    // program, or deleted by its own) and is not made again, else it would
    // stand beside nothing. Only a copy still there whose lock file is
    // missing (deleted by hand, or an earlier version's) gets one.
    bool made = false;
    if (fd < 0 && errno == ENOENT &&
        (QFileInfo::exists(path(id, kCopySuffix)) || (isOld(id) && QFileInfo::exists(path(id, kOldDocumentSuffix))))) {
        fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
        made = fd >= 0;
    }
    if (fd < 0)
        return -1;
    // Held by a running program, or let go by one that deleted the copy
    // meanwhile (the name then no longer stands for this lock).
    const Lock taken = takeLock(fd);
    *unsupported = taken == Lock::Unsupported;
    if (taken != Lock::Taken || !stillNamed(fd, lockPath)) {
        // Without locks, one made here names no owner: it goes again.
        if (made && taken == Lock::Unsupported && stillNamed(fd, lockPath))
            ::unlink(lockPath.constData());
        ::close(fd);
        return -1;
    }
    return fd;
}

bool Store::stillNamed(int fd, const QByteArray& lockPath)
{
    struct stat held {};
    struct stat named {};
    return ::fstat(fd, &held) == 0 && ::lstat(lockPath.constData(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

int Store::makeLockFile(const QByteArray& lockPath)
{
    // The name is ours once the lock file is made: no other program makes
    // it again, and a copy is written only by the program holding it.
    const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0)
        return -1;
    const QByteArray record = ownerRecord();
    const bool named = ::write(fd, record.constData(), size_t(record.size())) == record.size();
    switch (takeLock(fd)) {
    case Lock::Taken:
        return fd;
    case Lock::Unsupported:
        // The record alone tells other programs that this one holds the
        // copy: on the disk before the copy is, where a program on another
        // computer reads it.
        if (named && ::fdatasync(fd) == 0)
            return fd;
        break;
    case Lock::Held:
        errno = EEXIST;
        break;
    }
    const int code = errno;
    ::close(fd);
    errno = code;
    return -1;
}

QString Store::claim(QString* error)
{
    if (!prepareFolder(error))
        return QString();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString id = newId();
        const QByteArray lockPath = QFile::encodeName(path(id, kLockSuffix));
        const int fd = makeLockFile(lockPath);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            if (error)
                *error = files::writeFailure(errno, systemError(errno));
            return QString();
        }
        // A starting program that tidies the folder may have taken the fresh
        // lock file for a forgotten one and deleted it: then another name.
        if (!stillNamed(fd, lockPath)) {
            ::close(fd);
            continue;
        }
        m_held[id] = fd;
        return id;
    }
    if (error)
        *error = QStringLiteral("Im Ordner „%1“ lässt sich keine neue Datei anlegen.").arg(QDir::toNativeSeparators(m_folder));
    return QString();
}

bool Store::write(const Copy& copy, QString* error)
{
    const auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    const auto held = m_held.find(copy.id);
    if (held == m_held.end())
        return fail(QStringLiteral("Die Wiederherstellungskopie gehört nicht diesem Programm."));
    if (!prepareFolder(error))
        return false;
    // The folder emptied by hand while the program runs: the copy's lock is
    // made anew, else another program would take the copy for a forgotten one.
    const QByteArray lockPath = QFile::encodeName(path(copy.id, kLockSuffix));
    if (!stillNamed(held->second, lockPath)) {
        const int fd = makeLockFile(lockPath);
        if (fd < 0)
            return fail(files::writeFailure(errno, systemError(errno)));
        ::close(held->second);
        held->second = fd;
    }

    QByteArray bytes = kFirstLine + "\nfile=" + escaped(copy.documentFile) + "\nname=" + escaped(copy.pupilName) +
                       "\nseen=" + copy.seenOnDisk.toHex() + "\nsize=" + QByteArray::number(copy.document.size()) +
                       "\n\n";
    bytes += copy.document;
    QSaveFile file(path(copy.id, kCopySuffix));
    // Each step's errno is kept at once: the next call may change it.
    const auto failed = [&](int code) {
        const QString reason = files::writeFailure(code, file.errorString());
        file.cancelWriting();
        return fail(reason);
    };
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        return failed(errno);
    // The user's alone from the moment it is made.
    errno = 0;
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return failed(errno);
    errno = 0;
    if (file.write(bytes) != bytes.size())
        return failed(errno);
    // On the disk before the file replaces the last state: commit() alone can
    // answer true after a full disk swallowed the bytes.
    errno = 0;
    if (!file.flush())
        return failed(errno);
    if (::fsync(file.handle()) != 0)
        return failed(errno);
    if (file.error() != QFileDevice::NoError)
        return failed(0);
    errno = 0;
    if (!file.commit())
        return fail(files::writeFailure(errno, file.errorString()));
    // The new name too: else a crash may bring back the last state, or none.
    if (const int code = files::syncFolder(m_folder))
        return fail(files::writeFailure(code, systemError(code)));
    if (isOld(copy.id)) {
        QFile::remove(path(copy.id, kOldDocumentSuffix));
        QFile::remove(path(copy.id, kOldInfoSuffix));
    }
    return true;
}

QList<Copy> Store::takeUnheld(QStringList* unreadable)
{
    QList<Copy> taken;
    if (!QFileInfo(m_folder).isDir())
        return taken;
    prepareFolder(nullptr);
    QStringList ids;
    QStringList locksAlone;
    const QStringList names = QDir(m_folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : names) {
        const QString id = name.section(QLatin1Char('.'), 0, 0);
        const QString suffix = name.mid(id.size());
        if ((suffix == kCopySuffix && idPattern().match(id).hasMatch()) ||
            (suffix == kOldDocumentSuffix && isOld(id))) {
            if (!ids.contains(id))
                ids << id;
        } else if (suffix == kLockSuffix && (idPattern().match(id).hasMatch() || isOld(id))) {
            locksAlone << id;
        }
    }
    std::sort(ids.begin(), ids.end(), madeBefore);
    for (const QString& id : ids) {
        locksAlone.removeAll(id);
        if (holds(id))
            continue;
        bool unsupported = false;
        const int fd = lock(id, &unsupported);
        if (unsupported) {
            if (ownerOf(readSmallFile(path(id, kLockSuffix)).value_or(QByteArray())) == Owner::Ended)
                if (std::optional<Copy> copy = takeOver(id, unreadable))
                    taken << *copy;
            continue;
        }
        if (fd < 0)
            continue;  // a running program holds it
        const auto letGo = [&](bool forgotten) {
            if (forgotten)
                ::unlink(QFile::encodeName(path(id, kLockSuffix)).constData());
            ::close(fd);
        };
        std::optional<Copy> copy;
        bool missing = false;
        QString file = path(id, kCopySuffix);
        if (const std::optional<QByteArray> bytes = readSmallFile(file, &missing)) {
            copy = parse(*bytes);
        } else if (missing && isOld(id)) {
            file = path(id, kOldDocumentSuffix);
            const std::optional<QByteArray> document = readSmallFile(file, &missing);
            if (document) {
                copy = Copy();
                copy->document = *document;
                if (const std::optional<QByteArray> info = readSmallFile(path(id, kOldInfoSuffix)))
                    for (const QString& line : QString::fromUtf8(*info).split(QLatin1Char('\n')))
                        takeLine(line, *copy);
                makePrivate(path(id, kOldInfoSuffix));
            }
        }
        if (missing) {
            letGo(true);  // deleted by its program a moment ago
            continue;
        }
        if (!copy) {
            if (unreadable)
                *unreadable << file;
            letGo(false);
            continue;
        }
        makePrivate(file);
        // What a write cut short by the end of its program left beside it.
        for (const QString& left : QDir(m_folder).entryList({id + kCopySuffix + QStringLiteral(".*")}, QDir::Files))
            QFile::remove(m_folder + QLatin1Char('/') + left);
        copy->id = id;
        m_held[id] = fd;
        taken << *copy;
    }
    // A lock file whose copy was never written (its program ended between
    // the two) goes.
    for (const QString& id : locksAlone) {
        if (holds(id))
            continue;
        bool unsupported = false;
        const int fd = lock(id, &unsupported);
        if (fd < 0 && !(unsupported && ownerOf(readSmallFile(path(id, kLockSuffix)).value_or(QByteArray())) == Owner::Ended))
            continue;
        if (!QFileInfo::exists(path(id, kCopySuffix)) && !QFileInfo::exists(path(id, kOldDocumentSuffix)))
            ::unlink(QFile::encodeName(path(id, kLockSuffix)).constData());
        if (fd >= 0)
            ::close(fd);
    }
    return taken;
}

std::optional<Copy> Store::takeOver(const QString& id, QStringList* unreadable)
{
    // Without locks, two programs starting at once could both take the copy
    // of an ended one. So it is taken under a new name of this store: the
    // rename of its file to that name succeeds for one of them only.
    const QString newId = claim();
    if (newId.isEmpty())
        return std::nullopt;
    const QString from = path(id, kCopySuffix);
    const QString to = path(newId, kCopySuffix);
    const auto leave = [&] {
        remove(newId);
        return std::nullopt;
    };
    const auto forgetOld = [&] {
        ::unlink(QFile::encodeName(path(id, kLockSuffix)).constData());
        // What a write cut short by the end of its program left beside it.
        for (const QString& left : QDir(m_folder).entryList({id + kCopySuffix + QStringLiteral(".*")}, QDir::Files))
            QFile::remove(m_folder + QLatin1Char('/') + left);
    };
    if (isOld(id) && !QFileInfo::exists(from)) {
        // The earlier two-file form: kept anew in the present form first,
        // then the old document moved aside, which decides who took it.
        const std::optional<QByteArray> document = readSmallFile(path(id, kOldDocumentSuffix));
        if (!document)
            return leave();
        Copy copy;
        copy.document = *document;
        if (const std::optional<QByteArray> info = readSmallFile(path(id, kOldInfoSuffix)))
            for (const QString& line : QString::fromUtf8(*info).split(QLatin1Char('\n')))
                takeLine(line, copy);
        copy.id = newId;
        const QString aside = path(newId, kOldDocumentSuffix);
        if (!write(copy) || ::rename(QFile::encodeName(path(id, kOldDocumentSuffix)).constData(),
                                     QFile::encodeName(aside).constData()) != 0)
            return leave();
        QFile::remove(aside);
        QFile::remove(path(id, kOldInfoSuffix));
        forgetOld();
        return copy;
    }
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return leave();  // taken by another program, or deleted by its own
    forgetOld();
    std::optional<Copy> copy;
    if (const std::optional<QByteArray> bytes = readSmallFile(to))
        copy = parse(*bytes);
    if (!copy) {
        // Left for a later start, under its new name.
        if (unreadable)
            *unreadable << to;
        release(newId);
        return std::nullopt;
    }
    makePrivate(to);
    copy->id = newId;
    return copy;
}

void Store::release(const QString& id)
{
    const auto held = m_held.find(id);
    if (held == m_held.end())
        return;
    ::close(held->second);
    m_held.erase(held);
}

QString Store::fileOf(const QString& id) const
{
    return path(id, isOld(id) && !QFileInfo::exists(path(id, kCopySuffix)) ? kOldDocumentSuffix : kCopySuffix);
}

void Store::remove(const QString& id)
{
    const auto held = m_held.find(id);
    if (held == m_held.end())
        return;
    QFile::remove(path(id, kCopySuffix));
    if (isOld(id)) {
        QFile::remove(path(id, kOldDocumentSuffix));
        QFile::remove(path(id, kOldInfoSuffix));
    }
    // The lock file last: until it goes, no other program takes the name.
    ::unlink(QFile::encodeName(path(id, kLockSuffix)).constData());
    ::close(held->second);
    m_held.erase(held);
}

}  // namespace recovery
