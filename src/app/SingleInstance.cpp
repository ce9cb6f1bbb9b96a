#include "SingleInstance.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <poll.h>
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

// The socket's address, or nothing when its path does not fit into one.
std::optional<sockaddr_un> addressOf(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (name.isEmpty() || size_t(name.size()) >= sizeof address.sun_path)
        return std::nullopt;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    return address;
}

// Waits until `fd` is ready for `events` (or has failed, which the next call
// on it tells); false when the deadline has passed first.
bool waitFor(int fd, short events, const QDeadlineTimer& deadline)
{
    for (;;) {
        pollfd ready{fd, events, 0};
        const int n = ::poll(&ready, 1, int(qBound(qint64(0), deadline.remainingTime(), qint64(INT_MAX))));
        if (n >= 0 || errno != EINTR)
            return n > 0;
    }
}

// A connection to the owner's socket, or -1 when nobody listens there.
int connectTo(const sockaddr_un& address, const QDeadlineTimer& deadline)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    for (;;) {
        const int error = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ? 0 : errno;
        if (error == 0 || error == EISCONN)
            return fd;
        if (error == EINPROGRESS) {
            int result = 0;
            socklen_t size = sizeof result;
            if (waitFor(fd, POLLOUT, deadline) && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &result, &size) == 0 &&
                result == 0)
                return fd;
            break;
        }
        // EAGAIN: the owner's queue of new connections is full (it is busy
        // or stopped); it may take ours in a moment.
        if ((error != EINTR && error != EAGAIN) || deadline.hasExpired())
            break;
        if (error == EAGAIN)
            QThread::msleep(10);
    }
    ::close(fd);
    return -1;
}

enum class Answer { Ok, Closed, Failed };

// Sends one request and reads the owner's answer, both before the deadline.
// Closed: the owner ended the connection without answering.
Answer exchange(int fd, const QByteArray& request, const QDeadlineTimer& deadline)
{
    for (qsizetype sent = 0; sent < request.size();) {
        // No SIGPIPE when the owner has gone: the error is enough.
        const ssize_t n = ::send(fd, request.constData() + sent, size_t(request.size() - sent), MSG_NOSIGNAL);
        if (n >= 0)
            sent += n;
        else if (errno != EINTR && ((errno != EAGAIN && errno != EWOULDBLOCK) || !waitFor(fd, POLLOUT, deadline)))
            return Answer::Failed;
    }
    QByteArray answer;
    while (answer.size() < kAnswer.size()) {
        char bytes[8];
        const ssize_t n = ::recv(fd, bytes, size_t(kAnswer.size() - answer.size()), 0);
        if (n > 0)
            answer.append(bytes, n);
        else if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK))
            return Answer::Closed;
        else if (errno != EINTR && !waitFor(fd, POLLIN, deadline))
            return Answer::Failed;
    }
    return answer == kAnswer ? Answer::Ok : Answer::Failed;
}

// One sender's connection to the owner. It reads a single request as far as
// it has come, never waiting for the rest, and ends once the request is
// whole, or malformed, cut off, or not whole within kRequestTimeoutMs; so a
// sender that stalls holds up nobody.
class RequestReader : public QObject {
public:
    using Handler = std::function<void(const QStringList&)>;
    RequestReader(int fd, QObject* parent, Handler onRequest)
        : QObject(parent), m_fd(fd), m_notifier(new QSocketNotifier(fd, QSocketNotifier::Read, this)),
          m_onRequest(std::move(onRequest))
    {
        connect(m_notifier, &QSocketNotifier::activated, this, [this] { read(); });
        QTimer::singleShot(kRequestTimeoutMs, this, [this] { end(); });
    }
    ~RequestReader() override { closeSocket(); }

private:
    enum class Fill { Done, More, Failed };

    // Reads until the buffer holds `size` bytes or the socket has no more
    // for now. Reading in steps up to a length checked first, a request
    // longer than the cap is never held.
    Fill fill(qsizetype size)
    {
        while (m_buffer.size() < size) {
            char chunk[64 * 1024];
            const ssize_t n = ::recv(m_fd, chunk, size_t(qMin<qsizetype>(sizeof chunk, size - m_buffer.size())), 0);
            if (n > 0)
                m_buffer.append(chunk, n);
            else if (n == 0)
                return Fill::Failed;  // the sender left before its request was whole
            else if (errno != EINTR)
                return errno == EAGAIN || errno == EWOULDBLOCK ? Fill::More : Fill::Failed;
        }
        return Fill::Done;
    }

    void read()
    {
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
        if (valid)
            answer();
        end();
        if (valid)
            m_onRequest(files);
    }

    // The answer is two bytes into an empty socket: it goes at once, or the
    // sender has gone (which costs no SIGPIPE) and learns nothing.
    void answer()
    {
        for (qsizetype sent = 0; sent < kAnswer.size();) {
            const ssize_t n =
                ::send(m_fd, kAnswer.constData() + sent, size_t(kAnswer.size() - sent), MSG_NOSIGNAL);
            if (n >= 0)
                sent += n;
            else if (errno != EINTR)
                return;
        }
    }

    void end()
    {
        closeSocket();
        deleteLater();
    }

    void closeSocket()
    {
        if (m_fd < 0)
            return;
        m_notifier->setEnabled(false);
        ::close(m_fd);
        m_fd = -1;
    }

    int m_fd;
    QSocketNotifier* m_notifier;
    Handler m_onRequest;
    QByteArray m_buffer;
};

}  // namespace

SingleInstance::SingleInstance(const QString& channel, QObject* parent) : QObject(parent), m_channel(channel) {}

SingleInstance::~SingleInstance()
{
    if (m_listenFd >= 0) {
        delete m_listener;
        ::close(m_listenFd);
        // Removed while the lock is still held, like the lock file.
        ::unlink(QFile::encodeName(socketPath()).constData());
    }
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

QString SingleInstance::notAnsweringLine()
{
    return QStringLiteral("Quillmark läuft auf dieser Anzeige schon, antwortet aber nicht. Es übernimmt die Dateien, "
                          "sobald es wieder antwortet.");
}

SingleInstance::Outcome SingleInstance::start(const QStringList& files, int answerTimeoutMs)
{
    const QDeadlineTimer deadline(answerTimeoutMs);
    for (;;) {
        if (tryToOwn())
            return Outcome::Owner;
        if (m_lockState != Lock::Busy)
            return Outcome::Alone;
        switch (handOver(files, int(qMax<qint64>(deadline.remainingTime(), 1)))) {
        case Delivery::Delivered:
            return Outcome::HandedOver;
        case Delivery::NotAnswering:
            return Outcome::NotAnswering;
        case Delivery::NoOwner:
            // The owner is still making its socket, or has just ended and
            // leaves the lock to this start.
            if (deadline.hasExpired())
                return Outcome::NotAnswering;
            QThread::msleep(50);
            break;
        }
    }
}

std::optional<int> SingleInstance::startOrHandOver(const QStringList& files)
{
    switch (start(files)) {
    case Outcome::HandedOver:
        QTextStream(stdout) << handedOverLine(files) << Qt::endl;
        return 0;
    case Outcome::NotAnswering:
        QTextStream(stderr) << notAnsweringLine() << Qt::endl;
        return 1;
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
    ::unlink(QFile::encodeName(socketPath()).constData());
    if (!listen()) {
        releaseLock();
        m_lockState = Lock::Failed;
        return false;
    }
    return true;
}

bool SingleInstance::listen()
{
    const auto address = addressOf(socketPath());
    if (!address)
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    // Only this user may connect. On Linux the socket's mode before bind()
    // becomes the file's, so the file is never open to others; the chmod()
    // afterwards covers the other systems.
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    const QByteArray path = QFile::encodeName(socketPath());
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
        ::close(fd);
        return false;
    }
    if (::chmod(path.constData(), S_IRUSR | S_IWUSR) != 0 || ::listen(fd, 50) != 0) {
        ::close(fd);
        ::unlink(path.constData());
        return false;
    }
    m_listenFd = fd;
    m_listener = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_listener, &QSocketNotifier::activated, this, &SingleInstance::acceptConnections);
    return true;
}

SingleInstance::Delivery SingleInstance::handOver(const QStringList& files, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    const auto address = addressOf(socketPath());
    if (!address)
        return Delivery::NoOwner;
    bool first = true;
    for (const QStringList& part : splitIntoRequests(files)) {
        const int fd = connectTo(*address, QDeadlineTimer(qMin<qint64>(deadline.remainingTime(), 1000)));
        if (fd < 0)
            return first ? Delivery::NoOwner : Delivery::NotAnswering;
        const Answer answer = exchange(fd, encodeRequest(part), deadline);
        ::close(fd);
        if (answer == Answer::Closed && first)
            return Delivery::NoOwner;
        if (answer != Answer::Ok)
            return Delivery::NotAnswering;
        first = false;
    }
    return Delivery::Delivered;
}

void SingleInstance::acceptConnections()
{
    for (;;) {
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd >= 0) {
            // The files are opened after the socket's handler has returned
            // (see the header).
            new RequestReader(fd, this, [this](const QStringList& files) {
                QMetaObject::invokeMethod(this, [this, files] { deliver(files); }, Qt::QueuedConnection);
            });
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            return;
        } else if (errno != EINTR && errno != ECONNABORTED) {
            // Out of file descriptors or the like: try again in a moment,
            // rather than at once and for ever.
            m_listener->setEnabled(false);
            QTimer::singleShot(100, m_listener, [listener = m_listener] { listener->setEnabled(true); });
            return;
        }
    }
}

void SingleInstance::deliver(const QStringList& files)
{
    if (files.isEmpty())
        emit showRequested();
    for (const QString& f : files)
        emit openRequested(f);
}
