#pragma once
// The key of an encrypted database file as SQLCipher 3 derives it from the
// passphrase: libcrypto's PBKDF2-HMAC-SHA1 over the file's salt (its first 16
// bytes), 64,000 rounds, 32 bytes. SQLCipher takes it as a raw key ("x'…'")
// as it is; pages and their HMAC are the same as with the passphrase.
//
// Deriving takes some tens of milliseconds (more on processors without SHA
// extensions), so the raw key of each salt is kept in a folder of the user's
// cache (readable by the user only), and a later start derives nothing. The
// passphrase is part of the program anyway: a kept key tells nothing new.

#include <QByteArray>
#include <QString>

namespace cipherkey {

constexpr int kSaltSize = 16;
constexpr int kRounds = 64000;
constexpr int kKeySize = 32;

// The first kSaltSize bytes of the file at `path`; empty when it is no
// regular file or is shorter. Never blocks, not even on a FIFO.
QByteArray saltOfFile(const QString& path);

// The key of `salt` (kKeySize bytes); empty when libcrypto fails.
QByteArray derive(const QByteArray& passphrase, const QByteArray& salt);

// How many keys this process has derived (the cache's tests count them).
int derivations();

// `key` as SQLCipher's raw key text: "x'" + 64 hex digits + "'".
QByteArray rawKeyText(const QByteArray& key);

// Overwrites a buffer that held a key before it is given back.
void wipe(QByteArray& bytes);

// The keys kept in one folder, one file per passphrase and salt. Every
// failure (no folder, no right to write, a damaged file) only means that
// the key is derived again.
class KeyCache {
public:
    // An empty folder keeps nothing.
    explicit KeyCache(const QString& folder) : m_folder(folder) {}

    // The key kept for this passphrase and salt; empty when there is none.
    QByteArray find(const QByteArray& passphrase, const QByteArray& salt) const;
    // Keeps the key, written atomically, readable by the user only; false
    // when it could not be kept.
    bool store(const QByteArray& passphrase, const QByteArray& salt, const QByteArray& key) const;
    // Forgets the key (one that did not open its file).
    void drop(const QByteArray& passphrase, const QByteArray& salt) const;
    // The file that keeps the key of this passphrase and salt.
    QString fileOf(const QByteArray& passphrase, const QByteArray& salt) const;

private:
    QString m_folder;
};

}  // namespace cipherkey
