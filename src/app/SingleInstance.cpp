#include "SingleInstance.h"

#include <QDataStream>
#include <QDeadlineTimer>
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
#include <sys/file.h>
#include <sys/stat.h>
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

}  // namespace

SingleInstance::SingleInstance(const QString& channel, QObject* parent) : QObject(parent), m_channel(channel) {}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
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
    QLocalServer::removeServer(socketPath());
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(socketPath())) {
        delete server;
        releaseLock();
        m_lockState = Lock::Failed;
        return false;
    }
    m_server = server;
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    return true;
}

SingleInstance::Delivery SingleInstance::handOver(const QStringList& files, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    const auto remaining = [&deadline] { return int(qMax<qint64>(deadline.remainingTime(), 1)); };
    bool first = true;
    for (const QStringList& part : splitIntoRequests(files)) {
        QLocalSocket socket;
        socket.connectToServer(socketPath());
        if (!socket.waitForConnected(qMin(remaining(), 1000)))
            return first ? Delivery::NoOwner : Delivery::NotAnswering;
        socket.write(encodeRequest(part));
        while (socket.bytesToWrite() > 0) {
            if (!socket.waitForBytesWritten(remaining()))
                return Delivery::NotAnswering;
        }
        while (socket.bytesAvailable() < kAnswer.size()) {
            if (deadline.hasExpired())
                return Delivery::NotAnswering;
            if (!socket.waitForReadyRead(remaining()) && socket.state() != QLocalSocket::ConnectedState)
                return first ? Delivery::NoOwner : Delivery::NotAnswering;
        }
        if (socket.read(kAnswer.size()) != kAnswer)
            return Delivery::NotAnswering;
        socket.disconnectFromServer();
        first = false;
    }
    return Delivery::Delivered;
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        // Read in small steps: a request longer than the cap is never held.
        socket->setReadBufferSize(64 * 1024);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] { readRequest(socket, *buffer); });
        QTimer::singleShot(kRequestTimeoutMs, socket, [socket] { socket->abort(); });
        if (socket->bytesAvailable() > 0)
            readRequest(socket, *buffer);
    }
}

void SingleInstance::readRequest(QLocalSocket* socket, QByteArray& buffer)
{
    if (buffer.size() < kHeaderSize) {
        buffer += socket->read(kHeaderSize - buffer.size());
        if (buffer.size() < kHeaderSize)
            return;
        if (!buffer.startsWith(kMagic) || qFromBigEndian<quint32>(buffer.constData() + 4) > kMaxRequestSize) {
            socket->disconnect(this);
            socket->abort();
            return;
        }
    }
    const qint64 length = qFromBigEndian<quint32>(buffer.constData() + 4);
    const qint64 missing = kHeaderSize + length - buffer.size();
    if (missing > 0)
        buffer += socket->read(missing);
    if (buffer.size() < kHeaderSize + length)
        return;

    // The whole request is here: read it once.
    QDataStream in(buffer.sliced(kHeaderSize));
    in.setVersion(QDataStream::Qt_6_4);
    QStringList files;
    in >> files;
    socket->disconnect(this);
    if (in.status() != QDataStream::Ok || !in.atEnd()) {
        socket->abort();
        return;
    }
    socket->write(kAnswer);
    socket->flush();
    // The files are opened after this handler has returned (see the header).
    QMetaObject::invokeMethod(this, [this, files] { deliver(files); }, Qt::QueuedConnection);
}

void SingleInstance::deliver(const QStringList& files)
{
    if (files.isEmpty())
        emit showRequested();
    for (const QString& f : files)
        emit openRequested(f);
}
