// Recovery copies of two programs sharing one home (two displays, a remote
// and a local desktop): each copy is one file with its own claimed name, so
// no copy replaces another and no description names another pupil's file;
// a running program holds the copies it keeps or brought back, so another
// program neither brings them back nor deletes them; the copies of a program
// that has ended come back once, with the next start that looks. The folder
// and its files are the user's alone.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <iostream>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QJsonObject>

#include "Claims.h"
#include "FullDisk.h"
#include "KeptTexts.h"
#include "RecoveryCopies.h"
#include "TempDir.h"

namespace {

template <class F>
bool waitUntil(F condition, int ms = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > ms)
            return false;
        QThread::msleep(10);
    }
    return true;
}

// The other program (tests/recovery/peer), holding what it kept or took until
// it ends.
class Peer {
public:
    explicit Peer(const QStringList& args)
    {
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral(QM_RECOVERY_COPY_PEER), args);
    }
    ~Peer() { kill(); }
    bool waitForLine(const QString& start, int ms = 30000)
    {
        return waitUntil(
            [&] {
                m_process.waitForReadyRead(10);
                m_output += QString::fromUtf8(m_process.readAll());
                for (const QString& line : m_output.split('\n'))
                    if (line.startsWith(start))
                        return true;
                return false;
            },
            ms);
    }
    // The pupils it brought back.
    QStringList took() const
    {
        QStringList names;
        for (const QString& line : m_output.split('\n'))
            if (line.startsWith("took "))
                names << line.mid(5);
        return names;
    }
    // Ended as a crash ends it: nothing of its own is tidied.
    void kill()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    QString output() const { return m_output; }

private:
    QProcess m_process;
    QString m_output;
};

QByteArray documentOf(const QString& name)
{
    return "<QuillmarkKopfnoten><Vorname>" + name.toUtf8() + "</Vorname></QuillmarkKopfnoten>";
}

// Keeps the pupils <prefix>1 … <prefix><count> in `store`; their ids.
QStringList keep(recovery::Store& store, const QString& prefix, int count)
{
    QStringList ids;
    for (int n = 1; n <= count; ++n) {
        const QString name = prefix + QString::number(n);
        QString error;
        const QString id = store.claim(&error);
        EXPECT_FALSE(id.isEmpty()) << error.toStdString();
        EXPECT_TRUE(store.write({id, documentOf(name), "/schule/" + name + ".qmkopfnoten", name, {}}, &error))
            << error.toStdString();
        ids << id;
    }
    return ids;
}

QStringList names(const QList<recovery::Copy>& copies)
{
    QStringList found;
    for (const recovery::Copy& copy : copies)
        found << copy.pupilName;
    found.sort();
    return found;
}

QStringList pupils(const QString& prefix, int count)
{
    QStringList all;
    for (int n = 1; n <= count; ++n)
        all << prefix + QString::number(n);
    all.sort();
    return all;
}

mode_t modeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

class RecoveryCopiesTest : public ::testing::Test {
protected:
    QStringList filesIn(const QString& pattern) const
    {
        return QDir(folder).entryList({pattern}, QDir::Files, QDir::Name);
    }
    static QByteArray bytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    TempDir home;
    const QString folder = home.file("daten/Wiederherstellung");
};

TEST_F(RecoveryCopiesTest, TwoProgramsKeepingCopiesAtOnceNeverReplaceOrMixThem)
{
    // Both programs keep 40 pupils at the same moment.
    Peer other({"keep", folder, "b", "40"});
    recovery::Store ours(folder);
    const QStringList ourIds = keep(ours, "a", 40);
    ASSERT_TRUE(other.waitForLine("kept 40")) << other.output().toStdString();

    // Every pupil has a copy of its own, whose description names the file
    // of the pupil its document holds.
    const QStringList copies = filesIn("*.qmkopie");
    ASSERT_EQ(copies.size(), 80);
    QStringList kept;
    for (const QString& name : copies) {
        const QByteArray copy = bytes(folder + '/' + name);
        const QByteArray pupil = copy.mid(copy.indexOf("\nname=") + 6).split('\n').first();
        EXPECT_TRUE(copy.contains("\nfile=/schule/" + pupil + ".qmkopfnoten\n")) << copy.toStdString();
        EXPECT_TRUE(copy.contains("<Vorname>" + pupil + "</Vorname>")) << copy.toStdString();
        kept << QString::fromUtf8(pupil);
    }
    kept.sort();
    EXPECT_EQ(kept, pupils("a", 40) + pupils("b", 40));

    // While both run, a third start brings back none of them; neither
    // program deletes or writes a copy of the other.
    {
        recovery::Store third(folder);
        EXPECT_TRUE(third.takeUnheld().isEmpty());
    }
    recovery::Store starting(folder);
    EXPECT_TRUE(starting.takeUnheld().isEmpty());
    starting.remove(ourIds.first());
    EXPECT_FALSE(starting.write({ourIds.first(), documentOf("x"), {}, "x", {}}));
    EXPECT_EQ(filesIn("*.qmkopie").size(), 80);
}

TEST_F(RecoveryCopiesTest, TheCopiesOfAnEndedProgramComeBackOnceWithTheNextStart)
{
    Peer ended({"keep", folder, "b", "30"});
    ASSERT_TRUE(ended.waitForLine("kept 30")) << ended.output().toStdString();
    recovery::Store running(folder);
    keep(running, "a", 5);
    ended.kill();

    // Two programs start at once: each of the ended one's pupils comes back
    // in exactly one of them; the running program's copies stay with it.
    Peer second({"take", folder});
    recovery::Store first(folder);
    const QList<recovery::Copy> back = first.takeUnheld();
    ASSERT_TRUE(second.waitForLine("taken ")) << second.output().toStdString();
    QStringList all = names(back) + second.took();
    all.sort();
    EXPECT_EQ(all, pupils("b", 30)) << second.output().toStdString();
    for (const recovery::Copy& copy : back) {
        EXPECT_EQ(copy.documentFile, "/schule/" + copy.pupilName + ".qmkopfnoten");
        EXPECT_EQ(copy.document, documentOf(copy.pupilName));
    }

    // A later start finds none left to bring back while both run.
    recovery::Store later(folder);
    EXPECT_TRUE(later.takeUnheld().isEmpty());

    // Once both have ended, their pupils come back with the next that looks,
    // again only once; the running program's five stay with it.
    second.kill();
    for (const recovery::Copy& copy : back)
        first.release(copy.id);
    QList<recovery::Copy> again = later.takeUnheld();
    EXPECT_EQ(again.size(), 30) << "the ended programs' pupils, not the running one's";
    EXPECT_TRUE(recovery::Store(folder).takeUnheld().isEmpty());
}

TEST_F(RecoveryCopiesTest, ADeletedCopyTakesItsNameAlongAndLeavesTheOthers)
{
    recovery::Store ours(folder);
    const QStringList ids = keep(ours, "a", 2);
    Peer other({"keep", folder, "b", "1"});
    ASSERT_TRUE(other.waitForLine("kept 1")) << other.output().toStdString();

    ours.remove(ids[0]);
    EXPECT_EQ(filesIn("*.qmkopie").size(), 2);
    EXPECT_EQ(filesIn("*.sperre").size(), 2) << "its name goes with it";
    EXPECT_FALSE(ours.holds(ids[0]));
    EXPECT_TRUE(ours.holds(ids[1]));
}

TEST_F(RecoveryCopiesTest, TheFolderAndItsCopiesAreTheUsersAlone)
{
    const mode_t umask = ::umask(022);
    // An earlier version made the folder and its copies open to all.
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    QFile oldCopy(folder + "/schueler-1.qmkopfnoten");
    ASSERT_TRUE(oldCopy.open(QIODevice::WriteOnly));
    oldCopy.write(documentOf("Anna"));
    oldCopy.close();
    ASSERT_EQ(modeOf(oldCopy.fileName()), 0644u);

    recovery::Store store(folder);
    const QStringList ids = keep(store, "a", 1);
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(folder + '/' + ids[0] + ".qmkopie"), 0600u);
    EXPECT_EQ(modeOf(folder + '/' + ids[0] + ".sperre"), 0600u);
    // Rewritten, still the user's alone.
    keep(store, "a", 1);
    for (const QString& name : filesIn("*.qmkopie"))
        EXPECT_EQ(modeOf(folder + '/' + name), 0600u) << name.toStdString();

    // A new folder too, and an earlier copy once brought back.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    recovery::Store next(folder);
    EXPECT_EQ(next.takeUnheld().size(), 1);
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(oldCopy.fileName()), 0600u);
    const QString fresh = home.file("neu/Wiederherstellung");
    recovery::Store elsewhere(fresh);
    keep(elsewhere, "c", 1);
    EXPECT_EQ(modeOf(fresh), 0700u);
    ::umask(umask);
}

TEST_F(RecoveryCopiesTest, CopiesOfTheEarlierTwoFileFormComeBackAndGoWhenKeptAnew)
{
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const auto& [file, text] : {std::pair<const char*, QByteArray>{"schueler-2.qmkopfnoten", documentOf("Anna")},
                                     {"schueler-2.info", "file=/schule/Anna.qmkopfnoten\nname=Anna Muster\nseen=0a0b\n"}}) {
        QFile f(folder + '/' + file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    recovery::Store store(folder);
    QList<recovery::Copy> back = store.takeUnheld();
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back[0].document, documentOf("Anna"));
    EXPECT_EQ(back[0].documentFile, "/schule/Anna.qmkopfnoten");
    EXPECT_EQ(back[0].pupilName, "Anna Muster");
    EXPECT_EQ(back[0].seenOnDisk, QByteArray("\x0a\x0b"));
    EXPECT_TRUE(recovery::Store(folder).takeUnheld().isEmpty()) << "held by the program that brought it back";

    // Kept anew: one file in the present form.
    back[0].document = documentOf("Anna B");
    ASSERT_TRUE(store.write(back[0]));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList({"schueler-2.qmkopie", "schueler-2.sperre"}));
    store.remove(back[0].id);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList());
}

TEST_F(RecoveryCopiesTest, ADamagedCopyIsNamedAndLeftWhereItIs)
{
    recovery::Store writer(folder);
    const QString id = keep(writer, "a", 1).first();
    writer.release(id);
    // Cut short.
    const QString file = folder + '/' + id + ".qmkopie";
    const QByteArray whole = bytes(file);
    QFile cut(file);
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(whole.chopped(5));
    cut.close();

    recovery::Store next(folder);
    QStringList unreadable;
    EXPECT_TRUE(next.takeUnheld(&unreadable).isEmpty());
    EXPECT_EQ(unreadable, QStringList({file}));
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_FALSE(next.holds(id)) << "a later start may look again";
}

TEST_F(RecoveryCopiesTest, ANameClaimedByAProgramThatEndedBeforeWritingIsTidiedAway)
{
    {
        recovery::Store ended(folder);
        EXPECT_FALSE(ended.claim().isEmpty());
    }
    recovery::Store running(folder);
    const QString held = running.claim();
    recovery::Store next(folder);
    EXPECT_TRUE(next.takeUnheld().isEmpty());
    EXPECT_EQ(filesIn("*.sperre"), QStringList({held + ".sperre"})) << "the running program's name stays";
}

TEST_F(RecoveryCopiesTest, WhereFileLocksFailTwoProgramsStillKeepTheirCopiesApartAndAnEndedOnesComeBack)
{
    // A home on a share that keeps no locks (tests/app/shim).
    const QString share = home.file("ohne-sperren/Wiederherstellung");
    Peer other({"keep", share, "b", "5"});
    recovery::Store running(share);
    const QStringList ours = [&] {
        QStringList ids;
        for (int n = 1; n <= 3; ++n) {
            QString error;
            const QString id = running.claim(&error);
            EXPECT_FALSE(id.isEmpty()) << error.toStdString();
            EXPECT_TRUE(running.write({id, documentOf("a" + QString::number(n)), {}, "a" + QString::number(n), {}},
                                      &error))
                << error.toStdString();
            ids << id;
        }
        return ids;
    }();
    ASSERT_TRUE(other.waitForLine("kept 5")) << other.output().toStdString();
    // One name per copy, nothing piled up; the reason is known.
    const auto list = [&](const char* pattern) { return QDir(share).entryList({pattern}, QDir::Files); };
    EXPECT_EQ(list("*.qmkopie").size(), 8);
    EXPECT_EQ(list("*.sperre").size(), 8);
    EXPECT_TRUE(running.lockTrouble().contains("keine Dateisperren verfügbar")) << running.lockTrouble().toStdString();

    // While both run, a third start takes none of their copies.
    EXPECT_TRUE(recovery::Store(share).takeUnheld().isEmpty());

    // The other one ends; two programs start at once: each of its pupils
    // comes back in exactly one of them, and the running one keeps its own.
    other.kill();
    Peer second({"take", share});
    recovery::Store first(share);
    const QList<recovery::Copy> back = first.takeUnheld();
    ASSERT_TRUE(second.waitForLine("taken ")) << second.output().toStdString();
    QStringList all = names(back) + second.took();
    all.sort();
    EXPECT_EQ(all, pupils("b", 5)) << second.output().toStdString();
    for (const recovery::Copy& copy : back)
        EXPECT_EQ(copy.document, documentOf(copy.pupilName));
    for (const QString& id : ours)
        EXPECT_TRUE(running.holds(id));
    EXPECT_EQ(list("*.qmkopie").size(), 8);
    EXPECT_EQ(list("*.sperre").size(), 8) << list("*").join(' ').toStdString();

    // A copy brought back is written and deleted by the program holding it.
    if (!back.isEmpty()) {
        recovery::Copy again = back.first();
        again.document = documentOf("neu");
        EXPECT_TRUE(first.write(again));
        first.remove(again.id);
        EXPECT_EQ(list("*.qmkopie").size(), 7);
        EXPECT_EQ(list("*.sperre").size(), 7);
    }
}

// Kept sentence rows and criterion texts share the copies' claim: on a home
// whose file system keeps no locks, those of a killed program are offered at
// the next start, once, and those of a running program are not.
TEST_F(RecoveryCopiesTest, WhereFileLocksFailTheKeptTextsOfAKilledProgramComeBackAtTheNextStart)
{
    const QString share = home.file("ohne-sperren/Wiederherstellung");
    const struct {
        const char* kind;
        QString prefix, suffix;
    } stores[] = {
        {"kept sentence rows", "formulierungen-", ".qmformulierungen"},
        {"kept criterion texts", "kriterientexte-", ".qmkriterientexte"},
    };
    for (const auto& store : stores) {
        SCOPED_TRACE(store.kind);
        Peer killed({"keeptext", share, store.prefix, store.suffix, "vom beendeten Programm"});
        ASSERT_TRUE(killed.waitForLine("kept ")) << killed.output().toStdString();
        Peer running({"keeptext", share, store.prefix, store.suffix, "vom laufenden Programm"});
        ASSERT_TRUE(running.waitForLine("kept ")) << running.output().toStdString();
        EXPECT_TRUE(kept::claim(share, store.prefix, store.suffix).isEmpty()) << "both programs run";

        killed.kill();
        QList<std::shared_ptr<kept::Claim>> offered = kept::claim(share, store.prefix, store.suffix);
        ASSERT_EQ(offered.size(), 1);
        EXPECT_EQ(offered[0]->content.value("text").toString(), "vom beendeten Programm");
        EXPECT_TRUE(kept::claim(share, store.prefix, store.suffix).isEmpty()) << "offered here already";

        // Let go ("Später"), it comes again; deleted, it is gone.
        offered.clear();
        offered = kept::claim(share, store.prefix, store.suffix);
        ASSERT_EQ(offered.size(), 1);
        EXPECT_TRUE(kept::remove(offered[0]->file));
        offered.clear();
        running.kill();
        EXPECT_EQ(kept::claim(share, store.prefix, store.suffix).size(), 1) << "the other one's, now it has ended";
        EXPECT_EQ(QDir(share).entryList({store.prefix + "*.lock"}, QDir::Files).size(), 0) << "nothing piled up";
    }
}

// Who may take what a program left: the record in its lock file decides,
// also where the lock is free. A record of another computer is never taken
// (where locks hold only on each computer, the other one's lock is not seen
// here); a record of the same host name and machine id but another boot is
// this computer after a restart only where no other computer can see the
// folder, or where the same network card is named; else it may be a
// computer made from the same image, and its pupil waits for it.
TEST_F(RecoveryCopiesTest, WhatAProgramLeftIsTakenOnlyWhenItsRecordShowsItHasEnded)
{
    const QByteArray ours = claims::ownRecord();
    const auto with = [&](const QByteArray& key, const QByteArray& value) {
        QByteArray record;
        for (const QByteArray& line : ours.split('\n'))
            if (!line.isEmpty())
                record += (line.startsWith(key + '=') ? key + '=' + value : line) + '\n';
        return record;
    };
    const QByteArray anotherBoot = with("boot", "00000000-1111-2222-3333-444444444444");
    QByteArray ourCards;
    for (const QByteArray& line : ours.split('\n'))
        if (line.startsWith("cards="))
            ourCards = line.mid(6);
    const auto anotherBootWith = [&](const QByteArray& cards) {
        QByteArray record;
        for (const QByteArray& line : anotherBoot.split('\n'))
            if (!line.isEmpty())
                record += (line.startsWith("cards=") ? "cards=" + cards : line) + '\n';
        return record;
    };

    const struct {
        const char* holder;
        QByteArray record;
        bool takenOnALocalDisk, takenOnAShare;
    } records[] = {
        {"a program of this boot that still runs", ours, false, false},
        {"an ended program of this boot (its number now another program's)", with("start", "1"), true, true},
        {"an earlier version, naming no program", "", true, true},
        {"a program on another computer", with("host", "anderer-rechner"), false, false},
        {"another computer of the same name", with("machine", "00112233445566778899aabbccddeeff"), false, false},
        {"the same name and machine id, another boot and network card: a cloned computer, or this one "
         "restarted with another card",
         anotherBootWith("02:00:00:00:00:99"), true, false},
        {"the same name and machine id, another boot, no network card named", anotherBootWith(""), true, false},
        {"this computer before a restart (the same network card)", anotherBootWith(ourCards), true,
         !ourCards.isEmpty()},
    };
    const struct {
        const char* home;
        QString folder;
        bool shared;
    } homes[] = {
        {"a local disk", home.file("lokal/Wiederherstellung"), false},
        {"a network home whose locks hold only on each computer", home.file("nur-hier-gesperrt/Wiederherstellung"),
         true},
        {"a network home without locks", home.file("ohne-sperren/Wiederherstellung"), true},
    };
    const auto writeRecord = [](const QString& lockFile, const QByteArray& record) {
        QFile file(lockFile);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(record);
    };
    if (ourCards.isEmpty())
        std::cout << "this computer names no network card: a restart is told only on a local disk\n";
    for (const auto& place : homes) {
        for (const auto& r : records) {
            SCOPED_TRACE(std::string(place.home) + ": " + r.holder);
            const bool taken = place.shared ? r.takenOnAShare : r.takenOnALocalDisk;
            QDir(place.folder).removeRecursively();

            // A recovery copy left with this record.
            QString id;
            {
                recovery::Store left(place.folder);
                id = left.claim();
                ASSERT_FALSE(id.isEmpty());
                ASSERT_TRUE(left.write({id, documentOf("Anna"), {}, "Anna", {}}));
            }
            writeRecord(place.folder + '/' + id + ".sperre", r.record);
            recovery::Store next(place.folder);
            const QList<recovery::Copy> back = next.takeUnheld();
            EXPECT_EQ(back.size(), taken ? 1 : 0) << "copy";
            EXPECT_TRUE(QFile::exists(place.folder + '/' + (taken ? back.value(0).id : id) + ".qmkopie"));

            // Kept criterion texts left with this record.
            QString keptFile;
            {
                kept::File left("kriterientexte-", ".qmkriterientexte");
                ASSERT_TRUE(left.write(place.folder, QJsonObject{{"text", "Arbeitet sauber"}}));
                keptFile = left.path();
            }
            writeRecord(keptFile + ".lock", r.record);
            const auto offered = kept::claim(place.folder, "kriterientexte-", ".qmkriterientexte");
            EXPECT_EQ(offered.size(), taken ? 1 : 0) << "kept texts";
            EXPECT_TRUE(QFile::exists(taken ? offered.value(0)->file : keptFile));
        }
    }
}

}  // namespace

namespace {

// A name whose owner record cannot be written (a full disk) is not claimed,
// and its lock file goes again: left behind, nothing would ever claim it.
TEST(Claims, ANameWhoseRecordCannotBeWrittenLeavesNoLockFile)
{
    FullDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason().toStdString();
    disk.fill();
    QString trouble;
    EXPECT_EQ(claims::make(disk.file("kopie.lock"), &trouble), -1);
    EXPECT_FALSE(QFile::exists(disk.file("kopie.lock"))) << disk.entries().join(' ').toStdString();
}

}  // namespace
