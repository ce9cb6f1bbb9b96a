#include "SingleInstance.h"

#include "LaunchArguments.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace {

const QByteArray kMagic = QByteArrayLiteral("QMK1");
constexpr int kHeaderSize = 8;  // magic and length
const QByteArray kTaken = QByteArrayLiteral("ok");
const QByteArray kRefused = QByteArrayLiteral("no");
// Sent while the owner cannot answer yet because it asks the teacher (its quit
// question is open): the start waits on, as long as these keep coming.
const QByteArray kStillAsking = QByteArrayLiteral("..");
constexpr int kAnswerSize = 2;
// How far Qt reads ahead of the reader, who takes no more than the length it
// has checked: a request longer than the cap is never held.
constexpr qint64 kReadAhead = 64 * 1024;
// Where the owner keeps what a connection has sent so far.
const char* const kBufferProperty = "qmRequest";

QString safeName(QString text)
{
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._-]"));
    text.replace(unsafe, QStringLiteral("_"));
    return text.isEmpty() ? QStringLiteral("none") : text;
}

QByteArray encodeRequest(const QStringList& files)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out << files;
    if (payload.size() > SingleInstance::kMaxRequestSize)
        return {};
    QByteArray request = kMagic;
    char length[4];
    qToBigEndian(quint32(payload.size()), length);
    request.append(length, 4);
    return request + payload;
}

// The file list of a request, or nothing when the payload is no whole list.
// Qt reserves room for as many strings as the list's count says before it
// reads one: a count larger than the strings the payload can hold (each
// takes at least the four bytes of its length) is refused first, or twelve
// bytes would ask for some 96 GiB.
std::optional<QStringList> decodeFiles(const QByteArray& payload)
{
    constexpr qsizetype kCountSize = 4;
    constexpr qsizetype kLeastStringSize = 4;
    if (payload.size() < kCountSize)
        return std::nullopt;
    const quint32 count = qFromBigEndian<quint32>(payload.constData());
    if (count > quint64(payload.size() - kCountSize) / kLeastStringSize)
        return std::nullopt;
    QDataStream in(payload);
    in.setVersion(QDataStream::Qt_6_4);
    QStringList files;
    in >> files;
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return std::nullopt;
    return files;
}

// True when `path` fits into a Unix-domain socket's address as it is,
// neither cut short nor refused.
bool fitsSocketAddress(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    return !name.isEmpty() && size_t(name.size()) < sizeof(sockaddr_un::sun_path);
}

// What an owner writes into its lock file: the computer it runs on. The
// boot id tells computers apart even where cloned ones share a host name.
QByteArray ownerRecord()
{
    return "host " + QSysInfo::machineHostName().toUtf8() + "\nboot " + QSysInfo::bootUniqueId() + '\n';
}

// The host named by the owner record `record` when it is another computer's
// (or this one's before a reboot); empty when it is this computer's, or when
// the record does not tell (an owner of an earlier version, one that is
// still writing it).
QString foreignHost(const QByteArray& record)
{
    QByteArray host, boot;
    const QList<QByteArray> lines = record.split('\n');
    // Only whole lines count: the last piece has no line end.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i].startsWith("host "))
            host = lines[i].mid(5);
        else if (lines[i].startsWith("boot "))
            boot = lines[i].mid(5);
    }
    const QByteArray ourBoot = QSysInfo::bootUniqueId();
    const bool elsewhere = !boot.isEmpty() && !ourBoot.isEmpty()
                               ? boot != ourBoot
                               : !host.isEmpty() && host != QSysInfo::machineHostName().toUtf8();
    if (!elsewhere)
        return {};
    return host.isEmpty() ? QStringLiteral("?") : QString::fromUtf8(host);
}

qint64 remaining(const QDeadlineTimer& deadline)
{
    return qMax<qint64>(deadline.remainingTime(), 0);
}

// A missing folder of the program's own is made, for this user alone, with
// the folders above it (the session's runtime folder is not).
void makeFolder(const QString& folder)
{
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), 0700) != 0 && errno == ENOENT &&
        QFileInfo(folder).fileName().startsWith(QLatin1String("quillmark-")) &&
        QDir().mkpath(QFileInfo(folder).absolutePath()))
        ::mkdir(path.constData(), 0700);
}

// Why `folder` will not hold a channel, in the teacher's words; empty when it
// will. The folder itself is looked at, never where a link leads.
QString unfitFolder(const QString& folder)
{
    const QByteArray path = QFile::encodeName(folder);
    const QString named = QStringLiteral("Der Ordner „%1“ ").arg(QDir::toNativeSeparators(folder));
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0)
        return named + QStringLiteral("kann nicht angelegt werden.");
    if (S_ISLNK(st.st_mode))
        return named + QStringLiteral("ist nur ein Verweis auf einen anderen Ort.");
    if (!S_ISDIR(st.st_mode))
        return named + QStringLiteral("ist kein Ordner.");
    if (st.st_uid != ::getuid())
        return named + QStringLiteral("gehört einem anderen Benutzer.");
    if ((st.st_mode & 077) != 0)
        return named + QStringLiteral("ist auch für andere Benutzer offen.");
    if (::access(path.constData(), W_OK | X_OK) != 0)
        return named + QStringLiteral("ist schreibgeschützt.");
    return {};
}

// One request to the owner, sent and answered before `deadline`. Alone when
// nobody listens on the socket, or the owner ended the connection before it
// answered: it has not taken the request.
SingleInstance::Outcome exchange(const QString& path, const QByteArray& request, QDeadlineTimer deadline,
                                 int answerTimeoutMs)
{
    using Outcome = SingleInstance::Outcome;
    QLocalSocket socket;
    for (;;) {
        // A local socket connects at once, or fails at once, or stays
        // "connecting" when the owner's queue of new connections is full (it
        // is busy or stopped): it may take ours in a moment.
        socket.connectToServer(path);
        if (socket.state() == QLocalSocket::ConnectedState)
            break;
        if (socket.state() != QLocalSocket::ConnectingState)
            return Outcome::Alone;
        socket.abort();
        if (deadline.hasExpired())
            return Outcome::NotSent;
        QThread::msleep(qMin<qint64>(remaining(deadline), 20));
    }

    // The request is sent once every byte lies in the owner's end of the
    // connection; an owner that is stopped reads it when it goes on.
    socket.write(request);
    socket.flush();
    while (socket.bytesToWrite() > 0) {
        if (socket.state() != QLocalSocket::ConnectedState)
            return Outcome::Alone;
        if (deadline.hasExpired())
            return Outcome::NotSent;  // a part that is cut off is dropped by the owner
        socket.waitForBytesWritten(int(remaining(deadline)));
    }

    QByteArray answer;
    while (answer.size() < kAnswerSize) {
        if (socket.bytesAvailable() > 0) {
            answer += socket.read(kAnswerSize - answer.size());
            if (answer == kStillAsking) {
                // The owner asks the teacher: its answer comes when she has.
                answer.clear();
                deadline = QDeadlineTimer(answerTimeoutMs);
            }
            continue;
        }
        if (socket.state() != QLocalSocket::ConnectedState)
            return answer.isEmpty() ? Outcome::Alone : Outcome::NotAnswering;
        if (deadline.hasExpired())
            return Outcome::NotAnswering;
        socket.waitForReadyRead(int(remaining(deadline)));
    }
    if (answer == kRefused)
        return Outcome::Refused;
    return answer == kTaken ? Outcome::HandedOver : Outcome::NotAnswering;
}

QString fileCount(const QStringList& files)
{
    return files.size() == 1 ? QStringLiteral("die Datei") : QStringLiteral("die %1 Dateien").arg(files.size());
}

}  // namespace

SingleInstance::SingleInstance(const QString& channel, QObject* parent)
    : SingleInstance(QStringList{channel}, parent)
{
}

SingleInstance::SingleInstance(const QStringList& channels, QObject* parent) : QObject(parent)
{
    for (const QString& channel : channels)
        m_channels << QFileInfo(channel).absoluteFilePath();
    m_channel = m_channels.value(0);
}

SingleInstance::~SingleInstance()
{
    // The socket file goes while the lock is still held, like the lock file.
    delete m_server;
    m_server = nullptr;
    releaseLock();
}

SingleInstance::Lock SingleInstance::takeLock()
{
    const QByteArray path = QFile::encodeName(lockPath());
    for (;;) {
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            return Lock::Failed;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const bool busy = errno == EWOULDBLOCK;
            ::close(fd);
            return busy ? Lock::Busy : Lock::Failed;
        }
        // An owner that ended removed the file between our opening and our
        // lock: the lock is on a file nobody else sees, so try afresh.
        struct stat held {}, named {};
        if (::fstat(fd, &held) == 0 && ::stat(path.constData(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino) {
            m_lockFd = fd;
            // The computer of the owner, for starts on others that share the
            // folder. Nothing is synced: a start waits for no disk.
            // An earlier owner's record goes first: one that cannot be
            // written now must not name another computer.
            const QByteArray record = ownerRecord();
            if (::ftruncate(fd, 0) == 0)
                (void)::pwrite(fd, record.constData(), size_t(record.size()), 0);
            // A network file system sends what was written when a descriptor
            // of the file closes; the lock stays with the one kept open.
            if (const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0); copy >= 0)
                ::close(copy);
            return Lock::Taken;
        }
        ::close(fd);
    }
}

void SingleInstance::releaseLock()
{
    if (m_lockFd < 0)
        return;
    // Removed while still held, so that no start locks the old file.
    ::unlink(QFile::encodeName(lockPath()).constData());
    ::close(m_lockFd);
    m_lockFd = -1;
}

QString SingleInstance::currentDisplay()
{
    return displayName(QGuiApplication::platformName(), qEnvironmentVariable("DISPLAY"),
                       qEnvironmentVariable("WAYLAND_DISPLAY"));
}

QString SingleInstance::displayName(const QString& platform, const QString& x11, const QString& wayland)
{
    if (platform.startsWith(QLatin1String("wayland")))
        return QStringLiteral("wayland-") + (wayland.isEmpty() ? QStringLiteral("wayland-0") : wayland);
    if (!x11.isEmpty() && (platform == QLatin1String("xcb") || platform.isEmpty())) {
        // [protocol/][host]:display[.screen], as the X library reads it.
        static const QRegularExpression form(QStringLiteral("^(?:([^/:]*)/)?(.*):(\\d+)(?:\\.\\d+)?$"));
        const QRegularExpressionMatch parts = form.match(x11);
        if (!parts.hasMatch())
            return QStringLiteral("x11-") + x11;
        // "unix" as protocol or host, or no host, is this computer's local
        // socket; any other host is reached through the network.
        QString host = parts.captured(2).toLower();
        if (parts.captured(1) == QLatin1String("unix") || host == QLatin1String("unix"))
            host.clear();
        return QStringLiteral("x11-") + host + QLatin1Char(':') + QString::number(parts.captured(3).toULongLong());
    }
    if (platform.isEmpty() && !wayland.isEmpty())
        return QStringLiteral("wayland-") + wayland;
    return platform.isEmpty() ? QStringLiteral("none") : platform;
}

QStringList SingleInstance::channelsFor(const QStringList& runtimeDirs, const QStringList& tempDirs, uint uid,
                                        const QString& display)
{
    const QString name = QStringLiteral("quillmark-") + safeName(display);
    QStringList channels;
    for (const QString& runtimeDir : runtimeDirs)
        if (!runtimeDir.isEmpty())
            channels << QDir(runtimeDir).filePath(name);
    // Named after the user's number alone, which every start of the user's
    // knows, whatever its environment. A name another user has taken leaves
    // the next one, named the same way.
    const QString own = QStringLiteral("quillmark-") + QString::number(uid);
    for (const QString& tempDir : tempDirs)
        for (int n = 1; n <= kTempFolders; ++n)
            channels << QDir::cleanPath(QDir(tempDir).filePath(
                own + (n == 1 ? QString() : QStringLiteral("-%1").arg(n)) + QLatin1Char('/') + name));
    channels.removeDuplicates();
    return channels;
}

QStringList SingleInstance::defaultChannels(const QString& systemTempDir)
{
    // A start without the session's variable (another launcher, su) looks
    // where the session keeps its runtime folder too. The system's temporary
    // folder comes before TMPDIR's: every start knows it, whatever TMPDIR
    // says, so a start with TMPDIR and one without meet there.
    const QString standardRuntimeDir = QStringLiteral("/run/user/%1").arg(::getuid());
    return channelsFor({qEnvironmentVariable("XDG_RUNTIME_DIR"),
                        QFileInfo(standardRuntimeDir).isDir() ? standardRuntimeDir : QString()},
                       {systemTempDir, QDir::tempPath()}, ::getuid(), currentDisplay());
}

QStringList SingleInstance::earlierChannelsFor(const QString& tempDir, const QString& cacheDir, uint uid,
                                               const QString& user, const QString& host, const QString& display)
{
    const QString name = QStringLiteral("quillmark-") + safeName(display);
    QStringList channels;
    if (!user.isEmpty())
        channels << QDir(tempDir).filePath(QStringLiteral("quillmark-%1-%2/").arg(uid).arg(safeName(user)) + name);
    if (!cacheDir.isEmpty())
        channels << QDir(cacheDir).filePath(QStringLiteral("quillmark-") + safeName(host) + QLatin1Char('/') + name);
    return channels;
}

QStringList SingleInstance::earlierChannels()
{
    return earlierChannelsFor(QDir::tempPath(), QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation),
                              ::getuid(), qEnvironmentVariable("USER"), QSysInfo::machineHostName(),
                              currentDisplay());
}

QString SingleInstance::handedOverLine(const QStringList& files)
{
    if (files.isEmpty())
        return QStringLiteral("Quillmark läuft auf dieser Anzeige schon; sein Fenster wird gezeigt.");
    // An entry that names no file here (another computer's address) is not
    // opened there either; the line says so, and why, as the program does.
    QStringList opened, reasons;
    for (const QString& file : files) {
        if (const QString refused = LaunchArguments::refusal(file); refused.isEmpty())
            opened << file;
        else
            reasons << refused;
    }
    const QString start = QStringLiteral("Quillmark läuft auf dieser Anzeige schon; es öffnet ");
    if (reasons.isEmpty())
        return start + fileCount(files) + QLatin1Char('.');
    const QString notOpened = opened.isEmpty()
                                  ? fileCount(files) + QStringLiteral(" nicht:")
                                  : fileCount(opened) + QStringLiteral(", aber nicht ") +
                                        (reasons.size() == 1 ? QStringLiteral("die übrige:")
                                                             : QStringLiteral("die %1 übrigen:").arg(reasons.size()));
    return start + notOpened + QLatin1Char('\n') + reasons.join(QLatin1Char('\n'));
}

QString SingleInstance::notAnsweringLine(const QStringList& files)
{
    // It promises only what a program that answers again does: one that is
    // ending by then opens nothing more.
    if (files.isEmpty())
        return QStringLiteral("Quillmark läuft auf dieser Anzeige schon, antwortet aber nicht. Es zeigt sein Fenster, "
                              "sobald es wieder antwortet, außer es wird vorher beendet.");
    return QStringLiteral("Quillmark läuft auf dieser Anzeige schon, antwortet aber nicht. Es übernimmt die Dateien, "
                          "sobald es wieder antwortet, außer es wird vorher beendet; dann öffnen Sie sie bitte noch "
                          "einmal.");
}

QString SingleInstance::notSentLine(const QStringList& files)
{
    const QString start = QStringLiteral("Quillmark läuft auf dieser Anzeige schon, antwortet aber nicht; ");
    if (files.isEmpty())
        return start + QStringLiteral("die Bitte, sein Fenster zu zeigen, wurde ihm nicht übergeben.");
    return start + fileCount(files) + (files.size() == 1 ? QStringLiteral(" wurde") : QStringLiteral(" wurden")) +
           QStringLiteral(" ihm nicht übergeben. Bitte öffnen Sie sie später noch einmal.");
}

QString SingleInstance::refusedLine(const QStringList& files)
{
    const QString start = QStringLiteral("Quillmark wird auf dieser Anzeige gerade beendet");
    if (files.isEmpty())
        return start + QStringLiteral(" und zeigt sein Fenster nicht mehr.");
    return start + QStringLiteral(" und öffnet %1 nicht mehr. Bitte öffnen Sie sie noch einmal, wenn es beendet ist.")
                       .arg(fileCount(files));
}

SingleInstance::Outcome SingleInstance::start(const QStringList& files, int answerTimeoutMs)
{
    const QDeadlineTimer deadline(answerTimeoutMs);
    m_answerTimeoutMs = answerTimeoutMs;
    m_whyAlone.clear();
    // The running program may own any of the channels: one that was unfit
    // when it started may be fit now, and it may have started in another
    // environment. Each is asked before one is taken.
    for (const QString& channel : m_channels + m_earlierChannels) {
        m_channel = channel;
        if (const std::optional<Outcome> outcome = reachOwner(files, deadline))
            return *outcome;
    }
    for (const QString& channel : std::as_const(m_channels)) {
        m_channel = channel;
        for (;;) {
            if (tryToOwn(channel))
                return Outcome::Owner;
            if (m_lockState != Lock::Busy)
                break;  // on to the next folder
            // Another start has taken it meanwhile.
            if (const std::optional<Outcome> outcome = reachOwner(files, deadline))
                return *outcome;
            if (!m_ownerElsewhere.isEmpty()) {
                m_whyAlone << QStringLiteral("Den Ordner „%1“ nutzt schon Quillmark auf dem Computer „%2“.")
                                  .arg(QDir::toNativeSeparators(QFileInfo(channel).absolutePath()), m_ownerElsewhere);
                break;
            }
            if (deadline.hasExpired())
                return Outcome::NotSent;
        }
    }
    return Outcome::Alone;
}

std::optional<SingleInstance::Outcome> SingleInstance::reachOwner(const QStringList& files,
                                                                  const QDeadlineTimer& deadline)
{
    m_ownerElsewhere.clear();
    int timesElsewhere = 0;
    while (ownerHoldsLock()) {
        const Outcome outcome = handOver(files, deadline);
        if (outcome != Outcome::Alone)
            return outcome;
        // Nobody listens: the owner runs on another computer (its socket is
        // only there), is still making its socket, or has just ended and
        // leaves the lock to this start. The record is read twice, a moment
        // apart, as a new owner here may not have written it yet.
        if (const QString host = ownerElsewhere(); host.isEmpty()) {
            timesElsewhere = 0;
        } else if (++timesElsewhere == 2) {
            m_ownerElsewhere = host;
            return std::nullopt;
        }
        if (deadline.hasExpired())
            return Outcome::NotSent;
        QThread::msleep(50);
    }
    return std::nullopt;
}

QString SingleInstance::ownerElsewhere() const
{
    const int fd = ::open(QFile::encodeName(lockPath()).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return {};
    char record[1024];
    const ssize_t read = ::read(fd, record, sizeof record);
    ::close(fd);
    return read > 0 ? foreignHost(QByteArray(record, read)) : QString();
}

bool SingleInstance::ownerHoldsLock() const
{
    // Only a folder of this user's alone is asked: nothing is made, and no
    // socket another user may have put there hears the files.
    if (!unfitFolder(QFileInfo(m_channel).absolutePath()).isEmpty())
        return false;
    const int fd = ::open(QFile::encodeName(lockPath()).constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);  // a lock this look took ends with it
    return held;
}

std::optional<int> SingleInstance::startOrHandOver(const QStringList& files, int answerTimeoutMs)
{
    switch (start(files, answerTimeoutMs)) {
    case Outcome::HandedOver:
        QTextStream(stdout) << handedOverLine(files) << Qt::endl;
        return 0;
    case Outcome::NotAnswering:
        QTextStream(stderr) << notAnsweringLine(files) << Qt::endl;
        return 1;
    case Outcome::NotSent:
        QTextStream(stderr) << notSentLine(files) << Qt::endl;
        return 2;
    case Outcome::Refused:
        QTextStream(stderr) << refusedLine(files) << Qt::endl;
        return 2;
    case Outcome::Owner:
    case Outcome::Alone:
        break;
    }
    return std::nullopt;
}

bool SingleInstance::tryToOwn(const QString& channel)
{
    m_lockState = Lock::Failed;
    const QString folder = QFileInfo(channel).absolutePath();
    makeFolder(folder);
    if (const QString why = unfitFolder(folder); !why.isEmpty()) {
        m_whyAlone << why;
        return false;
    }
    // A path too long for a socket's address makes no channel.
    if (!fitsSocketAddress(socketPath())) {
        m_whyAlone << QStringLiteral("Der Pfad „%1“ ist zu lang.").arg(QDir::toNativeSeparators(socketPath()));
        return false;
    }
    // The kernel's lock on the open file ends with its process however it
    // ends; nothing is written or synced to the disk.
    m_lockState = takeLock();
    if (m_lockState == Lock::Failed)
        m_whyAlone << QStringLiteral("Im Ordner „%1“ kann nichts angelegt werden.").arg(QDir::toNativeSeparators(folder));
    if (m_lockState != Lock::Taken)
        return false;
    // We hold the lock: a socket still there was left by an owner that died.
    QLocalServer::removeServer(socketPath());
    auto* server = new QLocalServer(this);
    // Only this user may connect.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(socketPath())) {
        delete server;
        releaseLock();
        m_lockState = Lock::Failed;
        m_whyAlone << QStringLiteral("Im Ordner „%1“ kann nichts angelegt werden.").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    m_server = server;
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::takeConnections);
    return true;
}

SingleInstance::Outcome SingleInstance::handOver(const QStringList& files, const QDeadlineTimer& deadline)
{
    const QByteArray request = encodeRequest(files);
    if (request.isEmpty())
        return Outcome::NotSent;  // more than one request holds
    return exchange(socketPath(), request, deadline, m_answerTimeoutMs);
}

void SingleInstance::takeConnections()
{
    while (QLocalSocket* socket = m_server ? m_server->nextPendingConnection() : nullptr) {
        // A sender that stalls or leaves early holds up nobody: each
        // connection is read as far as it has come, and ends once its
        // request is whole, malformed, cut off, or not whole in time.
        socket->setReadBufferSize(kReadAhead);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        // What came before the sender left is still read.
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { read(socket); });
        // A connection whose request is not whole by the time limit is
        // dropped, and not read again: the abort tells "disconnected", and
        // a read of the closed socket would only log Qt's complaint.
        QTimer::singleShot(m_requestTimeLimitMs, socket, [socket] {
            if (socket->property(kBufferProperty).isNull())
                return;
            socket->setProperty(kBufferProperty, QVariant());
            socket->abort();
            socket->deleteLater();
        });
        socket->setProperty(kBufferProperty, QByteArray());
        read(socket);
    }
}

void SingleInstance::read(QLocalSocket* socket)
{
    QVariant held = socket->property(kBufferProperty);
    if (held.isNull())
        return;  // read once already
    QByteArray buffer = held.toByteArray();
    const auto fill = [&](qsizetype size) {
        // A connection its sender closed may be closed here too; reading it
        // would give nothing but Qt's complaint.
        if (buffer.size() < size && socket->bytesAvailable() > 0)
            buffer += socket->read(size - buffer.size());
        return buffer.size() >= size;
    };
    bool whole = fill(kHeaderSize);
    bool failed = false;
    if (whole) {
        const qint64 length = qFromBigEndian<quint32>(buffer.constData() + 4);
        failed = !buffer.startsWith(kMagic) || length > kMaxRequestSize;
        whole = !failed && fill(kHeaderSize + length);
    }
    if (!whole && !failed && socket->state() == QLocalSocket::ConnectedState) {
        socket->setProperty(kBufferProperty, buffer);
        return;
    }
    // Read once: answering a sender that has gone ends the connection there
    // and then, which calls read() again.
    socket->setProperty(kBufferProperty, QVariant());
    QStringList files;
    if (whole) {
        const std::optional<QStringList> decoded = decodeFiles(buffer.sliced(kHeaderSize));
        whole = decoded.has_value();
        if (whole)
            files = *decoded;
    }
    if (!whole) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    answer(socket, files);
}

void SingleInstance::answer(QLocalSocket* socket, const QStringList& files)
{
    const Answer decision = m_answer ? m_answer() : Answer::Take;
    if (decision == Answer::Later) {
        m_waiting << Waiting{socket, files};
        // The start hears at once, and then again and again, that the
        // answer is on its way: it waits as long as the teacher is asked.
        socket->write(kStillAsking);
        socket->flush();
        if (!m_stillAsking) {
            m_stillAsking = new QTimer(this);
            connect(m_stillAsking, &QTimer::timeout, this, [this] {
                for (const Waiting& w : std::as_const(m_waiting))
                    if (w.socket && w.socket->state() == QLocalSocket::ConnectedState) {
                        w.socket->write(kStillAsking);
                        w.socket->flush();
                    }
            });
        }
        if (!m_stillAsking->isActive())
            m_stillAsking->start(m_stillAskingIntervalMs);
        return;
    }
    // The answer is two bytes into an empty socket: it goes at once, or the
    // sender has gone (which costs no SIGPIPE) and learns nothing.
    socket->write(decision == Answer::Take ? kTaken : kRefused);
    socket->flush();
    socket->abort();
    socket->deleteLater();
    if (decision != Answer::Take)
        return;
    // The files are opened after the socket's handler has returned (see the
    // header).
    QMetaObject::invokeMethod(
        this,
        [this, files] {
            if (files.isEmpty())
                emit showRequested();
            for (const QString& f : files)
                emit openRequested(f);
        },
        Qt::QueuedConnection);
}

void SingleInstance::answerWaitingRequests()
{
    const QList<Waiting> waiting = std::exchange(m_waiting, {});
    if (m_stillAsking)
        m_stillAsking->stop();
    for (const Waiting& w : waiting) {
        if (w.socket)
            answer(w.socket, w.files);
    }
}
