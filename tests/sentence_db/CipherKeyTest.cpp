// The key of an encrypted file: derived by libcrypto as SQLCipher 3 derives
// it, and kept per passphrase and salt in a cache folder so that a later
// connection derives nothing; a kept key that does not open its file is
// dropped and derived anew, and a cache that cannot be written only costs
// time.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include "CipherKey.h"
#include "FifoWatch.h"
#include "SqlDatabase.h"
#include "SqliteLibrary.h"
#include "TempDir.h"

namespace {

const QByteArray kPassphrase("drofalix*Twelve");

// A file SQLCipher keyed from `passphrase`, with a table `t` of one row.
void makeKeyedFile(const QString& path, const QByteArray& passphrase)
{
    SqlDatabase db;
    db.setDatabaseFile(path);
    db.setEncryptionKey(passphrase);
    ASSERT_TRUE(db.createDatabaseFile());
    ASSERT_TRUE(db.execute(QStringLiteral("CREATE TABLE t (x TEXT)")));
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO t VALUES ('Satz')")));
}

QByteArray saltOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(cipherkey::kSaltSize) : QByteArray();
}

mode_t modeOf(const QString& path)
{
    struct stat st = {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

class CipherKey : public ::testing::Test {
protected:
    TempDir tmp;
    QString file = tmp.file(QStringLiteral("keyed.avo"));
    QString cacheFolder = tmp.file(QStringLiteral("cache/Quillmark/keys"));

    void SetUp() override { makeKeyedFile(file, kPassphrase); }

    // Connects to `file` with the cache folder; the keys derived meanwhile.
    // The connection tells whether its key was derived or kept.
    int connectDeriving(const QString& folder, bool* opened = nullptr)
    {
        SqlDatabase db;
        db.setDatabaseFile(file);
        db.setEncryptionKey(kPassphrase);
        db.setKeyCacheFolder(folder);
        const int before = cipherkey::derivations();
        const bool ok = db.connect();
        if (opened)
            *opened = ok;
        EXPECT_TRUE(ok) << db.errorMessage().toStdString();
        const int derived = cipherkey::derivations() - before;
        if (ok) {
            const auto rows = db.select(QStringLiteral("SELECT x FROM t"));
            EXPECT_TRUE(rows && rows->rowCount() == 1);
            EXPECT_EQ(db.keyOrigin(), derived ? SqlDatabase::KeyOrigin::Derived : SqlDatabase::KeyOrigin::Kept);
        }
        return derived;
    }
    QString keptFile() const { return cipherkey::KeyCache(cacheFolder).fileOf(kPassphrase, saltOf(file)); }
};

}  // namespace

// The derived raw key opens what SQLCipher keyed from the passphrase, and the
// key of another salt or passphrase does not.
TEST_F(CipherKey, TheDerivedKeyIsTheOneSqlCipherDerives)
{
    const QByteArray salt = saltOf(file);
    ASSERT_EQ(salt.size(), cipherkey::kSaltSize);
    EXPECT_EQ(cipherkey::saltOfFile(file), salt);
    const SqliteLibrary& api = sqliteLibrary();
    ASSERT_TRUE(api.loaded()) << api.problem.toStdString();
    const auto opens = [&](const QByteArray& key) {
        sqlite3* handle = nullptr;
        bool ok = api.sqlite3_open_v2(QFile::encodeName(file).constData(), &handle, SQLITE_OPEN_READONLY, nullptr) ==
                      SQLITE_OK &&
                  api.sqlite3_key(handle, key.constData(), int(key.size())) == SQLITE_OK;
        ok = ok && api.sqlite3_exec(handle, "SELECT x FROM t", nullptr, nullptr, nullptr) == SQLITE_OK;
        api.sqlite3_close_v2(handle);
        return ok;
    };
    const QByteArray key = cipherkey::derive(kPassphrase, salt);
    ASSERT_EQ(key.size(), cipherkey::kKeySize);
    EXPECT_TRUE(cipherkey::rawKeyText(key).startsWith("x'"));
    EXPECT_EQ(cipherkey::rawKeyText(key).size(), 2 + 2 * cipherkey::kKeySize + 1);
    EXPECT_TRUE(opens(kPassphrase));
    EXPECT_TRUE(opens(cipherkey::rawKeyText(key)));
    QByteArray otherSalt = salt;
    otherSalt[0] = char(otherSalt[0] ^ 1);
    EXPECT_FALSE(opens(cipherkey::rawKeyText(cipherkey::derive(kPassphrase, otherSalt))));
    EXPECT_FALSE(opens(cipherkey::rawKeyText(cipherkey::derive("kvotrelin*47", salt))));

    // What has no salt (missing, short, a FIFO, a folder) gives none, and a
    // FIFO does not block.
    const QString fifo = tmp.file(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString shortFile = tmp.file(QStringLiteral("short.avo"));
    {
        QFile f(shortFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(salt.left(15));
    }
    for (const QString& noSalt : {tmp.file(QStringLiteral("missing.avo")), shortFile, fifo, tmp.path()})
        EXPECT_TRUE(cipherkey::saltOfFile(noSalt).isEmpty()) << noSalt.toStdString();
}

// The first connection derives the key and keeps it, readable by the user
// only, in a folder of the user's only; later ones derive nothing.
TEST_F(CipherKey, AKeptKeyIsUsedAndNothingDerived)
{
    EXPECT_EQ(connectDeriving(cacheFolder), 1);
    ASSERT_TRUE(QFileInfo(keptFile()).isFile());
    EXPECT_EQ(QFileInfo(keptFile()).size(), cipherkey::kKeySize);
    EXPECT_EQ(modeOf(keptFile()), mode_t(0600));
    EXPECT_EQ(modeOf(cacheFolder), mode_t(0700));
    // Written atomically: nothing but the key's file is left in the folder.
    EXPECT_EQ(QDir(cacheFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList({QFileInfo(keptFile()).fileName()}));

    EXPECT_EQ(connectDeriving(cacheFolder), 0);
    EXPECT_EQ(connectDeriving(cacheFolder), 0);

    // Another passphrase is never offered the key kept for this one.
    EXPECT_NE(cipherkey::KeyCache(cacheFolder).fileOf("kvotrelin*47", saltOf(file)), keptFile());
    SqlDatabase other;
    other.setDatabaseFile(file);
    other.setEncryptionKey("kvotrelin*47");
    other.setKeyCacheFolder(cacheFolder);
    EXPECT_FALSE(other.connect());
}

// A kept key that does not open its file (damaged, cut short, of another
// file) is dropped; the key is derived anew and kept in its place.
TEST_F(CipherKey, AKeptKeyThatDoesNotOpenTheFileIsDroppedAndDerivedAnew)
{
    ASSERT_EQ(connectDeriving(cacheFolder), 1);
    QFile kept(keptFile());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    const QByteArray right = kept.readAll();
    kept.close();

    const QString otherFile = tmp.file(QStringLiteral("other.avo"));
    makeKeyedFile(otherFile, kPassphrase);
    const QByteArray wrongKeys[] = {
        QByteArray(cipherkey::kKeySize, 'x'),
        right.left(10),
        cipherkey::derive(kPassphrase, saltOf(otherFile)),
    };
    for (const QByteArray& wrong : wrongKeys) {
        SCOPED_TRACE(wrong.size());
        ASSERT_TRUE(kept.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(kept.write(wrong), wrong.size());
        kept.close();
        EXPECT_EQ(connectDeriving(cacheFolder), 1);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), right);
        kept.close();
        EXPECT_EQ(connectDeriving(cacheFolder), 0);
    }
}

// Without a cache, or with one that cannot be made or written, every
// connection opens the file; it only derives the key each time.
TEST_F(CipherKey, ACacheThatCannotBeWrittenOnlyCostsTime)
{
    // Where a file stands in place of a folder, none can be made.
    const QString blocked = tmp.file(QStringLiteral("blocked"));
    {
        QFile f(blocked);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString readOnly = tmp.file(QStringLiteral("read-only"));
    ASSERT_TRUE(QDir().mkpath(readOnly));
    ASSERT_EQ(::chmod(QFile::encodeName(readOnly).constData(), 0500), 0);
    const bool rootWritesAnyway = ::geteuid() == 0;

    for (const QString& folder : {QString(), blocked + QStringLiteral("/keys"), readOnly}) {
        SCOPED_TRACE(folder.toStdString());
        EXPECT_EQ(connectDeriving(folder), 1);
        if (folder == readOnly && rootWritesAnyway)
            continue;
        EXPECT_EQ(connectDeriving(folder), 1);
    }
    ::chmod(QFile::encodeName(readOnly).constData(), 0700);
}

// A FIFO where the key is kept is no key: the connection neither waits on it
// nor fails, it derives the key.
TEST_F(CipherKey, AFifoWhereTheKeyIsKeptIsNoKey)
{
    ASSERT_TRUE(QDir().mkpath(cacheFolder));
    const FifoWatch fifo(keptFile());
    ASSERT_TRUE(fifo.made());
    EXPECT_EQ(connectDeriving(cacheFolder), 1);
    EXPECT_FALSE(fifo.released()) << "the connection waited on the FIFO";
}

// No key is derived for a plain SQLite file: it cannot open with one.
TEST_F(CipherKey, APlainFileDerivesNothing)
{
    const QString plain = tmp.file(QStringLiteral("plain.avo"));
    {
        SqlDatabase db;
        db.setDatabaseFile(plain);
        ASSERT_TRUE(db.createDatabaseFile());
        ASSERT_TRUE(db.execute(QStringLiteral("CREATE TABLE t (x TEXT)")));
    }
    SqlDatabase db;
    db.setDatabaseFile(plain);
    db.setEncryptionKey(kPassphrase);
    db.setKeyCacheFolder(cacheFolder);
    const int before = cipherkey::derivations();
    EXPECT_FALSE(db.connect());
    EXPECT_EQ(cipherkey::derivations(), before);
    EXPECT_FALSE(QFileInfo::exists(cacheFolder));
    db.setEncryptionKey(QByteArray());
    EXPECT_TRUE(db.connect());
    EXPECT_EQ(db.keyOrigin(), SqlDatabase::KeyOrigin::None);
}
