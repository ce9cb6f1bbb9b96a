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
#include <sys/stat.h>
#include <unistd.h>

#include "Claims.h"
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


}  // namespace

QString Store::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/Wiederherstellung");
}

Store::Store(QString folder) : m_folder(std::move(folder)) {}

Store::~Store()
{
    for (const auto& [id, fd] : m_held)
        claims::letGo(fd, path(id, kLockSuffix));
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

QString Store::claim(QString* error)
{
    if (!prepareFolder(error))
        return QString();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString id = newId();
        const QString lockPath = path(id, kLockSuffix);
        const int fd = claims::make(lockPath, &m_lockTrouble);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            if (error)
                *error = files::writeFailure(errno, systemError(errno));
            return QString();
        }
        // A starting program that tidies the folder may have taken the fresh
        // lock file for a forgotten one and deleted it: then another name.
        if (!claims::stillNamed(fd, lockPath)) {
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
    const QString lockPath = path(copy.id, kLockSuffix);
    if (!claims::stillNamed(held->second, lockPath)) {
        const int fd = claims::make(lockPath, &m_lockTrouble);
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
        // A copy still there whose lock file is missing (deleted by hand, or
        // an earlier version's) gets one.
        bool unsupported = false;
        const int fd = claims::take(path(id, kLockSuffix), true, &m_lockTrouble, &unsupported);
        if (unsupported) {
            if (claims::holderOf(claims::recordOf(path(id, kLockSuffix)), m_folder) == claims::Holder::Ended)
                if (std::optional<Copy> copy = takeOver(id, unreadable))
                    taken << *copy;
            continue;
        }
        if (fd < 0)
            continue;  // a running program holds it
        // Deleted by its program a moment ago, or left for a later start.
        const auto letGo = [&](bool) { claims::letGo(fd, path(id, kLockSuffix)); };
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
        const int fd = claims::take(path(id, kLockSuffix), false, &m_lockTrouble, &unsupported);
        if (fd < 0 && !(unsupported && claims::holderOf(claims::recordOf(path(id, kLockSuffix)), m_folder) ==
                                           claims::Holder::Ended))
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
    // Under its new name after a crash too.
    files::syncFolder(m_folder);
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
    claims::letGo(held->second, path(id, kLockSuffix));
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
    claims::letGo(held->second, path(id, kLockSuffix));
    m_held.erase(held);
}

}  // namespace recovery
