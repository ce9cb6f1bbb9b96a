// One running program per user and display: who owns the hand-over channel,
// what a second start hands over, and what the owner accepts.
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QtEndian>
#include <atomic>
#include <optional>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <grp.h>
#include <QDir>
#include <memory>
#include <unistd.h>
#include <vector>

#include "SingleInstance.h"
#include "TempDir.h"

namespace {

bool waitUntil(const std::function<bool()>& done, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QTest::qWait(10);
    return done();
}

// The second start runs in a thread of its own: it waits for the answer of
// the running program, which needs this thread's event loop.
SingleInstance::Outcome startInThread(const QStringList& channels, const QStringList& files, int timeoutMs = 3000)
{
    std::atomic<int> result{-1};
    const std::unique_ptr<QThread> second(QThread::create([&] {
        SingleInstance client(channels);
        result = int(client.start(files, timeoutMs));
    }));
    second->start();
    waitUntil([&] { return result != -1; }, timeoutMs + 2000);
    second->wait();
    return SingleInstance::Outcome(result.load());
}
SingleInstance::Outcome startInThread(const QString& channel, const QStringList& files, int timeoutMs = 3000)
{
    return startInThread(QStringList{channel}, files, timeoutMs);
}

// The running program in a process of its own (peer/SingleInstancePeer.cpp).
class Peer {
public:
    explicit Peer(const QString& channel)
    {
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral(QM_SINGLE_INSTANCE_PEER), {channel});
    }
    ~Peer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            ::kill(pid_t(m_process.processId()), SIGCONT);
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
    bool waitForLine(const QString& line, int ms = 10000)
    {
        return waitUntil(
            [&] {
                m_output += QString::fromUtf8(m_process.readAll());
                return m_output.split('\n').contains(line);
            },
            ms);
    }
    void signal(int sig) { ::kill(pid_t(m_process.processId()), sig); }
    bool waitForEnd() { return m_process.waitForFinished(5000); }
    QString output() const { return m_output; }

private:
    QProcess m_process;
    QString m_output;
};

class SingleInstanceTest : public ::testing::Test {
protected:
    TempDir tmp;
    QString channel() const { return tmp.file("quillmark-x11-_0"); }
};

TEST_F(SingleInstanceTest, SecondStartHandsOverItsFilesOrAsksForTheMainWindow)
{
    SingleInstance running(channel());
    ASSERT_EQ(running.start({}), SingleInstance::Outcome::Owner);
    EXPECT_TRUE(running.isOwner());
    QSignalSpy opened(&running, &SingleInstance::openRequested);
    QSignalSpy shown(&running, &SingleInstance::showRequested);

    const QStringList files = {"/home/anna/Schüler/Jürgen Weiß.qmkopfnoten", "/tmp/a b.rbd"};
    EXPECT_EQ(startInThread(channel(), files), SingleInstance::Outcome::HandedOver);
    ASSERT_TRUE(waitUntil([&] { return opened.count() == 2; }));
    EXPECT_EQ(opened.at(0).at(0).toString(), files[0]);
    EXPECT_EQ(opened.at(1).at(0).toString(), files[1]);
    EXPECT_EQ(shown.count(), 0);

    EXPECT_EQ(startInThread(channel(), {}), SingleInstance::Outcome::HandedOver);
    EXPECT_TRUE(waitUntil([&] { return shown.count() == 1; }));
    EXPECT_EQ(opened.count(), 2);

    // The line the second start prints.
    EXPECT_EQ(SingleInstance::handedOverLine(files), "Quillmark läuft auf dieser Anzeige schon; es öffnet die 2 Dateien.");
    EXPECT_EQ(SingleInstance::handedOverLine({}), "Quillmark läuft auf dieser Anzeige schon; sein Fenster wird gezeigt.");
}

// While the running program asks its quit question, a start waits for the
// answer however long the teacher takes (longer than its own answer time),
// and is told the truth: its files open after "Abbrechen", and not at all
// once the program ends.
TEST_F(SingleInstanceTest, AStartWaitsAsLongAsTheRunningProgramIsAsking)
{
    for (const auto decision : {SingleInstance::Answer::Take, SingleInstance::Answer::Refuse}) {
        TempDir folder;
        SingleInstance running(folder.file("quillmark-x11-_0"));
        ASSERT_EQ(running.start({}), SingleInstance::Outcome::Owner);
        running.setStillAskingInterval(100);
        SingleInstance::Answer answer = SingleInstance::Answer::Later;
        running.setAnswer([&answer] { return answer; });
        QSignalSpy opened(&running, &SingleInstance::openRequested);
        // The teacher answers after three times the start's answer time.
        QTimer::singleShot(1500, &running, [&] {
            answer = decision;
            running.answerWaitingRequests();
        });
        QElapsedTimer t;
        t.start();
        const SingleInstance::Outcome outcome =
            startInThread(folder.file("quillmark-x11-_0"), {"/tmp/a.qmkopfnoten"}, 500);
        EXPECT_GE(t.elapsed(), 1400);
        if (decision == SingleInstance::Answer::Take) {
            EXPECT_EQ(outcome, SingleInstance::Outcome::HandedOver);
            EXPECT_TRUE(waitUntil([&] { return opened.count() == 1; }));
        } else {
            EXPECT_EQ(outcome, SingleInstance::Outcome::Refused);
            QTest::qWait(50);
            EXPECT_EQ(opened.count(), 0);
        }
    }
}

// A folder unfit when the running program started may be fit now; a later
// start asks every folder for the running program before it takes one.
TEST_F(SingleInstanceTest, ARunningProgramIsFoundInALaterFolderWhenAnEarlierOneHasBecomeFit)
{
    struct Case {
        const char* what;
        std::function<void(const QString& folder)> unfit, fit;
    };
    const Case cases[] = {
        {"open to others", [](const QString& f) { ASSERT_EQ(::mkdir(QFile::encodeName(f).constData(), 0755), 0); },
         [](const QString& f) { ASSERT_EQ(::chmod(QFile::encodeName(f).constData(), 0700), 0); }},
        {"a file in its place",
         [](const QString& f) {
             QFile file(f);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         },
         [](const QString& f) {
             ASSERT_TRUE(QFile::remove(f));
             ASSERT_EQ(::mkdir(QFile::encodeName(f).constData(), 0700), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir folders;
        const QStringList channels = {folders.file("first/quillmark-x11-_0"), folders.file("second/quillmark-x11-_0")};
        c.unfit(folders.file("first"));
        SingleInstance running(channels);
        ASSERT_EQ(running.start({}), SingleInstance::Outcome::Owner);
        EXPECT_EQ(running.socketPath(), channels[1] + ".socket");
        QSignalSpy opened(&running, &SingleInstance::openRequested);

        c.fit(folders.file("first"));
        EXPECT_EQ(startInThread(channels, {"/tmp/a.qmkopfnoten"}), SingleInstance::Outcome::HandedOver);
        EXPECT_TRUE(waitUntil([&] { return opened.count() == 1; }));
        EXPECT_FALSE(QFileInfo::exists(channels[0] + ".socket"));
    }
}

TEST(SingleInstanceLines, WhatAStartThatEndsSays)
{
    const QStringList one = {"/tmp/a.qmkopfnoten"}, three = {"/tmp/a.qmk", "/tmp/b.qmk", "/tmp/c.qmk"};
    struct Case {
        QString line;
        const char* expected;
    };
    const Case cases[] = {
        {SingleInstance::handedOverLine(one), "Quillmark läuft auf dieser Anzeige schon; es öffnet die Datei."},
        // An address of another computer is handed over, but not opened there.
        {SingleInstance::handedOverLine({"/tmp/a.qmk", "file://schulserver/home/a.qmk", "b.qmk"}),
         "Quillmark läuft auf dieser Anzeige schon; es öffnet die Datei, aber nicht die 2 übrigen:\n"
         "„file://schulserver/home/a.qmk“ ist eine Datei auf einem anderen Computer („schulserver“). Quillmark öffnet "
         "nur Dateien dieses Computers; kopieren Sie die Datei bitte zuerst hierher.\n"
         "„b.qmk“ nennt keine Datei mit ihrem ganzen Pfad; Quillmark kann sie nicht öffnen."},
        {SingleInstance::handedOverLine({"file://schulserver/home/a.qmk"}),
         "Quillmark läuft auf dieser Anzeige schon; es öffnet die Datei nicht:\n"
         "„file://schulserver/home/a.qmk“ ist eine Datei auf einem anderen Computer („schulserver“). Quillmark öffnet "
         "nur Dateien dieses Computers; kopieren Sie die Datei bitte zuerst hierher."},
        {SingleInstance::notAnsweringLine(three),
         "Quillmark läuft auf dieser Anzeige schon, antwortet aber nicht. Es übernimmt die Dateien, sobald es wieder "
         "antwortet, außer es wird vorher beendet; dann öffnen Sie sie bitte noch einmal."},
        {SingleInstance::notAnsweringLine({}),
         "Quillmark läuft auf dieser Anzeige schon, antwortet aber nicht. Es zeigt sein Fenster, sobald es wieder "
         "antwortet, außer es wird vorher beendet."},
        {SingleInstance::notSentLine(one),
         "Quillmark läuft auf dieser Anzeige schon, antwortet aber nicht; die Datei wurde ihm nicht übergeben. Bitte "
         "öffnen Sie sie später noch einmal."},
        {SingleInstance::notSentLine(three),
         "Quillmark läuft auf dieser Anzeige schon, antwortet aber nicht; die 3 Dateien wurden ihm nicht übergeben. "
         "Bitte öffnen Sie sie später noch einmal."},
        {SingleInstance::notSentLine({}),
         "Quillmark läuft auf dieser Anzeige schon, antwortet aber nicht; die Bitte, sein Fenster zu zeigen, wurde ihm "
         "nicht übergeben."},
        {SingleInstance::refusedLine(one),
         "Quillmark wird auf dieser Anzeige gerade beendet und öffnet die Datei nicht mehr. Bitte öffnen Sie sie noch "
         "einmal, wenn es beendet ist."},
        {SingleInstance::refusedLine(three),
         "Quillmark wird auf dieser Anzeige gerade beendet und öffnet die 3 Dateien nicht mehr. Bitte öffnen Sie sie "
         "noch einmal, wenn es beendet ist."},
        {SingleInstance::refusedLine({}), "Quillmark wird auf dieser Anzeige gerade beendet und zeigt sein Fenster nicht mehr."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.line, QString::fromUtf8(c.expected));
}

TEST_F(SingleInstanceTest, TheChannelIsFreeOnceItsOwnerHasEnded)
{
    {
        SingleInstance first(channel());
        ASSERT_EQ(first.start({"/tmp/x.qmk"}, 200), SingleInstance::Outcome::Owner);
        EXPECT_TRUE(QFileInfo::exists(first.lockPath()));
        EXPECT_TRUE(QFileInfo::exists(first.socketPath()));
    }
    SingleInstance next(channel());
    EXPECT_EQ(next.start({}, 200), SingleInstance::Outcome::Owner);

    // An owner that was killed leaves its lock and socket behind; the next
    // start takes them over.
    const QString other = tmp.file("other");
    {
        Peer peer(other);
        ASSERT_TRUE(peer.waitForLine("owner")) << peer.output().toStdString();
        peer.signal(SIGKILL);
        ASSERT_TRUE(peer.waitForEnd());
    }
    ASSERT_TRUE(QFileInfo::exists(other + ".socket"));
    SingleInstance after(other);
    EXPECT_EQ(after.start({}, 1000), SingleInstance::Outcome::Owner);
}

// The lock file's record of the computer a channel's owner runs on.
QByteArray recordOf(const QString& host, const QByteArray& boot)
{
    return "host " + host.toUtf8() + "\nboot " + boot + "\n";
}

TEST_F(SingleInstanceTest, OwningTheChannelSyncsNothingToTheDisk)
{
    // A start waits for nothing the disk does: the lock is the kernel's, on
    // a file that only names this computer, never synced (a lock file synced
    // to the disk took tens of milliseconds of every start on a busy
    // machine).
    {
        SingleInstance first(channel());
        ASSERT_EQ(first.start({}, 200), SingleInstance::Outcome::Owner);
        QFile lock(first.lockPath());
        ASSERT_TRUE(lock.open(QIODevice::ReadOnly));
        EXPECT_EQ(lock.readAll(), recordOf(QSysInfo::machineHostName(), QSysInfo::bootUniqueId()));
        EXPECT_EQ(startInThread(channel(), {}), SingleInstance::Outcome::HandedOver);
    }
    EXPECT_FALSE(QFileInfo::exists(channel() + ".lock"));

    // A lock file nobody holds, whatever it holds, is taken over.
    {
        QFile left(channel() + ".lock");
        ASSERT_TRUE(left.open(QIODevice::WriteOnly));
        left.write("4711\nquillmark\nother-host\n");
    }
    SingleInstance next(channel());
    EXPECT_EQ(next.start({}, 200), SingleInstance::Outcome::Owner);
}

TEST_F(SingleInstanceTest, AStalledOwnerKeepsItsChannelAndTakesTheFilesWhenItGoesOn)
{
    Peer peer(channel());
    ASSERT_TRUE(peer.waitForLine("owner")) << peer.output().toStdString();
    peer.signal(SIGSTOP);

    // Alive but not answering: no second owner, however often it is tried.
    for (const QString& file : {QStringLiteral("/tmp/eins.qmkopfnoten"), QStringLiteral("/tmp/zwei.qmkopfnoten")}) {
        SingleInstance second(channel());
        QElapsedTimer t;
        t.start();
        EXPECT_EQ(second.start({file}, 400), SingleInstance::Outcome::NotAnswering);
        EXPECT_LT(t.elapsed(), 3000);
        EXPECT_FALSE(second.isOwner());
        EXPECT_TRUE(QFileInfo::exists(second.socketPath()));
    }

    peer.signal(SIGCONT);
    EXPECT_TRUE(peer.waitForLine("open /tmp/eins.qmkopfnoten")) << peer.output().toStdString();
    EXPECT_TRUE(peer.waitForLine("open /tmp/zwei.qmkopfnoten")) << peer.output().toStdString();
    SingleInstance third(channel());
    EXPECT_EQ(third.start({"/tmp/drei.qmkopfnoten"}, 5000), SingleInstance::Outcome::HandedOver);
    EXPECT_TRUE(peer.waitForLine("open /tmp/drei.qmkopfnoten")) << peer.output().toStdString();
}

TEST_F(SingleInstanceTest, StartsBeyondAStoppedOwnersQueueAreToldTheirFilesWereNotHandedOver)
{
    Peer peer(channel());
    ASSERT_TRUE(peer.waitForLine("owner")) << peer.output().toStdString();
    peer.signal(SIGSTOP);

    // More starts at once than the stopped owner's queue of connections holds.
    constexpr int kStarts = 60;  // Qt's queue holds 50
    std::vector<int> outcomes(kStarts, -1);
    {
        std::vector<std::unique_ptr<QThread>> starts;
        for (int i = 0; i < kStarts; ++i) {
            starts.emplace_back(QThread::create([&, i] {
                SingleInstance start(channel());
                outcomes[size_t(i)] = int(start.start({QStringLiteral("/tmp/datei%1.qmkopfnoten").arg(i)}, 1500));
            }));
            starts.back()->start();
        }
        for (const auto& start : starts)
            start->wait();
    }
    QStringList promised, refused;
    for (int i = 0; i < kStarts; ++i) {
        const QString line = QStringLiteral("open /tmp/datei%1.qmkopfnoten").arg(i);
        if (outcomes[size_t(i)] == int(SingleInstance::Outcome::NotAnswering))
            promised << line;
        else if (outcomes[size_t(i)] == int(SingleInstance::Outcome::NotSent))
            refused << line;
        else
            ADD_FAILURE() << "start " << i << " ended with " << outcomes[size_t(i)];
    }
    EXPECT_FALSE(promised.isEmpty());
    EXPECT_FALSE(refused.isEmpty()) << "the owner's queue never filled";

    // Every start that was told its files would be taken has them taken; no
    // other file arrives.
    peer.signal(SIGCONT);
    for (const QString& line : promised)
        EXPECT_TRUE(peer.waitForLine(line)) << line.toStdString() << " was promised but never arrived";
    SingleInstance after(channel());
    EXPECT_EQ(after.start({"/tmp/danach.qmkopfnoten"}, 5000), SingleInstance::Outcome::HandedOver);
    EXPECT_TRUE(peer.waitForLine("open /tmp/danach.qmkopfnoten")) << peer.output().toStdString();
    for (const QString& line : refused)
        EXPECT_FALSE(peer.output().split('\n').contains(line)) << line.toStdString() << " was said not to be handed over";
}

TEST_F(SingleInstanceTest, AnOwnerWithoutASocketIsToldAsNotHandedOverWithExitCodeTwo)
{
    // The lock is held, but nobody listens: the owner is still making its
    // socket, or lost it. Nothing lies in a socket for it.
    const int lock = ::open(QFile::encodeName(channel() + ".lock").constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    for (const QStringList& files : {QStringList{"/tmp/x.qmkopfnoten"}, QStringList{}}) {
        SingleInstance second(channel());
        QElapsedTimer t;
        t.start();
        EXPECT_EQ(second.startOrHandOver(files, 300), std::optional<int>(2));
        EXPECT_GE(t.elapsed(), 250) << "the owner was given its time to make its socket";
        EXPECT_FALSE(second.isOwner());
    }
    ::close(lock);
}

// A home shared by two computers, with the channel folder in a TMPDIR there:
// the program on the other computer holds the lock of its channel, and its
// socket refuses every connection from here. It is not this display's
// program: a start goes on to the next folder at once, its own runtime
// folder among them. A record of this computer (its program still making its
// socket) is waited for, as one of an earlier version that wrote none.
TEST_F(SingleInstanceTest, AChannelHeldByAProgramOnAnotherComputerIsPassedBy)
{
    const QByteArray otherBoot = "0c0ffee0-0000-4000-8000-000000000042";
    struct Case {
        const char* what;
        QByteArray record;  // in the shared folder's lock file
        bool ownRuntimeFolder;
        std::optional<SingleInstance::Outcome> outcome;  // none: owner in the next folder
    };
    const Case cases[] = {
        {"another computer's program, the start has a runtime folder", recordOf("anderer-pc", otherBoot), true, {}},
        {"another computer's program, the next temporary folder", recordOf("anderer-pc", otherBoot), false, {}},
        // Cloned computers in a school's lab share their host name.
        {"a computer of the same name", recordOf(QSysInfo::machineHostName(), otherBoot), false, {}},
        {"this computer's program making its socket",
         recordOf(QSysInfo::machineHostName(), QSysInfo::bootUniqueId()), false,
         SingleInstance::Outcome::NotSent},
        {"a program that names no computer", "", false, SingleInstance::Outcome::NotSent},
    };
    ASSERT_FALSE(QSysInfo::bootUniqueId().isEmpty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TempDir folders = TempDir::forDeepSockets();
        const QString shared = folders.file("home/tmp/quillmark-1000/quillmark-x11-_0");
        const QString next = c.ownRuntimeFolder ? folders.file("run/quillmark-x11-_0")
                                                : folders.file("home/tmp/quillmark-1000-2/quillmark-x11-_0");
        ASSERT_TRUE(QDir().mkpath(QFileInfo(shared).absolutePath()));
        ASSERT_TRUE(QFile::setPermissions(QFileInfo(shared).absolutePath(),
                                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        // The other computer's program: its lock held, with its record...
        const int lock = ::open(QFile::encodeName(shared + ".lock").constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(lock, 0);
        ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
        ASSERT_EQ(::write(lock, c.record.constData(), size_t(c.record.size())), c.record.size());
        // ...and its socket, which nobody here listens on.
        const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray socketName = QFile::encodeName(shared + ".socket");
        std::memcpy(address.sun_path, socketName.constData(), size_t(socketName.size()));
        ASSERT_EQ(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

        QStringList channels = {shared, next};
        if (c.ownRuntimeFolder)
            channels = {next, shared};
        SingleInstance start(channels);
        // Before its answer time is up (it ends with "not sent" then).
        const SingleInstance::Outcome outcome = start.start({"/tmp/a.qmkopfnoten"}, 1500);
        if (c.outcome) {
            EXPECT_EQ(outcome, *c.outcome);
            EXPECT_FALSE(start.isOwner());
        } else {
            EXPECT_EQ(outcome, SingleInstance::Outcome::Owner);
            EXPECT_EQ(start.socketPath(), next + ".socket");
        }
        ::close(socket);
        ::close(lock);
    }

    // Where every folder is held so, the start runs alone and says why.
    const TempDir folders = TempDir::forDeepSockets();
    const QString shared = folders.file("quillmark-x11-_0");
    const int lock = ::open(QFile::encodeName(shared + ".lock").constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    const QByteArray record = recordOf("anderer-pc", otherBoot);
    ASSERT_EQ(::write(lock, record.constData(), size_t(record.size())), record.size());
    SingleInstance alone(shared);
    EXPECT_EQ(alone.start({}, 3000), SingleInstance::Outcome::Alone);
    EXPECT_EQ(alone.whyAlone(),
              QStringList{"Den Ordner „" + folders.path() + "“ nutzt schon Quillmark auf dem Computer „anderer-pc“."});
    ::close(lock);
}

// A raw client of the channel, for requests a second start never sends.
QByteArray header(const QByteArray& magic, quint32 length)
{
    char bytes[4];
    qToBigEndian(length, bytes);
    return magic + QByteArray(bytes, 4);
}

QByteArray fileList(const QStringList& files)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out << files;
    return payload;
}

TEST_F(SingleInstanceTest, TheOwnerReadsALengthFirstAndRefusesWhatIsTooLongOrMalformed)
{
    SingleInstance running(channel());
    ASSERT_EQ(running.start({}), SingleInstance::Outcome::Owner);
    QSignalSpy opened(&running, &SingleInstance::openRequested);
    QSignalSpy shown(&running, &SingleInstance::showRequested);

    const QByteArray valid = fileList({"/tmp/a.qmk"});
    struct Case {
        const char* what;
        QByteArray request;
        bool accepted;
    };
    const Case cases[] = {
        {"64 MiB announced", header("QMK1", 64u * 1024 * 1024) + QByteArray(4096, 'x'), false},
        {"just over the cap", header("QMK1", quint32(SingleInstance::kMaxRequestSize) + 1), false},
        {"another program's greeting", header("HTTP", quint32(valid.size())) + valid, false},
        {"garbage of the announced length", header("QMK1", 12) + QByteArray(12, '\xff'), false},
        // A list count of four thousand million files in twelve bytes: the
        // owner must not reserve room for them (the AddressSanitizer tree
        // stops at the allocation).
        {"a count beyond the bytes", header("QMK1", 4) + QByteArray(4, '\xff'), false},
        {"a count one beyond the bytes", header("QMK1", 8) + QByteArray::fromHex("0000000200000000"), false},
        {"more than the list", header("QMK1", quint32(valid.size() + 3)) + valid + "abc", false},
        {"a list in one go", header("QMK1", quint32(valid.size())) + valid, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = opened.count();
        QLocalSocket client;
        client.connectToServer(running.socketPath());
        ASSERT_TRUE(client.waitForConnected(2000));
        client.write(c.request);
        client.flush();
        ASSERT_TRUE(waitUntil([&] {
            return client.state() != QLocalSocket::ConnectedState || client.bytesAvailable() >= 2;
        }));
        if (c.accepted) {
            EXPECT_EQ(client.readAll(), "ok");
            EXPECT_TRUE(waitUntil([&] { return opened.count() == before + 1; }));
        } else {
            QTest::qWait(50);
            EXPECT_EQ(opened.count(), before);
            EXPECT_EQ(client.state(), QLocalSocket::UnconnectedState);
        }
    }

    // A request that comes in many small pieces is read once, whole.
    QStringList many;
    for (int i = 0; i < 2000; ++i)
        many << QStringLiteral("/home/anna/Schüler/Klasse 4b/Schüler %1.qmkopfnoten").arg(i);
    const QByteArray payload = fileList(many);
    ASSERT_LT(payload.size(), SingleInstance::kMaxRequestSize);
    const QByteArray request = header("QMK1", quint32(payload.size())) + payload;
    QLocalSocket client;
    client.connectToServer(running.socketPath());
    ASSERT_TRUE(client.waitForConnected(2000));
    const int before = opened.count();
    for (qsizetype at = 0; at < request.size(); at += 1000) {
        client.write(request.mid(at, 1000));
        client.flush();
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(waitUntil([&] { return opened.count() == before + 2000; }));
    EXPECT_EQ(opened.at(before + 1999).at(0).toString(), many.last());
    EXPECT_EQ(shown.count(), 0);
}

// A sender that connects with a socket of its own and does as it pleases.
class RawSender {
public:
    explicit RawSender(const QString& path)
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~RawSender() { leave(); }
    bool connected() const { return m_fd >= 0; }
    // True once the owner has closed the connection.
    bool closedByOwner() const
    {
        char byte = 0;
        return m_fd >= 0 && ::recv(m_fd, &byte, 1, MSG_DONTWAIT) == 0;
    }
    void send(const QByteArray& bytes)
    {
        EXPECT_EQ(::send(m_fd, bytes.constData(), size_t(bytes.size()), 0), bytes.size());
    }
    void leave()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
};

// Qt's warnings while it lives (the messages of its own thread).
class WarningsLogged {
public:
    WarningsLogged() : m_before(qInstallMessageHandler(&WarningsLogged::handle)) { s_log = &m_log; }
    ~WarningsLogged()
    {
        qInstallMessageHandler(m_before);
        s_log = nullptr;
    }
    const QStringList& log() const { return m_log; }

private:
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        if (s_log && type != QtDebugMsg && type != QtInfoMsg)
            *s_log << message;
    }
    static inline QStringList* s_log = nullptr;
    QStringList m_log;
    QtMessageHandler m_before;
};

TEST_F(SingleInstanceTest, SendersThatStallOrLeaveEarlyHoldUpNobody)
{
    const WarningsLogged warnings;
    {
        SingleInstance running(channel());
        ASSERT_EQ(running.start({}), SingleInstance::Outcome::Owner);
        QSignalSpy opened(&running, &SingleInstance::openRequested);

        const QByteArray valid = fileList({"/tmp/gegangen.qmkopfnoten"});
        RawSender silent(running.socketPath());
        RawSender halfHeader(running.socketPath());
        RawSender halfList(running.socketPath());
        RawSender cutOff(running.socketPath());
        RawSender gone(running.socketPath());
        for (const RawSender* s : {&silent, &halfHeader, &halfList, &cutOff, &gone})
            ASSERT_TRUE(s->connected());
        halfHeader.send("QM");
        halfList.send(header("QMK1", quint32(valid.size())) + valid.left(5));
        cutOff.send(header("QMK1", quint32(valid.size())) + valid.left(5));
        cutOff.leave();
        // A whole request, and gone before the answer: answering it must not
        // end the owner (SIGPIPE), and the file is still opened.
        gone.send(header("QMK1", quint32(valid.size())) + valid);
        gone.leave();

        // The stalled ones are still connected; a second start is served at once.
        QElapsedTimer t;
        t.start();
        EXPECT_EQ(startInThread(channel(), {"/tmp/danach.qmkopfnoten"}, 3000), SingleInstance::Outcome::HandedOver);
        EXPECT_LT(t.elapsed(), 2000);
        ASSERT_TRUE(waitUntil([&] { return opened.count() == 2; }));
        QStringList files;
        for (const QList<QVariant>& signal : opened)
            files << signal.at(0).toString();
        files.sort();
        EXPECT_EQ(files, QStringList({"/tmp/danach.qmkopfnoten", "/tmp/gegangen.qmkopfnoten"}));
    }
    // No connection is read after it was closed, not even as the owner ends.
    EXPECT_TRUE(warnings.log().isEmpty()) << warnings.log().join('\n').toStdString();
}

// A sender that stalls is dropped at the time limit, without a word in the
// log (the closed connection is not read again).
TEST_F(SingleInstanceTest, AStalledSenderIsDroppedAtTheTimeLimitAndNothingIsLogged)
{
    SingleInstance running(channel());
    running.setRequestTimeLimit(300);
    ASSERT_EQ(running.start({}), SingleInstance::Outcome::Owner);
    const WarningsLogged warnings;
    RawSender halfList(running.socketPath());
    ASSERT_TRUE(halfList.connected());
    halfList.send(header("QMK1", 40) + "abcde");
    RawSender silent(running.socketPath());
    ASSERT_TRUE(silent.connected());
    ASSERT_TRUE(waitUntil([&] { return halfList.closedByOwner() && silent.closedByOwner(); }));
    QTest::qWait(50);
    EXPECT_TRUE(warnings.log().isEmpty()) << warnings.log().join('\n').toStdString();
}

TEST_F(SingleInstanceTest, TheSocketIsForThisUserOnlyAndAPathTooLongForItLeavesTheStartAlone)
{
    {
        const mode_t before = ::umask(022);
        SingleInstance running(channel());
        const SingleInstance::Outcome outcome = running.start({});
        ::umask(before);
        ASSERT_EQ(outcome, SingleInstance::Outcome::Owner);
        struct stat socket {};
        ASSERT_EQ(::stat(QFile::encodeName(running.socketPath()).constData(), &socket), 0);
        EXPECT_TRUE(S_ISSOCK(socket.st_mode));
        EXPECT_EQ(socket.st_mode & 0077, 0u) << std::oct << socket.st_mode;
    }

    // sun_path holds 108 bytes: a longer path is neither cut short nor a
    // channel, and the start runs without one, as every later start does.
    const QString deep = tmp.file(QString(120, QLatin1Char('d')));
    for (int i = 0; i < 2; ++i) {
        SingleInstance start(deep);
        EXPECT_EQ(start.start({"/tmp/x.qmkopfnoten"}, 300), SingleInstance::Outcome::Alone);
        EXPECT_FALSE(start.isOwner());
        EXPECT_FALSE(QFileInfo::exists(start.lockPath()));
        EXPECT_TRUE(QDir(tmp.path()).entryList({"d*"}, QDir::AllEntries | QDir::System).isEmpty());
    }
}

TEST_F(SingleInstanceTest, ASecondStartSpeaksToAnOwnerOfAnEarlierVersion)
{
    // The earlier versions' owner: the lock held, and Qt's local server on
    // the socket, expecting these bytes and answering "ok".
    const int lock = ::open(QFile::encodeName(channel() + ".lock").constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    QLocalServer earlier;
    earlier.setSocketOptions(QLocalServer::UserAccessOption);
    ASSERT_TRUE(earlier.listen(channel() + ".socket"));
    QByteArray received;
    QObject::connect(&earlier, &QLocalServer::newConnection, [&] {
        QLocalSocket* socket = earlier.nextPendingConnection();
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [&received, socket] {
            received += socket->readAll();
            if (received.size() >= 8 && received.size() == 8 + qFromBigEndian<quint32>(received.constData() + 4))
                socket->write("ok");
        });
    });

    for (const QStringList& files : {QStringList{"/home/anna/Schüler/Jürgen Weiß.qmkopfnoten", "/tmp/b.rbd"},
                                     QStringList{}}) {
        received.clear();
        EXPECT_EQ(startInThread(channel(), files), SingleInstance::Outcome::HandedOver);
        const QByteArray list = fileList(files);
        EXPECT_EQ(received, header("QMK1", quint32(list.size())) + list);
    }
    ::close(lock);
}

// A program started before an update runs on in the folder its version
// named; a start after the update finds it there and takes no channel of
// its own.
TEST_F(SingleInstanceTest, AStartFindsAProgramRunningInAnEarlierVersionsFolder)
{
    const TempDir folders = TempDir::forDeepSockets();
    const QStringList earlier = SingleInstance::earlierChannelsFor(folders.file("tmp"), folders.file("cache"), 1000,
                                                                   "anna", "lehrerzimmer-3", "x11-:0");
    EXPECT_EQ(earlier, QStringList({folders.file("tmp/quillmark-1000-anna/quillmark-x11-_0"),
                                    folders.file("cache/quillmark-lehrerzimmer-3/quillmark-x11-_0")}));
    EXPECT_EQ(SingleInstance::earlierChannelsFor("/tmp", "", 1000, "", "pc", "x11-:0"), QStringList());
    const QStringList channels = {folders.file("run/quillmark-x11-_0")};
    for (const QString& old : earlier) {
        SCOPED_TRACE(old.toStdString());
        ASSERT_TRUE(QDir().mkpath(QFileInfo(old).absolutePath()));
        ASSERT_TRUE(QFile::setPermissions(QFileInfo(old).absolutePath(), QFileDevice::ReadOwner |
                                                                             QFileDevice::WriteOwner |
                                                                             QFileDevice::ExeOwner));
        SingleInstance running(old);
        ASSERT_EQ(running.start({}), SingleInstance::Outcome::Owner);
        QSignalSpy opened(&running, &SingleInstance::openRequested);

        std::atomic<int> result{-1};
        const std::unique_ptr<QThread> second(QThread::create([&] {
            SingleInstance start(channels);
            start.setEarlierChannels(earlier);
            result = int(start.start({"/tmp/a.qmkopfnoten"}, 3000));
        }));
        second->start();
        EXPECT_TRUE(waitUntil([&] { return result != -1; }, 5000));
        second->wait();
        EXPECT_EQ(SingleInstance::Outcome(result.load()), SingleInstance::Outcome::HandedOver);
        EXPECT_TRUE(waitUntil([&] { return opened.count() == 1; }));
        EXPECT_FALSE(QFileInfo::exists(channels[0] + ".socket"));
    }
}

TEST_F(SingleInstanceTest, TheChannelIsNamedAfterTheUsersNumberAndTheDisplay)
{
    struct Case {
        QStringList runtimeDirs;
        const char* display;
        const char* channel;
    };
    const Case cases[] = {
        {{"/run/user/1000"}, "x11-:0", "/run/user/1000/quillmark-x11-_0"},
        {{"/run/user/1000"}, "x11-:1", "/run/user/1000/quillmark-x11-_1"},
        {{"/run/user/1000"}, "wayland-wayland-0", "/run/user/1000/quillmark-wayland-wayland-0"},
        {{"/run/user/1000"}, "x11-remote.example:10", "/run/user/1000/quillmark-x11-remote.example_10"},
        {{"", "/run/user/1000"}, "x11-:0", "/run/user/1000/quillmark-x11-_0"},
        {{"/run/user/1000", "/run/user/1000"}, "x11-:0", "/run/user/1000/quillmark-x11-_0"},
        {{}, "x11-:0", "/tmp/quillmark-1000/quillmark-x11-_0"},
        {{""}, "x11-:0", "/tmp/quillmark-1000/quillmark-x11-_0"},
    };
    for (const Case& c : cases) {
        const QStringList channels = SingleInstance::channelsFor(c.runtimeDirs, "/tmp", 1000, c.display);
        EXPECT_EQ(channels.value(0), QString(c.channel));
        // Then the temporary folder's names of the user's number, the first
        // and, where another user holds it, the next ones.
        const QString name = "quillmark-" + channels.value(0).section("quillmark-", -1);
        EXPECT_EQ(channels.mid(channels.size() - SingleInstance::kTempFolders),
                  QStringList({"/tmp/quillmark-1000/" + name, "/tmp/quillmark-1000-2/" + name,
                               "/tmp/quillmark-1000-3/" + name, "/tmp/quillmark-1000-4/" + name}));
        EXPECT_EQ(channels.size(), SingleInstance::kTempFolders + (c.channel[1] == 'r' ? 1 : 0));
    }

    struct Display {
        const char* platform;
        const char* x11;
        const char* wayland;
        const char* name;
    };
    const Display displays[] = {
        {"xcb", ":0", "", "x11-:0"},
        {"xcb", ":0.0", "wayland-0", "x11-:0"},  // the screen number does not count
        {"xcb", ":1", "", "x11-:1"},
        {"xcb", "localhost:10.0", "", "x11-localhost:10"},
        // The local socket however it is written.
        {"xcb", "unix:960", "", "x11-:960"},
        {"xcb", "unix:960.0", "", "x11-:960"},
        {"xcb", "unix/:960", "", "x11-:960"},
        {"xcb", "unix/unix:960.1", "", "x11-:960"},
        {"xcb", ":0960", "", "x11-:960"},
        // Through TCP: ssh's forwarded displays, which need not be the local
        // server of that number.
        {"xcb", "LocalHost:10", "", "x11-localhost:10"},
        {"xcb", "tcp/localhost:10", "", "x11-localhost:10"},
        {"xcb", "schulserver:0.0", "", "x11-schulserver:0"},
        {"wayland", ":0", "wayland-1", "wayland-wayland-1"},
        {"wayland-egl", "", "", "wayland-wayland-0"},
        {"offscreen", ":0", "", "offscreen"},
        {"", ":3", "", "x11-:3"},
    };
    for (const Display& d : displays)
        EXPECT_EQ(SingleInstance::displayName(d.platform, d.x11, d.wayland), QString(d.name)) << d.platform << d.x11;

    // The system's temporary folder first, then TMPDIR's, once each.
    const QStringList both = SingleInstance::channelsFor({}, {"/tmp", "/home/anna/tmp/"}, 1000, "x11-:0");
    ASSERT_EQ(both.size(), 2 * SingleInstance::kTempFolders);
    EXPECT_EQ(both.first(), "/tmp/quillmark-1000/quillmark-x11-_0");
    EXPECT_EQ(both.at(SingleInstance::kTempFolders), "/home/anna/tmp/quillmark-1000/quillmark-x11-_0");
    EXPECT_EQ(SingleInstance::channelsFor({}, {"/tmp", "/tmp/"}, 1000, "x11-:0"),
              SingleInstance::channelsFor({}, "/tmp", 1000, "x11-:0"));
}

}  // namespace

namespace {

// The program's own channels (as main() finds them) of a user who is not
// the test's, in folders the test prepares as that user's or another's.
class ChannelFolders : public ::testing::Test {
protected:
    static constexpr uid_t kUser = 4711;
    static constexpr uid_t kOther = 4712;

    void SetUp() override
    {
        if (::getuid() != 0)
            GTEST_SKIP() << "only root makes folders of other users";
        // The user gets through the test's folder to the ones below.
        ASSERT_EQ(::chmod(QFile::encodeName(tmp.path()).constData(), 0711), 0);
        ASSERT_TRUE(QDir(tmp.path()).mkpath("tmp"));
        ASSERT_EQ(::chmod(QFile::encodeName(tmp.file("tmp")).constData(), 01777), 0);
        makeFolder("home", kUser, 0700);
    }

    void makeFolder(const QString& name, uid_t owner, mode_t mode)
    {
        ASSERT_TRUE(QDir(tmp.path()).mkpath(name));
        const QByteArray path = QFile::encodeName(tmp.file(name));
        ASSERT_EQ(::chown(path.constData(), owner, owner), 0);
        ASSERT_EQ(::chmod(path.constData(), mode), 0);
    }
    void makeLink(const QString& name, const QString& target)
    {
        ASSERT_TRUE(QFile::link(tmp.file(target), tmp.file(name)));
        ASSERT_EQ(::lchown(QFile::encodeName(tmp.file(name)).constData(), kUser, kUser), 0);
    }

    // A start of the user's; its output once it owns the channel or ended.
    // Without a `user` the start has no USER, as from a launcher that sets
    // none. The test's "tmp" stands for /tmp; TMPDIR is the test's folder
    // `tmpdir`, none when that is empty.
    std::unique_ptr<QProcess> start(const QString& runtimeDir, const QStringList& files = {},
                                    const QString& user = "anna", const QString& display = ":77",
                                    const QString& tmpdir = "tmp")
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("XDG_RUNTIME_DIR");
        if (!runtimeDir.isEmpty())
            env.insert("XDG_RUNTIME_DIR", runtimeDir);
        env.remove("TMPDIR");
        if (!tmpdir.isEmpty())
            env.insert("TMPDIR", tmp.file(tmpdir));
        env.insert("QM_PEER_SYSTEM_TMP", tmp.file("tmp"));
        env.insert("HOME", tmp.file("home"));
        env.insert("XDG_CACHE_HOME", tmp.file("home/.cache"));
        env.remove("USER");
        if (!user.isEmpty())
            env.insert("USER", user);
        env.insert("DISPLAY", display);
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->setChildProcessModifier([] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(kUser) != 0 || ::setuid(kUser) != 0)
                ::_exit(99);
        });
        process->start(QStringLiteral(QM_SINGLE_INSTANCE_PEER), QStringList{"-"} + files);
        return process;
    }
    static QString waitForOutput(QProcess& process)
    {
        QString output;
        waitUntil([&] {
            output += QString::fromUtf8(process.readAll());
            return output.contains("owner\n") || process.state() == QProcess::NotRunning;
        }, 10000);
        return output + QString::fromUtf8(process.readAll());
    }

    // A later start (in `runtimeDir`, as `user`) hands its file over to
    // `owner`, which opens it; then the owner ends.
    void expectHandedOverTo(QProcess& owner, const QString& runtimeDir, const QString& user = "anna",
                            const QString& display = ":77", const QString& tmpdir = "tmp")
    {
        const std::unique_ptr<QProcess> later = start(runtimeDir, {"/tmp/anna.qmkopfnoten"}, user, display, tmpdir);
        EXPECT_TRUE(later->waitForFinished(10000));
        EXPECT_EQ(QString::fromUtf8(later->readAll()), "handed over\n");
        QString opened;
        EXPECT_TRUE(waitUntil([&] {
            opened += QString::fromUtf8(owner.readAll());
            return opened.contains("open /tmp/anna.qmkopfnoten\n");
        }));
        owner.kill();
        owner.waitForFinished();
    }

    QString tempFolder(int n = 1) const
    {
        return tmp.file("tmp/quillmark-4711" + (n == 1 ? QString() : QStringLiteral("-%1").arg(n)));
    }

    // The channel's sockets stand some 50 bytes deep in it.
    TempDir tmp = TempDir::forDeepSockets();
};

TEST_F(ChannelFolders, OnlyAFolderOfTheUsersAloneHoldsTheChannelAndAnUnfitOneFallsBack)
{
    struct Case {
        const char* what;
        std::function<void()> prepare;
        QString runtimeDir;
        QString folder;  // where the channel is made
    };
    const QString run = tmp.file("run");
    const Case cases[] = {
        {"the session's runtime folder", [&] { makeFolder("run", kUser, 0700); }, run, run},
        {"no runtime folder", [] {}, "", tempFolder()},
        {"an unwritable runtime folder", [&] { makeFolder("run", kUser, 0500); }, run, tempFolder()},
        {"another user's runtime folder", [&] { makeFolder("run", kOther, 0700); }, run, tempFolder()},
        {"a runtime folder open to others", [&] { makeFolder("run", kUser, 0755); }, run, tempFolder()},
        {"the temporary folder's taken by another user",
         [&] { makeFolder("tmp/quillmark-4711", kOther, 0777); }, "", tempFolder(2)},
        {"a link planted in the temporary folder",
         [&] {
             makeFolder("elsewhere", kUser, 0700);
             makeLink("tmp/quillmark-4711", "elsewhere");
         },
         "", tempFolder(2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* name : {"run", "elsewhere", "tmp/quillmark-4711", "tmp/quillmark-4711-2"}) {
            QFile::remove(tmp.file(name));  // a link
            QDir(tmp.file(name)).removeRecursively();
        }
        c.prepare();

        const std::unique_ptr<QProcess> first = start(c.runtimeDir);
        const QString output = waitForOutput(*first);
        ASSERT_TRUE(output.contains("owner\n")) << output.toStdString();
        EXPECT_TRUE(output.startsWith("socket " + c.folder + "/quillmark-x11-_77.socket\n")) << output.toStdString();
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(c.folder).constData(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_uid, kUser);
        EXPECT_EQ(st.st_mode & 077, 0u);
        EXPECT_TRUE(QDir(tmp.file("elsewhere")).isEmpty()) << "nothing made where a link leads";

        // A later start finds the same channel and hands its file over.
        expectHandedOverTo(*first, c.runtimeDir);
    }
}

// One program per display, whatever the fall-back folders went through
// since it started and whatever the environment of a later start: the later
// start finds it and hands its file over.
TEST_F(ChannelFolders, ALaterStartFindsTheRunningProgramWhereverItsChannelIs)
{
    struct Case {
        const char* what;
        std::function<void()> prepare;  // before the first start
        QString firstRuntimeDir;
        QString folder;                 // where the first start's channel is
        std::function<void()> between;  // after it owns the channel
        QString laterRuntimeDir;
        QString laterUser;
    };
    const QString run = tmp.file("run");
    const Case cases[] = {
        {"the temporary folder was another user's and is gone",
         [&] { makeFolder("tmp/quillmark-4711", kOther, 0777); }, "", tempFolder(2),
         [&] { QDir(tempFolder()).removeRecursively(); }, "", "anna"},
        {"a later start without USER", [] {}, "", tempFolder(), [] {}, "", ""},
        {"a later start in a session with a runtime folder", [&] { makeFolder("run", kUser, 0700); }, "",
         tempFolder(), [] {}, run, "anna"},
        {"the runtime folder was open to others and is closed now", [&] { makeFolder("run", kUser, 0755); }, run,
         tempFolder(), [&] { ASSERT_EQ(::chmod(QFile::encodeName(run).constData(), 0700), 0); }, run, "anna"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* name : {"run", "tmp/quillmark-4711", "tmp/quillmark-4711-2"})
            QDir(tmp.file(name)).removeRecursively();
        c.prepare();

        const std::unique_ptr<QProcess> first = start(c.firstRuntimeDir);
        const QString output = waitForOutput(*first);
        ASSERT_TRUE(output.startsWith("socket " + c.folder + "/quillmark-x11-_77.socket\nowner\n"))
            << output.toStdString();
        c.between();

        expectHandedOverTo(*first, c.laterRuntimeDir, c.laterUser);
    }
}

// One program per display, however DISPLAY writes the display and whatever
// TMPDIR says: the first start takes the system's temporary folder, which a
// start without TMPDIR knows too.
TEST_F(ChannelFolders, OneProgramPerDisplayHoweverItsNamesAreWritten)
{
    ASSERT_TRUE(QDir(tmp.path()).mkpath("own-tmp"));
    ASSERT_EQ(::chmod(QFile::encodeName(tmp.file("own-tmp")).constData(), 01777), 0);
    struct Case {
        const char* what;
        QString firstDisplay, firstTmpdir, laterDisplay, laterTmpdir;
    };
    const Case cases[] = {
        {"\":N\" and \"unix:N\"", ":77", "tmp", "unix:77", "tmp"},
        {"\"unix:N.0\" and \":N\"", "unix:77.0", "tmp", ":77", "tmp"},
        {"a first start with TMPDIR and a later one without", ":77", "own-tmp", ":77", ""},
        {"a first start without TMPDIR and a later one with", ":77", "", ":77", "own-tmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* name : {"tmp/quillmark-4711", "own-tmp/quillmark-4711"})
            QDir(tmp.file(name)).removeRecursively();
        const std::unique_ptr<QProcess> first = start("", {}, "anna", c.firstDisplay, c.firstTmpdir);
        const QString output = waitForOutput(*first);
        ASSERT_TRUE(output.startsWith("socket " + tempFolder() + "/quillmark-x11-_77.socket\nowner\n"))
            << output.toStdString();
        expectHandedOverTo(*first, "", "anna", c.laterDisplay, c.laterTmpdir);
    }
}

// Another user's folder of the channel's name, with a lock held and a socket
// anyone may reach, as a program of that user would leave it: a start looks
// for its running program in folders of its own only, and tells nobody else
// its files.
TEST_F(ChannelFolders, AChannelInAnotherUsersFolderHearsNothing)
{
    makeFolder("tmp/quillmark-4711", kOther, 0777);
    const QString planted = tempFolder() + "/quillmark-x11-_77";
    const int lock = ::open(QFile::encodeName(planted + ".lock").constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::fchmod(lock, 0666), 0);
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    QLocalServer listener;
    listener.setSocketOptions(QLocalServer::WorldAccessOption);
    ASSERT_TRUE(listener.listen(planted + ".socket"));
    int heard = 0;
    QObject::connect(&listener, &QLocalServer::newConnection, [&] {
        while (QLocalSocket* socket = listener.nextPendingConnection()) {
            ++heard;
            socket->write("ok");
        }
    });

    const std::unique_ptr<QProcess> first = start("", {"/tmp/anna.qmkopfnoten"});
    const QString output = waitForOutput(*first);
    EXPECT_TRUE(output.startsWith("socket " + tempFolder(2) + "/quillmark-x11-_77.socket\nowner\n"))
        << output.toStdString();
    EXPECT_EQ(heard, 0);
    first->kill();
    first->waitForFinished();
    ::close(lock);
}

TEST_F(ChannelFolders, WithNoFitFolderTheStartRunsAloneAndSaysWhy)
{
    makeFolder("tmp/quillmark-4711", kOther, 0777);
    makeFolder("elsewhere", kUser, 0700);
    makeLink("tmp/quillmark-4711-2", "elsewhere");
    makeFolder("tmp/quillmark-4711-3", kUser, 0755);
    makeFolder("tmp/quillmark-4711-4", kOther, 0700);
    const std::unique_ptr<QProcess> alone = start("");
    ASSERT_TRUE(alone->waitForFinished(10000));
    EXPECT_EQ(alone->exitCode(), 3);
    EXPECT_EQ(QString::fromUtf8(alone->readAll()),
              "alone\n"
              "why Der Ordner „" + tempFolder() + "“ gehört einem anderen Benutzer.\n"
              "why Der Ordner „" + tempFolder(2) + "“ ist nur ein Verweis auf einen anderen Ort.\n"
              "why Der Ordner „" + tempFolder(3) + "“ ist auch für andere Benutzer offen.\n"
              "why Der Ordner „" + tempFolder(4) + "“ gehört einem anderen Benutzer.\n");
    EXPECT_TRUE(QDir(tmp.file("elsewhere")).isEmpty());
}

}  // namespace
