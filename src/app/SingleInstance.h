#pragma once
// One running program per user and display. A lock file decides who owns the
// hand-over channel: the lock dies with its process, so a program that is
// alive but busy (stopped, or in a long modal moment) keeps its channel, and
// one that crashed leaves it to the next start. The owner listens on a local
// socket beside the lock (QLocalServer; only this user may reach it); a
// second start hands its file arguments (or, with none, a request to show the
// main window) to it and ends.
//
// A request is "QMK1", its length (4 bytes, big-endian, at most
// kMaxRequestSize) and a QDataStream of the file list. The owner answers "ok"
// once it has read a whole request and hands the files on afterwards through
// a queued call, never inside the socket's own handlers: opening a file may
// show a message box whose event loop outlives the sender's connection.
//
// A request counts as handed over once all its bytes lie in the owner's end
// of the connection: an owner that is stopped reads them when it goes on. An
// owner whose queue of new connections stays full takes nothing, and a start
// says so rather than promise the files.

#include <QDeadlineTimer>
#include <QObject>
#include <QStringList>
#include <optional>

class QLocalServer;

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
    // The owner's queue of connections not yet taken.
    static constexpr int kListenBacklog = 50;
    // The most connections the owner reads at a time; later ones wait in the
    // queue, so senders that stall cannot use up the program's files.
    static constexpr int kMaxOpenConnections = 256;

    enum class Outcome {
        Owner,         // this start owns the channel and listens on it
        HandedOver,    // the running program took the request and answered
        NotAnswering,  // the request lies in the running program's socket, but it did not answer in time
        NotSent,       // the running program holds the channel, but (part of) the request never got into its socket
        Alone,         // no channel could be made; this start runs without one
    };
    // Becomes the owner, or hands `files` to the owner and waits for its
    // answer up to `answerTimeoutMs`.
    Outcome start(const QStringList& files, int answerTimeoutMs = 20000);
    // After NotSent: the files that did not reach the running program (all
    // of them, unless a list too long for one request was split).
    const QStringList& filesNotSent() const { return m_filesNotSent; }
    // start() as main() uses it: nothing when this start runs on (owner or
    // alone); else the exit code of a start that ends (0 handed over, 1 not
    // answered, 2 not sent), after its one line (standard output when handed
    // over, standard error otherwise).
    std::optional<int> startOrHandOver(const QStringList& files, int answerTimeoutMs = 20000);
    // The line a start that handed over prints on standard output.
    static QString handedOverLine(const QStringList& files);
    // The line a start whose request the owner holds but did not answer
    // prints on standard error.
    static QString notAnsweringLine(const QStringList& files);
    // The line a start prints on standard error when `notSent` of `files`
    // did not reach the owner.
    static QString notSentLine(const QStringList& files, const QStringList& notSent);

    bool isOwner() const { return m_server != nullptr; }
    QString socketPath() const { return m_channel + QStringLiteral(".socket"); }
    QString lockPath() const { return m_channel + QStringLiteral(".lock"); }

signals:
    void openRequested(const QString& path);
    void showRequested();

private:
    enum class Delivery { Delivered, NotAnswering, NotSent, NoOwner };
    enum class Lock { Failed, Busy, Taken };
    bool tryToOwn();
    Lock takeLock();
    void releaseLock();
    Delivery handOver(const QStringList& files, const QDeadlineTimer& deadline);
    bool listen();
    void takeConnections();
    void deliver(const QStringList& files);

    QString m_channel;
    int m_lockFd = -1;  // the open lock file while we own the channel
    Lock m_lockState = Lock::Failed;
    QLocalServer* m_server = nullptr;  // while we own the channel
    int m_openConnections = 0;
    QStringList m_filesNotSent;
};
