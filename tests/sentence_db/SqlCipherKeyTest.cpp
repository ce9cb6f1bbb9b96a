// A file's key derived as SQLCipher 3 derives it, with our own SHA-1: the
// test vectors of FIPS 180 and RFC 6070, OpenSSL's SHA-1 and PBKDF2 (from the
// libcrypto SQLCipher loads) with the files' parameters, and a file SQLCipher
// keyed from a passphrase opened with the raw key.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QFile>

#include <sys/stat.h>

#include "SqlCipherKey.h"
#include "SqlDatabase.h"
#include "SqliteLibrary.h"
#include "TempDir.h"

namespace {

// A file SQLCipher keyed from `passphrase`, with a table `t` of one row.
void makeKeyedFile(const QString& path, const QByteArray& passphrase)
{
    SqlDatabase db;
    db.setDatabaseFile(path);
    db.setEncryptionKey(passphrase);
    EXPECT_TRUE(db.createDatabaseFile());
    EXPECT_TRUE(db.execute(QStringLiteral("CREATE TABLE t (x TEXT)")));
    EXPECT_TRUE(db.execute(QStringLiteral("INSERT INTO t VALUES ('Satz')")));
    EXPECT_TRUE(db.commit());
}

QByteArray bytes(const char* text, int size = -1)
{
    return size < 0 ? QByteArray(text) : QByteArray(text, size);
}

// A function of the libcrypto that the loaded SQLCipher brought along.
template <typename Function>
Function libcrypto(const char* name)
{
    if (!sqliteLibrary().loaded())
        return nullptr;
    void* handle = ::dlopen(sqliteLibraryName(), RTLD_NOW | RTLD_NOLOAD);
    const auto function = handle ? reinterpret_cast<Function>(::dlsym(handle, name)) : nullptr;
    if (handle)
        ::dlclose(handle);  // SQLCipher stays loaded
    return function;
}

// Each test runs with the processor's SHA extensions, where it has them, and
// with the portable code.
class SqlCipherKeyDerivation : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        if (sqlcipherkey::allowShaExtensions(GetParam()) != GetParam())
            GTEST_SKIP() << "this processor has no SHA extensions";
    }
    void TearDown() override { sqlcipherkey::allowShaExtensions(true); }
};

INSTANTIATE_TEST_SUITE_P(Sha, SqlCipherKeyDerivation, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "ShaExtensions" : "Portable";
                         });

TEST_P(SqlCipherKeyDerivation, Sha1)
{
    // FIPS 180's examples, and the empty message.
    EXPECT_EQ(sqlcipherkey::sha1("abc").toHex(), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(sqlcipherkey::sha1("").toHex(), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(sqlcipherkey::sha1("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq").toHex(),
              "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    EXPECT_EQ(sqlcipherkey::sha1(QByteArray(1000000, 'a')).toHex(), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");

    // Every length up to three blocks: around each block's end and the
    // padding's limit.
    using Sha1 = unsigned char* (*)(const unsigned char*, size_t, unsigned char*);
    const auto openssl = libcrypto<Sha1>("SHA1");
    ASSERT_NE(openssl, nullptr) << sqliteLibrary().problem.toStdString();
    QByteArray data;
    for (int size = 0; size <= 200; ++size) {
        QByteArray expected(20, '\0');
        openssl(reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()),
                reinterpret_cast<unsigned char*>(expected.data()));
        EXPECT_EQ(sqlcipherkey::sha1(data).toHex(), expected.toHex()) << size;
        data.append(char(size * 7 + 1));
    }
}

TEST_P(SqlCipherKeyDerivation, Rfc6070Vectors)
{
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
        EXPECT_EQ(sqlcipherkey::pbkdf2HmacSha1(c.passphrase, c.salt, c.rounds, c.length).toHex(),
                  QByteArray(c.hex))
            << c.passphrase.toStdString() << " " << c.rounds;
    EXPECT_TRUE(sqlcipherkey::pbkdf2HmacSha1(bytes("password"), bytes("salt"), 0, 20).isEmpty());
    EXPECT_TRUE(sqlcipherkey::pbkdf2HmacSha1(bytes("password"), bytes("salt"), 1, 0).isEmpty());
}

// The files' parameters, and a passphrase longer than SHA-1's block, against
// OpenSSL's PBKDF2, which SQLCipher uses.
TEST_P(SqlCipherKeyDerivation, SameAsOpenSslWithTheFilesParameters)
{
    using Pbkdf2 = int (*)(const char*, int, const unsigned char*, int, int, int, unsigned char*);
    const auto openssl = libcrypto<Pbkdf2>("PKCS5_PBKDF2_HMAC_SHA1");
    ASSERT_NE(openssl, nullptr) << sqliteLibrary().problem.toStdString();
    const QByteArray salt = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    for (const QByteArray& passphrase : {QByteArray("drofalix*Twelve"), QByteArray(100, 'q'), QByteArray(64, 'x')}) {
        QByteArray expected(sqlcipherkey::kKeySize, '\0');
        ASSERT_EQ(openssl(passphrase.constData(), int(passphrase.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()),
                          sqlcipherkey::kRounds, int(expected.size()), reinterpret_cast<unsigned char*>(expected.data())),
                  1);
        EXPECT_EQ(sqlcipherkey::rawKey(passphrase, salt + "rest of the file"),
                  "x'" + expected.toHex().toUpper() + "'")
            << passphrase.size();
    }
    EXPECT_TRUE(sqlcipherkey::rawKey("drofalix*Twelve", salt.left(15)).isEmpty());
}

// A file SQLCipher keyed from a passphrase opens with the raw key of its
// salt, and not with that of another salt.
TEST(SqlCipherKey, TheRawKeyOpensAFileKeyedFromThePassphrase)
{
    TempDir tmp;
    const QByteArray passphrase("drofalix*Twelve");
    const QString path = tmp.file(QStringLiteral("keyed.db"));
    makeKeyedFile(path, passphrase);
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
    EXPECT_TRUE(opens(sqlcipherkey::rawKey(passphrase, salt)));
    QByteArray otherSalt = salt;
    otherSalt[0] = char(otherSalt[0] ^ 1);
    EXPECT_FALSE(opens(sqlcipherkey::rawKey(passphrase, otherSalt)));

    // The key for the file is the raw key of its salt; what has no salt
    // (missing, empty, short, a FIFO, a folder) keeps the passphrase, and a
    // FIFO does not block.
    EXPECT_EQ(sqlcipherkey::saltOfFile(path), salt);
    EXPECT_EQ(sqlcipherkey::keyForSalt(passphrase, salt), sqlcipherkey::rawKey(passphrase, salt));
    const auto fileOf = [&](const char* name, const QByteArray& content) {
        QFile f(tmp.file(QString::fromLatin1(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return f.fileName();
    };
    const QString fifo = tmp.file(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& noSalt : {tmp.file(QStringLiteral("missing.db")), fileOf("empty.db", {}),
                                  fileOf("short.db", salt.left(15)), fifo, tmp.path()}) {
        EXPECT_TRUE(sqlcipherkey::saltOfFile(noSalt).isEmpty()) << noSalt.toStdString();
        EXPECT_EQ(sqlcipherkey::keyForSalt(passphrase, sqlcipherkey::saltOfFile(noSalt)), passphrase);
    }

    // The wrapper takes the raw key for the existing file.
    SqlDatabase db;
    db.setDatabaseFile(path);
    db.setEncryptionKey(passphrase);
    EXPECT_TRUE(db.connect());
}

// A key prepared ahead serves only the file, salt and passphrase it was
// derived from: a file replaced since, or another passphrase, is keyed anew.
TEST(SqlCipherKey, APreparedKeyServesOnlyWhatItWasDerivedFor)
{
    TempDir tmp;
    const QByteArray passphrase("drofalix*Twelve");
    const QString path = tmp.file(QStringLiteral("keyed.db"));
    const QString other = tmp.file(QStringLiteral("other.db"));
    makeKeyedFile(path, passphrase);
    makeKeyedFile(other, passphrase);
    const auto prepared = [&](SqlDatabase& db) {
        db.setDatabaseFile(path);
        db.setEncryptionKey(passphrase);
        db.prepareKey();
    };

    SqlDatabase same;
    prepared(same);
    EXPECT_TRUE(same.connect());
    same.close();

    SqlDatabase wrongPassphrase;
    prepared(wrongPassphrase);
    wrongPassphrase.setEncryptionKey("kvotrelin*47");
    EXPECT_FALSE(wrongPassphrase.connect());

    SqlDatabase replaced;
    prepared(replaced);
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::copy(other, path));
    EXPECT_TRUE(replaced.connect()) << replaced.errorMessage().toStdString();
}

}  // namespace
