#pragma once
// The encryption key of an SQLCipher 3 file, derived here the way SQLCipher
// derives it from the passphrase: PBKDF2-HMAC-SHA1 over the file's salt (its
// first 16 bytes), 64,000 rounds, 32 bytes. The key goes to SQLCipher as a
// raw key ("x'…'"), which it takes as it is; pages and their HMAC are the
// same.
//
// SHA-1 is our own here, so a key needs neither SQLCipher nor libcrypto
// loaded: a start derives it on a worker thread while Qt loads its libraries,
// and loads SQLCipher only after them (loading a library waits for any other
// thread's loading). It uses the processor's SHA extensions where x86 has
// them and computes the key's two blocks side by side: some 7 ms, where
// SQLCipher's own derivation through OpenSSL's PBKDF2 takes 30 or more.

#include <QByteArray>
#include <QString>

namespace sqlcipherkey {

constexpr int kSaltSize = 16;
constexpr int kRounds = 64000;
constexpr int kKeySize = 32;

// Whether SHA-1 may use the processor's SHA extensions (x86) where it has
// them, as it does unless told otherwise; tests check the portable code too.
// True when they are in use now.
bool allowShaExtensions(bool allowed);

// The SHA-1 digest (FIPS 180-4) of `data`, 20 bytes.
QByteArray sha1(const QByteArray& data);

// PBKDF2-HMAC-SHA1 (RFC 8018) of `length` bytes; empty when `rounds` or
// `length` is not positive.
QByteArray pbkdf2HmacSha1(const QByteArray& passphrase, const QByteArray& salt, int rounds, int length);

// The raw key for SQLCipher ("x'" + 64 hex digits + "'") of a file that
// begins with `salt`; empty when the salt is short (a new or empty file:
// SQLCipher derives the key itself then).
QByteArray rawKey(const QByteArray& passphrase, const QByteArray& salt);

// The first kSaltSize bytes of the file at `path`; empty when it is no
// regular file or is shorter. Never blocks, not even on a FIFO.
QByteArray saltOfFile(const QString& path);

// The key to hand SQLCipher for a file that begins with `salt` (saltOfFile):
// the raw key of that salt, else `passphrase` (a new or empty file gets its
// salt, and its key, from SQLCipher).
QByteArray keyForSalt(const QByteArray& passphrase, const QByteArray& salt);

}  // namespace sqlcipherkey
