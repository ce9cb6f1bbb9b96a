#pragma once
// One running program per user. The first start listens on a local socket; a
// second start hands its file arguments (or, with none, a request to show the
// main window) to it and ends. This is how the hidden main window comes back.

#include <QObject>
#include <QStringList>

class QLocalServer;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& serverName, QObject* parent = nullptr);
    ~SingleInstance() override;

    // "quillmark-" and the user's name.
    static QString defaultServerName();

    // Hands `files` (absolute paths) to a running program; true when one took
    // them, so this start can end.
    bool forwardToRunning(const QStringList& files, int timeoutMs = 2000);
    // Becomes the running program; false when the socket cannot be made.
    bool listen();

signals:
    void openRequested(const QString& path);
    void showRequested();

private:
    void acceptConnection();
    QString m_name;
    QLocalServer* m_server = nullptr;
};
