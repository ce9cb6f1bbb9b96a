#pragma once
// The encryption key of an SQLCipher 3 file, derived here the way SQLCipher
// derives it from the passphrase: PBKDF2-HMAC-SHA1 over the file's salt (its
// first 16 bytes), 64,000 rounds, 32 bytes. SQLCipher leaves the derivation
// to OpenSSL's PBKDF2, which copies three digest contexts, each on the heap,
// in every round; here a round copies two plain SHA-1 states, and opening a
// file takes some 30 ms less. The key goes to SQLCipher as a raw key
// ("x'…'"), which it takes as it is; pages and their HMAC are the same.

#include <QByteArray>
#include <QString>
#include <cstddef>

#include <openssl/sha.h>

namespace sqlcipherkey {

constexpr int kSaltSize = 16;
constexpr int kRounds = 64000;
constexpr int kKeySize = 32;

// OpenSSL's SHA-1, taken from the libcrypto that SQLCipher loaded.
struct Sha1 {
    int (*init)(SHA_CTX*) = nullptr;
    int (*update)(SHA_CTX*, const void*, size_t) = nullptr;
    int (*final)(unsigned char*, SHA_CTX*) = nullptr;

    bool usable() const { return init && update && final; }
};

// PBKDF2-HMAC-SHA1 (RFC 8018) of `length` bytes; empty when `sha1` is not
// usable or `rounds` or `length` is not positive.
QByteArray pbkdf2HmacSha1(const Sha1& sha1, const QByteArray& passphrase, const QByteArray& salt, int rounds,
                          int length);

// The raw key for SQLCipher ("x'" + 64 hex digits + "'") of a file that
// begins with `salt`; empty when `sha1` is not usable or the salt is short
// (a new or empty file: SQLCipher derives the key itself then).
QByteArray rawKey(const Sha1& sha1, const QByteArray& passphrase, const QByteArray& salt);

// The key to hand SQLCipher for the file at `path`: the raw key of its salt
// when it is a regular file that has one, else `passphrase` (a new or empty
// file gets its salt, and its key, from SQLCipher).
QByteArray keyForFile(const Sha1& sha1, const QByteArray& passphrase, const QString& path);

}  // namespace sqlcipherkey
