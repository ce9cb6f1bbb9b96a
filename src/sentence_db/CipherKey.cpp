/*
 * Derives and caches the raw database key that SQLCipher 3 would derive from a passphrase and a
 * file's salt. saltOfFile() reads the salt from the file's head, derive() runs libcrypto's PBKDF2
 * and counts each call, and KeyCache keeps each derived key in a file named by a digest of
 * passphrase and salt. find() and store() reject a file whose length is not exactly kKeySize, and
 * wipe() zeroes key buffers before they are freed.
 */
#include "CipherKey.h"

#include <atomic>
#include <cstring>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include "FileFunctions.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cipherkey {

namespace {

// Atomic, as derive() may be called from several threads at once.
std::atomic<int> g_derivations{0};

}  // namespace

QByteArray saltOfFile(const QString& path)
{
    // O_NONBLOCK makes opening a FIFO return at once; the fstat check then refuses anything that
    // is not a regular file before a byte is read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray head(kSaltSize, Qt::Uninitialized);
    struct stat st = {};
    const bool read =
        ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::pread(fd, head.data(), kSaltSize, 0) == kSaltSize;
    ::close(fd);
    // A file shorter than kSaltSize makes pread return fewer bytes, so the result is empty rather
    // than a partial salt.
    return read ? head : QByteArray();
}

QByteArray derive(const QByteArray& passphrase, const QByteArray& salt)
{
    // Counted before the call, so a failed derivation is counted too.
    ++g_derivations;
    QByteArray key(kKeySize, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(passphrase.constData(), int(passphrase.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()), kRounds,
                          EVP_sha1(), kKeySize, reinterpret_cast<unsigned char*>(key.data())) != 1) {
        wipe(key);
        return {};
    }
    return key;
}

int derivations()
{
    return g_derivations;
}

QByteArray rawKeyText(const QByteArray& key)
{
    return "x'" + key.toHex().toUpper() + "'";
}

void wipe(QByteArray& bytes)
{
    // A shared buffer would be detached by data(), so zeroing it would wipe only a fresh copy;
    // clearing drops this reference and leaves the wiping to the other holder.
    if (!bytes.isEmpty() && !bytes.isDetached()) {
        // Shared with another holder, which wipes its own.
        bytes.clear();
        return;
    }
    if (!bytes.isEmpty())
        ::explicit_bzero(bytes.data(), size_t(bytes.size()));
    bytes.clear();
}

QString KeyCache::fileOf(const QByteArray& passphrase, const QByteArray& salt) const
{
    if (m_folder.isEmpty())
        return {};
    // Named by a digest of passphrase and salt: a key kept for one
    // passphrase is never offered for another.
    QCryptographicHash name(QCryptographicHash::Sha256);
    // The length prefix fixes where the passphrase ends: passphrase "ab" with salt "c" hashes
    // "2:abc", passphrase "a" with salt "bc" hashes "1:abc".
    name.addData(QByteArray::number(passphrase.size()));
    name.addData(":");
    name.addData(passphrase);
    name.addData(salt);
    return QDir(m_folder).filePath(QString::fromLatin1(name.result().toHex()) + QStringLiteral(".key"));
}

QByteArray KeyCache::find(const QByteArray& passphrase, const QByteArray& salt) const
{
    const QString path = fileOf(passphrase, salt);
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!files::openRegularFileForReading(file))
        return {};
    // One byte more than a key is read, so a file longer than kKeySize is refused rather than cut
    // short.
    QByteArray key = file.read(kKeySize + 1);
    if (key.size() != kKeySize) {
        wipe(key);
        return {};
    }
    return key;
}

bool KeyCache::store(const QByteArray& passphrase, const QByteArray& salt, const QByteArray& key) const
{
    const QString path = fileOf(passphrase, salt);
    if (path.isEmpty() || key.size() != kKeySize || !QDir().mkpath(m_folder))
        return false;
    // The folder is the user's alone, and so is each file in it from the
    // moment it is made.
    const QByteArray folder = QFile::encodeName(m_folder);
    // Applied even when the folder already existed, so looser rights left on it are narrowed
    // before a key goes in.
    if (::chmod(folder.constData(), 0700) != 0)
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Rights are set before any key byte is written into the temporary file.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        file.cancelWriting();
        return false;
    }
    if (file.write(key) != key.size() || !file.flush() || file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        return false;
    }
    // Until commit the earlier file, if any, stays as it was; commit puts the new one in its place
    // whole.
    return file.commit();
}

void KeyCache::drop(const QByteArray& passphrase, const QByteArray& salt) const
{
    const QString path = fileOf(passphrase, salt);
    if (!path.isEmpty())
        QFile::remove(path);
}

}  // namespace cipherkey
