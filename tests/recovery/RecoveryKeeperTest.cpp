// The keeper of the recovery copies, without windows: its worker writes and
// syncs each copy, in the order handed over; a deletion or a letting go is
// handed over too and never waits for the disk; a copy is on the disk before
// it takes the place of the last one; a sync that fails, or a job that fails
// on the way, is told and costs that copy only.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <sys/stat.h>

#include "RecoveryKeeper.h"
#include "TempDir.h"
#include "shim/SyncWatch.h"

namespace {

class RecoveryKeeperTest : public ::testing::Test {
protected:
    void SetUp() override { syncwatch::reset(); }
    void TearDown() override { syncwatch::reset(); }

    static recovery::Copy pupil(const QString& name)
    {
        recovery::Copy copy;
        copy.document = "<QuillmarkKopfnoten><Vorname>" + name.toUtf8() + "</Vorname></QuillmarkKopfnoten>";
        copy.pupilName = name;
        return copy;
    }
    // Keeps `name` as the copy of `key` and waits for the outcome.
    recovery::Keeper::Outcome keepNow(recovery::Keeper& keeper, recovery::Keeper::Key key, const QString& name)
    {
        std::optional<recovery::Keeper::Outcome> told;
        keeper.keep(key, pupil(name), [&](const recovery::Keeper::Outcome& o) { told = o; });
        keeper.finish();
        EXPECT_TRUE(told) << "not told";
        return told.value_or(recovery::Keeper::Outcome{});
    }
    QStringList files(const char* pattern = "*") const
    {
        return QDir(folder).entryList({pattern}, QDir::Files, QDir::Name);
    }
    QByteArray theCopy() const
    {
        const QStringList copies = files("*.qmkopie");
        QFile file(folder + '/' + copies.value(0));
        return copies.size() == 1 && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    TempDir home;
    const QString folder = home.file("Wiederherstellung");
};

TEST_F(RecoveryKeeperTest, ADeletionOrALettingGoIsHandedOverAndNeverWaitsForTheDisk)
{
    recovery::Keeper keeper(folder);
    const recovery::Keeper::Key saved = keeper.newKey();
    const recovery::Keeper::Key other = keeper.newKey();
    ASSERT_TRUE(keepNow(keeper, other, "Ben").written);

    // A disk that takes 400 ms a sync: the copy handed over just before
    // the save is still on its way.
    syncwatch::slowDown(400);
    keeper.keep(saved, pupil("Anna"));
    QElapsedTimer timer;
    timer.start();
    keeper.drop(saved);
    keeper.release(other);
    EXPECT_LT(timer.elapsed(), 100) << "the save waited for the disk";

    // Done in the order handed over: the saved pupil does not come back,
    // the other one stays for the next start, free.
    keeper.finish();
    EXPECT_EQ(files(), QStringList({files("*.qmkopie").value(0)}));
    EXPECT_TRUE(theCopy().contains("<Vorname>Ben</Vorname>"));
    syncwatch::reset();
    recovery::Keeper next(home.file("Wiederherstellung"));
    const auto back = next.takeUnheld();
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].second.pupilName, "Ben");
}

TEST_F(RecoveryKeeperTest, ASyncThatFailsIsToldAndTheLastCopyStays)
{
    recovery::Keeper keeper(folder);
    const recovery::Keeper::Key key = keeper.newKey();
    ASSERT_TRUE(keepNow(keeper, key, "Anna").written);

    syncwatch::failWith(EIO);
    const recovery::Keeper::Outcome failed = keepNow(keeper, key, "Anna Berg");
    EXPECT_FALSE(failed.written) << "counted as kept";
    EXPECT_EQ(failed.error, "Der Datenträger meldet einen Lese- oder Schreibfehler.");
    EXPECT_TRUE(theCopy().contains("<Vorname>Anna</Vorname>")) << theCopy().toStdString();
    // A pupil kept for the first time on that disk has no copy.
    const recovery::Keeper::Outcome fresh = keepNow(keeper, keeper.newKey(), "Ben");
    EXPECT_FALSE(fresh.written);
    EXPECT_FALSE(fresh.error.isEmpty());
    EXPECT_EQ(files("*.qmkopie").size(), 1);

    syncwatch::failWith(0);
    EXPECT_TRUE(keepNow(keeper, key, "Anna Berg").written);
    EXPECT_TRUE(theCopy().contains("<Vorname>Anna Berg</Vorname>"));
}

TEST_F(RecoveryKeeperTest, ACopyIsOnTheDiskBeforeItTakesThePlaceOfTheLastOne)
{
    recovery::Keeper keeper(folder);
    const recovery::Keeper::Key key = keeper.newKey();
    ASSERT_TRUE(keepNow(keeper, key, "Anna").written);
    syncwatch::reset();
    ASSERT_TRUE(keepNow(keeper, key, "Anna Berg").written);

    struct stat dir {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &dir), 0);
    const std::vector<syncwatch::Event> events = syncwatch::events();
    const auto renamed = std::find_if(events.begin(), events.end(), [](const syncwatch::Event& e) {
        return e.kind == syncwatch::Event::Rename && QString::fromStdString(e.name).endsWith(".qmkopie");
    });
    ASSERT_NE(renamed, events.end()) << "the copy was not renamed into place";
    const auto same = [](const syncwatch::Event& a, dev_t device, ino_t inode) {
        return a.kind == syncwatch::Event::Sync && a.device == device && a.inode == inode;
    };
    EXPECT_TRUE(std::any_of(events.begin(), renamed,
                            [&](const syncwatch::Event& e) { return same(e, renamed->device, renamed->inode); }))
        << "renamed into place before it was on the disk";
    EXPECT_TRUE(
        std::any_of(renamed, events.end(), [&](const syncwatch::Event& e) { return same(e, dir.st_dev, dir.st_ino); }))
        << "its new name was not synced";
}

TEST_F(RecoveryKeeperTest, AJobThatFailsOnTheWayCostsThatCopyOnly)
{
    recovery::Keeper keeper(folder);
    const recovery::Keeper::Key key = keeper.newKey();
    syncwatch::throwOnce();
    const recovery::Keeper::Outcome failed = keepNow(keeper, key, "Anna");
    EXPECT_FALSE(failed.written);
    EXPECT_FALSE(failed.error.isEmpty());

    // The worker goes on: the next copy is written, a deletion done.
    EXPECT_TRUE(keepNow(keeper, key, "Anna Berg").written);
    EXPECT_TRUE(theCopy().contains("<Vorname>Anna Berg</Vorname>"));
    keeper.drop(key);
    keeper.finish();
    EXPECT_TRUE(files().isEmpty()) << files().join(' ').toStdString();
}

}  // namespace
