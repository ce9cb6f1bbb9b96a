#include "SingleInstance.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QByteArray kMagic = QByteArrayLiteral("QMK1");
constexpr int kHeaderSize = 8;  // magic and length
const QByteArray kAnswer = QByteArrayLiteral("ok");
// A connection that has not sent a whole request by then is dropped.
constexpr int kRequestTimeoutMs = 10000;
// How far Qt reads ahead of a request's reader.
constexpr qint64 kReadAhead = 64 * 1024;
// A start whose first request was not answered in time still gets this long
// to send the rest of a file list too long for one request.
constexpr int kLateSendMs = 1000;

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
    QByteArray request = kMagic;
    char length[4];
    qToBigEndian(quint32(payload.size()), length);
    request.append(length, 4);
    return request + payload;
}

// The file list in requests of at most kMaxRequestSize each.
QList<QStringList> splitIntoRequests(const QStringList& files)
{
    QList<QStringList> parts{QStringList()};
    qint64 size = 4;
    for (const QString& f : files) {
        const qint64 item = 4 + 2 * qint64(f.size());
        if (item + 4 > SingleInstance::kMaxRequestSize)
            continue;  // no file name is that long
        if (size + item > SingleInstance::kMaxRequestSize && !parts.last().isEmpty()) {
            parts << QStringList();
            size = 4;
        }
        parts.last() << f;
        size += item;
    }
    return parts;
}

// True when `path` fits into a Unix-domain socket's address as it is,
// neither cut short nor refused.
bool fitsSocketAddress(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    return !name.isEmpty() && size_t(name.size()) < sizeof(sockaddr_un::sun_path);
}

qint64 remaining(const QDeadlineTimer& deadline)
{
    return qMax<qint64>(deadline.remainingTime(), 0);
}

enum class Exchange {
    Answered,    // sent whole, and the owner answered
    Unanswered,  // sent whole into the owner's socket; no answer in time
    NotSent,     // the owner's queue of connections stayed full, or the request did not go out whole in time
    Closed,      // the owner ended the connection before it answered: it has not taken the request
    NoSocket,    // nobody listens on the socket
};

// One request to the owner, sent and answered before `deadline`.
Exchange exchange(const QString& path, const QByteArray& request, const QDeadlineTimer& deadline)
{
    QLocalSocket socket;
    for (;;) {
        // A local socket connects at once, or fails at once, or stays
        // "connecting" when the owner's queue of new connections is full (it
        // is busy or stopped): it may take ours in a moment.
        socket.connectToServer(path);
        if (socket.state() == QLocalSocket::ConnectedState)
            break;
        if (socket.state() != QLocalSocket::ConnectingState)
            return Exchange::NoSocket;
        socket.abort();
        if (deadline.hasExpired())
            return Exchange::NotSent;
        QThread::msleep(qMin<qint64>(remaining(deadline), 20));
    }

    // The request is sent once every byte lies in the owner's end of the
    // connection; an owner that is stopped reads it when it goes on.
    socket.write(request);
    socket.flush();
    while (socket.bytesToWrite() > 0) {
        if (socket.state() != QLocalSocket::ConnectedState)
            return Exchange::Closed;
        if (deadline.hasExpired())
            return Exchange::NotSent;  // a part that is cut off is dropped by the owner
        socket.waitForBytesWritten(int(remaining(deadline)));
    }

    QByteArray answer;
    while (answer.size() < kAnswer.size()) {
        if (socket.bytesAvailable() > 0) {
            answer += socket.read(kAnswer.size() - answer.size());
            continue;
        }
        if (socket.state() != QLocalSocket::ConnectedState)
            return answer.isEmpty() ? Exchange::Closed : Exchange::Unanswered;
        if (deadline.hasExpired())
            return Exchange::Unanswered;
        socket.waitForReadyRead(int(remaining(deadline)));
    }
    return answer == kAnswer ? Exchange::Answered : Exchange::Unanswered;
}

// One sender's connection to the owner. It reads a single request as far as
// it has come, never waiting for the rest, and ends once the request is
// whole, or malformed, cut off, or not whole within kRequestTimeoutMs; so a
// sender that stalls holds up nobody.
class RequestReader : public QObject {
public:
    using Handler = std::function<void(const QStringList&)>;
    RequestReader(QLocalSocket* socket, QObject* parent, Handler onRequest)
        : QObject(parent), m_socket(socket), m_onRequest(std::move(onRequest))
    {
        m_socket->setParent(this);
        // Qt holds no more than this ahead of the reader, which takes no more
        // than the length it has checked: a request longer than the cap is
        // never held.
        m_socket->setReadBufferSize(kReadAhead);
        connect(m_socket, &QLocalSocket::readyRead, this, &RequestReader::read);
        // What came before the sender left is still read.
        connect(m_socket, &QLocalSocket::disconnected, this, &RequestReader::read);
        QTimer::singleShot(kRequestTimeoutMs, this, [this] { end(); });
        read();
    }

private:
    enum class Fill { Done, More, Failed };

    // Takes what the socket holds until the buffer holds `size` bytes.
    Fill fill(qsizetype size)
    {
        if (m_buffer.size() < size)
            m_buffer += m_socket->read(size - m_buffer.size());
        if (m_buffer.size() >= size)
            return Fill::Done;
        // The sender left before its request was whole.
        return m_socket->state() == QLocalSocket::ConnectedState ? Fill::More : Fill::Failed;
    }

    void read()
    {
        if (m_ended)
            return;
        Fill state = fill(kHeaderSize);
        if (state == Fill::Done) {
            const qint64 length = qFromBigEndian<quint32>(m_buffer.constData() + 4);
            if (!m_buffer.startsWith(kMagic) || length > SingleInstance::kMaxRequestSize)
                state = Fill::Failed;
            else
                state = fill(kHeaderSize + length);
        }
        if (state == Fill::More)
            return;
        if (state == Fill::Failed) {
            end();
            return;
        }
        // The whole request is here: read it once.
        QDataStream in(m_buffer.sliced(kHeaderSize));
        in.setVersion(QDataStream::Qt_6_4);
        QStringList files;
        in >> files;
        const bool valid = in.status() == QDataStream::Ok && in.atEnd();
        // Read once: answering a sender that has gone ends the connection
        // there and then, which calls read() again.
        m_ended = true;
        if (valid)
            answer();
        close();
        if (valid)
            m_onRequest(files);
    }

    // The answer is two bytes into an empty socket: it goes at once, or the
    // sender has gone (which costs no SIGPIPE) and learns nothing.
    void answer()
    {
        m_socket->write(kAnswer);
        m_socket->flush();
    }

    void end()
    {
        if (m_ended)
            return;
        m_ended = true;
        close();
    }

    void close()
    {
        m_socket->abort();
        deleteLater();
    }

    QLocalSocket* m_socket;
    Handler m_onRequest;
    QByteArray m_buffer;
    bool m_ended = false;
};

}  // namespace

SingleInstance::SingleInstance(const QString& channel, QObject* parent)
    : QObject(parent), m_channel(QFileInfo(channel).absoluteFilePath())
{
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
        // ":0" and ":0.0" are one display; the screen number does not count.
        static const QRegularExpression screen(QStringLiteral("\\.\\d+$"));
        return QStringLiteral("x11-") + QString(x11).remove(screen);
    }
    if (platform.isEmpty() && !wayland.isEmpty())
        return QStringLiteral("wayland-") + wayland;
    return platform.isEmpty() ? QStringLiteral("none") : platform;
}

QString SingleInstance::channelFor(const QString& runtimeDir, const QString& tempDir, const QString& user,
                                   const QString& display)
{
    const QString name = QStringLiteral("quillmark-") + safeName(display);
    if (!runtimeDir.isEmpty())
        return QDir(runtimeDir).filePath(name);
    return QDir(tempDir).filePath(QStringLiteral("quillmark-") + safeName(user) + QLatin1Char('/') + name);
}

QString SingleInstance::defaultChannel()
{
    QString runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // Only the session's own folder of this user will do.
    const QFileInfo runtime(runtimeDir);
    if (runtimeDir.isEmpty() || !runtime.isDir() || runtime.ownerId() != ::getuid())
        runtimeDir.clear();
    QString user = qEnvironmentVariable("USER");
    user = QString::number(::getuid()) + (user.isEmpty() ? QString() : QLatin1Char('-') + user);
    return channelFor(runtimeDir, QDir::tempPath(), user, currentDisplay());
}

QString SingleInstance::handedOverLine(const QStringList& files)
{
    if (files.isEmpty())
        return QStringLiteral("Quillmark läuft auf dieser Anzeige schon; sein Fenster wird gezeigt.");
    return QStringLiteral("Quillmark läuft auf dieser Anzeige schon; es öffnet %1.")
        .arg(files.size() == 1 ? QStringLiteral("die Datei") : QStringLiteral("die %1 Dateien").arg(files.size()));
}

QString SingleInstance::notAnsweringLine(const QStringList& files)
{
    if (files.isEmpty())
        return QStringLiteral("Quillmark läuft auf dieser Anzeige schon, antwortet aber nicht. Es zeigt sein Fenster, "
                              "sobald es wieder antwortet.");
    return QStringLiteral("Quillmark läuft auf dieser Anzeige schon, antwortet aber nicht. Es übernimmt die Dateien, "
                          "sobald es wieder antwortet.");
}

QString SingleInstance::notSentLine(const QStringList& files, const QStringList& notSent)
{
    const QString start = QStringLiteral("Quillmark läuft auf dieser Anzeige schon, antwortet aber nicht; ");
    if (files.isEmpty())
        return start + QStringLiteral("die Bitte, sein Fenster zu zeigen, wurde ihm nicht übergeben.");
    QString what;
    if (notSent.size() < files.size())
        what = QStringLiteral("%1 der %2 Dateien %3").arg(notSent.size()).arg(files.size())
                   .arg(notSent.size() == 1 ? QStringLiteral("wurde") : QStringLiteral("wurden"));
    else if (files.size() == 1)
        what = QStringLiteral("die Datei wurde");
    else
        what = QStringLiteral("die %1 Dateien wurden").arg(files.size());
    return start + what + QStringLiteral(" ihm nicht übergeben. Bitte öffnen Sie sie später noch einmal.");
}

SingleInstance::Outcome SingleInstance::start(const QStringList& files, int answerTimeoutMs)
{
    const QDeadlineTimer deadline(answerTimeoutMs);
    m_filesNotSent.clear();
    for (;;) {
        if (tryToOwn())
            return Outcome::Owner;
        if (m_lockState != Lock::Busy)
            return Outcome::Alone;
        switch (handOver(files, deadline)) {
        case Delivery::Delivered:
            return Outcome::HandedOver;
        case Delivery::NotAnswering:
            return Outcome::NotAnswering;
        case Delivery::NotSent:
            return Outcome::NotSent;
        case Delivery::NoOwner:
            // The owner is still making its socket, or has just ended and
            // leaves the lock to this start.
            if (deadline.hasExpired()) {
                m_filesNotSent = files;
                return Outcome::NotSent;
            }
            QThread::msleep(50);
            break;
        }
    }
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
        QTextStream(stderr) << notSentLine(files, m_filesNotSent) << Qt::endl;
        return 2;
    case Outcome::Owner:
    case Outcome::Alone:
        break;
    }
    return std::nullopt;
}

bool SingleInstance::tryToOwn()
{
    const QFileInfo folder(QFileInfo(m_channel).absolutePath());
    if (!folder.exists()) {
        // A folder of the user's own, readable by nobody else.
        if (!QDir().mkpath(folder.absoluteFilePath())) {
            m_lockState = Lock::Failed;
            return false;
        }
        QFile::setPermissions(folder.absoluteFilePath(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    if (QFileInfo(folder.absoluteFilePath()).ownerId() != ::getuid()) {
        m_lockState = Lock::Failed;
        return false;
    }

    // The kernel's lock on the open file ends with its process however it
    // ends; nothing is written or synced to the disk.
    m_lockState = takeLock();
    if (m_lockState != Lock::Taken)
        return false;
    // We hold the lock: a socket still there was left by an owner that died.
    QLocalServer::removeServer(socketPath());
    if (!listen()) {
        releaseLock();
        m_lockState = Lock::Failed;
        return false;
    }
    return true;
}

bool SingleInstance::listen()
{
    // A path too long for a socket's address makes no channel.
    if (!fitsSocketAddress(socketPath()))
        return false;
    auto* server = new QLocalServer(this);
    // Only this user may connect.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    server->setListenBacklogSize(kListenBacklog);
    if (!server->listen(socketPath())) {
        delete server;
        return false;
    }
    m_server = server;
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::takeConnections);
    return true;
}

SingleInstance::Delivery SingleInstance::handOver(const QStringList& files, const QDeadlineTimer& deadline)
{
    if (!fitsSocketAddress(socketPath()))
        return Delivery::NoOwner;
    m_filesNotSent.clear();
    bool sentAny = false;
    bool answeredAll = true;
    bool notSent = false;
    for (const QStringList& part : splitIntoRequests(files)) {
        // A part after one that was not answered in time is still sent, but
        // not waited for long.
        const QDeadlineTimer partDeadline = deadline.hasExpired() ? QDeadlineTimer(kLateSendMs) : deadline;
        switch (exchange(socketPath(), encodeRequest(part), partDeadline)) {
        case Exchange::Answered:
            sentAny = true;
            break;
        case Exchange::Unanswered:
            sentAny = true;
            answeredAll = false;
            break;
        case Exchange::Closed:
        case Exchange::NoSocket:
            if (!sentAny && !notSent)
                return Delivery::NoOwner;
            [[fallthrough]];
        case Exchange::NotSent:
            notSent = true;
            m_filesNotSent += part;
            break;
        }
    }
    if (notSent)
        return Delivery::NotSent;
    return answeredAll ? Delivery::Delivered : Delivery::NotAnswering;
}

void SingleInstance::takeConnections()
{
    // Beyond the limit, connections wait in the server's queue and then in
    // the kernel's, and a start that finds both full says so.
    while (m_server && m_openConnections < kMaxOpenConnections) {
        QLocalSocket* socket = m_server->nextPendingConnection();
        if (!socket)
            return;
        ++m_openConnections;
        // The files are opened after the socket's handler has returned (see
        // the header).
        auto* reader = new RequestReader(socket, this, [this](const QStringList& files) {
            QMetaObject::invokeMethod(this, [this, files] { deliver(files); }, Qt::QueuedConnection);
        });
        connect(reader, &QObject::destroyed, this, [this] {
            --m_openConnections;
            takeConnections();
        });
    }
}

void SingleInstance::deliver(const QStringList& files)
{
    if (files.isEmpty())
        emit showRequested();
    for (const QString& f : files)
        emit openRequested(f);
}
