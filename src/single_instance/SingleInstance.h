#pragma once
// One running program per user and display. A lock file decides who owns the
// hand-over channel: the lock dies with its process, so a program that is
// alive but busy (stopped, or in a long modal moment) keeps its channel, and
// one that crashed leaves it to the next start. The owner listens on a local
// socket beside the lock (QLocalServer; only this user may reach it); a
// second start hands its file arguments (or, with none, a request to show the
// main window) to it and ends.
//
// The channel lives in a folder only this user may enter: the session's
// XDG_RUNTIME_DIR, else a folder of the user's own in the temporary folder
// (/tmp before the one TMPDIR names, so that starts with and without TMPDIR
// meet). A folder is taken only when it is a real directory (no link), owned
// by this user and closed to everyone else. A start asks every folder for a
// running program before it takes the first fit one, so that it finds the
// owner wherever the owner could start.
//
// The lock file names the computer of its owner (host name and boot id,
// written but never synced). A folder on a home that several computers share
// (a TMPDIR there) may hold the lock of a program on another computer, whose
// socket cannot be reached from here: that program is not this display's,
// and a start that cannot connect to it goes on to the next folder.
//
// One request and one answer: "QMK1", the length (4 bytes, big-endian, at
// most kMaxRequestSize) and a QDataStream of the file list; the answer is
// "ok" (the files will be opened) or "no" (the program is ending and opens
// nothing more). The owner answers before it opens anything and hands the
// files on afterwards through a queued call, never inside the socket's own
// handlers: opening a file may show a message box whose event loop outlives
// the sender's connection. While the program cannot tell yet (its quit
// question is open), the request waits for the answer, and the owner tells
// the start so (".." every few seconds), so that it waits as long as the
// teacher is asked.

#include <QDeadlineTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <optional>

class QLocalServer;
class QTimer;
class QLocalSocket;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `channel` is a path without extension: the lock is `channel`.lock, the
    // socket `channel`.socket.
    explicit SingleInstance(const QString& channel, QObject* parent = nullptr);
    // The first of `channels` whose folder is fit for it is used.
    explicit SingleInstance(const QStringList& channels, QObject* parent = nullptr);
    ~SingleInstance() override;

    // The channels of this user on this display, best first: in the session's
    // XDG_RUNTIME_DIR, then in /run/user/<uid> when that is another folder
    // and exists, then in the temporary folder's `quillmark-<uid>` (or, where
    // another user holds that name, `quillmark-<uid>-2` and on), first in
    // `systemTempDir`, then in the one TMPDIR names; each named after the
    // display the program shows on.
    static QStringList defaultChannels(const QString& systemTempDir = QStringLiteral("/tmp"));
    // The same from its parts (for tests): empty runtime folders are left out.
    static QStringList channelsFor(const QStringList& runtimeDirs, const QStringList& tempDirs, uint uid,
                                   const QString& display);
    static QStringList channelsFor(const QStringList& runtimeDirs, const QString& tempDir, uint uid,
                                   const QString& display)
    {
        return channelsFor(runtimeDirs, QStringList{tempDir}, uid, display);
    }
    // The channels earlier versions of the program took: in the temporary
    // folder's `quillmark-<uid>-<user>`, and in the cache folder's
    // `quillmark-<host>`. A program started before an update may still run
    // there, so a start asks them too, but never takes one.
    static QStringList earlierChannels();
    static QStringList earlierChannelsFor(const QString& tempDir, const QString& cacheDir, uint uid,
                                          const QString& user, const QString& host, const QString& display);
    void setEarlierChannels(const QStringList& channels) { m_earlierChannels = channels; }
    // How many names in the temporary folder a start tries.
    static constexpr int kTempFolders = 4;
    // The display of this program: X11's DISPLAY, Wayland's
    // WAYLAND_DISPLAY, or the platform's name. An X11 display is named the
    // same however DISPLAY writes it: ":0", "unix:0", "unix/:0", ":0.1"
    // (the screen does not count) and ":00" are one display. "localhost:0"
    // is another name: it reaches display 0 through TCP, which a local X
    // server rarely listens on, and ssh's forwarded displays are such names
    // (sshd, not the local server, listens there), so it may well be
    // another screen than ":0".
    static QString currentDisplay();
    // The same from the platform's name and the two variables (for tests).
    static QString displayName(const QString& platform, const QString& x11, const QString& wayland);

    static constexpr qint64 kMaxRequestSize = 1024 * 1024;

    enum class Outcome {
        Owner,         // this start owns the channel and listens on it
        HandedOver,    // the running program took the request and answered
        NotAnswering,  // the request lies in the running program's socket, but it did not answer in time
        NotSent,       // the running program holds the channel, but the request never got into its socket
        Refused,       // the running program is ending and opens nothing more
        Alone,         // no channel could be made; this start runs without one
    };
    // Becomes the owner, or hands `files` to the owner and waits for its
    // answer up to `answerTimeoutMs`.
    Outcome start(const QStringList& files, int answerTimeoutMs = 20000);
    // start() as main() uses it: nothing when this start runs on (owner or
    // alone); else the exit code of a start that ends (0 handed over, 1 not
    // answered, 2 not handed over), after its one line (standard output when
    // handed over, standard error otherwise).
    std::optional<int> startOrHandOver(const QStringList& files, int answerTimeoutMs = 20000);
    // The line a start that handed over prints on standard output.
    static QString handedOverLine(const QStringList& files);
    // The line a start whose request the owner holds but did not answer
    // prints on standard error.
    static QString notAnsweringLine(const QStringList& files);
    // The line a start prints on standard error when its request did not
    // reach the owner.
    static QString notSentLine(const QStringList& files);
    // The line a start prints on standard error when the owner is ending.
    static QString refusedLine(const QStringList& files);
    // After Alone: why, in the teacher's words, one line for each folder.
    const QStringList& whyAlone() const { return m_whyAlone; }

    bool isOwner() const { return m_server != nullptr; }
    QString socketPath() const { return m_channel + QStringLiteral(".socket"); }
    QString lockPath() const { return m_channel + QStringLiteral(".lock"); }

    // What the owner answers a whole request. By default every request is
    // taken.
    enum class Answer { Take, Refuse, Later };
    void setAnswer(std::function<Answer()> answer) { m_answer = std::move(answer); }
    // How often a start whose request waits hears that it still does.
    void setStillAskingInterval(int ms) { m_stillAskingIntervalMs = ms; }
    // How long a connection may take to send its whole request before it is
    // dropped (10 s).
    void setRequestTimeLimit(int ms) { m_requestTimeLimitMs = ms; }

public slots:
    // The requests that waited (Later) are answered anew.
    void answerWaitingRequests();

signals:
    void openRequested(const QString& path);
    void showRequested();

private:
    enum class Lock { Failed, Busy, Taken };
    bool tryToOwn(const QString& channel);
    // Hands `files` over when a program holds the current channel's lock;
    // nothing when none does, or when the one that does cannot be reached
    // and runs on another computer (then m_ownerElsewhere names it).
    std::optional<Outcome> reachOwner(const QStringList& files, const QDeadlineTimer& deadline);
    bool ownerHoldsLock() const;
    // The host of the current channel's owner when its lock names another
    // computer; empty when it names this one, or nothing.
    QString ownerElsewhere() const;
    Lock takeLock();
    void releaseLock();
    Outcome handOver(const QStringList& files, const QDeadlineTimer& deadline);
    void takeConnections();
    void read(QLocalSocket* socket);
    void answer(QLocalSocket* socket, const QStringList& files);

    QStringList m_channels;
    QStringList m_earlierChannels;  // only asked
    QString m_channel;  // the one in use, or the last one tried
    int m_lockFd = -1;  // the open lock file while we own the channel
    Lock m_lockState = Lock::Failed;
    QString m_ownerElsewhere;
    QLocalServer* m_server = nullptr;  // while we own the channel
    QStringList m_whyAlone;
    std::function<Answer()> m_answer;
    struct Waiting {
        QPointer<QLocalSocket> socket;
        QStringList files;
    };
    QList<Waiting> m_waiting;
    QTimer* m_stillAsking = nullptr;
    int m_stillAskingIntervalMs = 5000;
    int m_answerTimeoutMs = 20000;
    int m_requestTimeLimitMs = 10000;
};
