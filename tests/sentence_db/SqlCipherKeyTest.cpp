// A file's key derived as SQLCipher 3 derives it, with libcrypto's SHA-1 from
// the loaded SQLCipher: the test vectors of RFC 6070, OpenSSL's own PBKDF2
// with the files' parameters, and a file SQLCipher keyed from a passphrase
// opened with the raw key.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QFile>

#include <sys/stat.h>

#include "SqlCipherKey.h"
#include "SqlDatabase.h"
#include "SqliteLibrary.h"
#include "TempDir.h"

namespace {

const sqlcipherkey::Sha1& sha1()
{
    return sqliteLibrary().sha1;
}

QByteArray bytes(const char* text, int size = -1)
{
    return size < 0 ? QByteArray(text) : QByteArray(text, size);
}

TEST(SqlCipherKey, Rfc6070Vectors)
{
    ASSERT_TRUE(sqliteLibrary().loaded()) << sqliteLibrary().problem.toStdString();
    ASSERT_TRUE(sha1().usable()) << "SQLCipher's libcrypto has no SHA1_Init/Update/Final";
    struct Case {
        QByteArray passphrase, salt;
        int rounds, length;
        const char* hex;
    } const cases[] = {
        {bytes("password"), bytes("salt"), 1, 20, "0c60c80f961f0e71f3a9b524af6012062fe037a6"},
        {bytes("password"), bytes("salt"), 2, 20, "ea6c014dc72d6f8ccd1ed92ace1d41f0d8de8957"},
        {bytes("password"), bytes("salt"), 4096, 20, "4b007901b765489abead49d926f721d065a429c1"},
        {bytes("passwordPASSWORDpassword"), bytes("saltSALTsaltSALTsaltSALTsaltSALTsalt"), 4096, 25,
         "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
        {bytes("pass\0word", 9), bytes("sa\0lt", 5), 4096, 16, "56fa6aa75548099dcc37d7f03425e0c3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sqlcipherkey::pbkdf2HmacSha1(sha1(), c.passphrase, c.salt, c.rounds, c.length).toHex(),
                  QByteArray(c.hex))
            << c.passphrase.toStdString() << " " << c.rounds;
    EXPECT_TRUE(sqlcipherkey::pbkdf2HmacSha1(sqlcipherkey::Sha1(), bytes("password"), bytes("salt"), 1, 20).isEmpty());
    EXPECT_TRUE(sqlcipherkey::pbkdf2HmacSha1(sha1(), bytes("password"), bytes("salt"), 0, 20).isEmpty());
}

// The files' parameters, and a passphrase longer than SHA-1's block, against
// OpenSSL's PBKDF2, which SQLCipher uses.
TEST(SqlCipherKey, SameAsOpenSslWithTheFilesParameters)
{
    ASSERT_TRUE(sqliteLibrary().loaded()) << sqliteLibrary().problem.toStdString();
    void* crypto = ::dlopen(sqliteLibraryName(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(crypto, nullptr);
    using Pbkdf2 = int (*)(const char*, int, const unsigned char*, int, int, int, unsigned char*);
    const auto openssl = reinterpret_cast<Pbkdf2>(::dlsym(crypto, "PKCS5_PBKDF2_HMAC_SHA1"));
    ASSERT_NE(openssl, nullptr);
    const QByteArray salt = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    for (const QByteArray& passphrase : {QByteArray("drofalix*Twelve"), QByteArray(100, 'q'), QByteArray(64, 'x')}) {
        QByteArray expected(sqlcipherkey::kKeySize, '\0');
        ASSERT_EQ(openssl(passphrase.constData(), int(passphrase.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()),
                          sqlcipherkey::kRounds, int(expected.size()), reinterpret_cast<unsigned char*>(expected.data())),
                  1);
        EXPECT_EQ(sqlcipherkey::rawKey(sha1(), passphrase, salt + "rest of the file"),
                  "x'" + expected.toHex().toUpper() + "'")
            << passphrase.size();
    }
    ::dlclose(crypto);
    EXPECT_TRUE(sqlcipherkey::rawKey(sha1(), "drofalix*Twelve", salt.left(15)).isEmpty());
}

// A file SQLCipher keyed from a passphrase opens with the raw key of its
// salt, and not with that of another salt.
TEST(SqlCipherKey, TheRawKeyOpensAFileKeyedFromThePassphrase)
{
    TempDir tmp;
    const QString path = tmp.file(QStringLiteral("keyed.db"));
    const QByteArray passphrase("drofalix*Twelve");
    {
        SqlDatabase db;
        db.setDatabaseFile(path);
        db.setEncryptionKey(passphrase);
        ASSERT_TRUE(db.createDatabaseFile());
        ASSERT_TRUE(db.execute(QStringLiteral("CREATE TABLE t (x TEXT)")));
        ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO t VALUES ('Satz')")));
        ASSERT_TRUE(db.commit());
        db.close();
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray salt = file.read(sqlcipherkey::kSaltSize);
    file.close();

    const SqliteLibrary& api = sqliteLibrary();
    const auto opens = [&](const QByteArray& key) {
        sqlite3* handle = nullptr;
        bool ok = api.sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, SQLITE_OPEN_READONLY, nullptr) ==
                      SQLITE_OK &&
                  api.sqlite3_key(handle, key.constData(), int(key.size())) == SQLITE_OK;
        api.sqlite3_exec(handle, "PRAGMA cipher_compatibility = 3", nullptr, nullptr, nullptr);
        ok = ok && api.sqlite3_exec(handle, "SELECT x FROM t", nullptr, nullptr, nullptr) == SQLITE_OK;
        api.sqlite3_close_v2(handle);
        return ok;
    };
    EXPECT_TRUE(opens(passphrase));
    EXPECT_TRUE(opens(sqlcipherkey::rawKey(sha1(), passphrase, salt)));
    QByteArray otherSalt = salt;
    otherSalt[0] = char(otherSalt[0] ^ 1);
    EXPECT_FALSE(opens(sqlcipherkey::rawKey(sha1(), passphrase, otherSalt)));

    // The key for the file is the raw key of its salt; what has no salt
    // (missing, empty, short, a FIFO, a folder) or no SHA-1 keeps the
    // passphrase, and a FIFO does not block.
    EXPECT_EQ(sqlcipherkey::keyForFile(sha1(), passphrase, path), sqlcipherkey::rawKey(sha1(), passphrase, salt));
    const auto fileOf = [&](const char* name, const QByteArray& content) {
        QFile f(tmp.file(QString::fromLatin1(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return f.fileName();
    };
    const QString fifo = tmp.file(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& noSalt : {tmp.file(QStringLiteral("missing.db")), fileOf("empty.db", {}),
                                  fileOf("short.db", salt.left(15)), fifo, tmp.path()})
        EXPECT_EQ(sqlcipherkey::keyForFile(sha1(), passphrase, noSalt), passphrase) << noSalt.toStdString();
    EXPECT_EQ(sqlcipherkey::keyForFile(sqlcipherkey::Sha1(), passphrase, path), passphrase);

    // The wrapper takes the raw key for the existing file.
    SqlDatabase db;
    db.setDatabaseFile(path);
    db.setEncryptionKey(passphrase);
    EXPECT_TRUE(db.connect());
}

}  // namespace
