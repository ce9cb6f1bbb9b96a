#pragma once
// One running program per user and display. A lock file decides who owns the
// hand-over channel: the lock dies with its process, so a program that is
// alive but busy (stopped, or in a long modal moment) keeps its channel, and
// one that crashed leaves it to the next start. The owner listens on a local
// socket beside the lock (a Unix-domain stream socket only this user may
// reach); a second start hands its file arguments (or, with none, a request
// to show the main window) to it and ends. Neither side needs Qt Network: its
// libraries would cost every start a few milliseconds of loading.
//
// A request is "QMK1", its length (4 bytes, big-endian, at most
// kMaxRequestSize) and a QDataStream of the file list. The owner answers "ok"
// once it has read a whole request and hands the files on afterwards through
// a queued call, never inside the socket's own handlers: opening a file may
// show a message box whose event loop outlives the sender's connection.

#include <QObject>
#include <QStringList>
#include <memory>
#include <optional>

class QSocketNotifier;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `channel` is a path without extension: the lock is `channel`.lock, the
    // socket `channel`.socket.
    explicit SingleInstance(const QString& channel, QObject* parent = nullptr);
    ~SingleInstance() override;

    // The channel of this user on this display: in the session's
    // XDG_RUNTIME_DIR when there is one, else in a folder of the user's own in
    // the temporary folder; named after the display the program shows on.
    static QString defaultChannel();
    // The same from its parts (for tests): `runtimeDir` may be empty.
    static QString channelFor(const QString& runtimeDir, const QString& tempDir, const QString& user,
                              const QString& display);
    // The display of this program: X11's DISPLAY (without the screen
    // number), Wayland's WAYLAND_DISPLAY, or the platform's name.
    static QString currentDisplay();
    // The same from the platform's name and the two variables (for tests).
    static QString displayName(const QString& platform, const QString& x11, const QString& wayland);

    static constexpr qint64 kMaxRequestSize = 1024 * 1024;

    enum class Outcome {
        Owner,          // this start owns the channel and listens on it
        HandedOver,     // the running program took the request and answered
        NotAnswering,   // the running program holds the channel but did not answer in time
        Alone,          // no channel could be made; this start runs without one
    };
    // Becomes the owner, or hands `files` to the owner and waits for its
    // answer up to `answerTimeoutMs`.
    Outcome start(const QStringList& files, int answerTimeoutMs = 20000);
    // start() as main() uses it: nothing when this start runs on (owner or
    // alone); else the exit code of a start that ends, after its one line
    // (standard output when handed over, standard error when not answered).
    std::optional<int> startOrHandOver(const QStringList& files);
    // The line a start that handed over prints on standard output.
    static QString handedOverLine(const QStringList& files);
    // The line a start whose owner did not answer prints on standard error.
    static QString notAnsweringLine();

    bool isOwner() const { return m_listenFd >= 0; }
    QString socketPath() const { return m_channel + QStringLiteral(".socket"); }
    QString lockPath() const { return m_channel + QStringLiteral(".lock"); }

signals:
    void openRequested(const QString& path);
    void showRequested();

private:
    enum class Delivery { Delivered, NotAnswering, NoOwner };
    enum class Lock { Failed, Busy, Taken };
    bool tryToOwn();
    Lock takeLock();
    void releaseLock();
    Delivery handOver(const QStringList& files, int timeoutMs);
    bool listen();
    void acceptConnections();
    void deliver(const QStringList& files);

    QString m_channel;
    int m_lockFd = -1;  // the open lock file while we own the channel
    Lock m_lockState = Lock::Failed;
    int m_listenFd = -1;  // the listening socket while we own the channel
    QSocketNotifier* m_listener = nullptr;
};
