#include "SingleInstance.h"

#include <QDataStream>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>

#include <unistd.h>

namespace {
const QString kMagic = QStringLiteral("quillmark-open-1");
}

SingleInstance::SingleInstance(const QString& serverName, QObject* parent) : QObject(parent), m_name(serverName) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultServerName()
{
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = QString::number(::getuid());
    return QStringLiteral("quillmark-") + user;
}

bool SingleInstance::forwardToRunning(const QStringList& files, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out << kMagic << files;
    socket.write(data);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // The running program answers once it has read the request.
    if (!socket.waitForReadyRead(timeoutMs))
        return false;
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_name)) {
        // A socket left behind by a program that crashed: nobody answered in
        // forwardToRunning(), so it is safe to take it over.
        QLocalServer::removeServer(m_name);
        if (!m_server->listen(m_name))
            return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
    return true;
}

void SingleInstance::acceptConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        auto* in = new QDataStream(socket);
        in->setVersion(QDataStream::Qt_6_4);
        connect(socket, &QObject::destroyed, [in] { delete in; });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, in] {
            in->startTransaction();
            QString magic;
            QStringList files;
            *in >> magic >> files;
            if (!in->commitTransaction())
                return;  // the rest is still on its way
            socket->write("ok");
            socket->flush();
            if (magic != kMagic)
                return;
            if (files.isEmpty())
                emit showRequested();
            for (const QString& f : files)
                emit openRequested(f);
        });
    }
}
