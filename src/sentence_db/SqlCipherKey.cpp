#include "SqlCipherKey.h"

#include <algorithm>
#include <array>
#include <cstring>

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sqlcipherkey {

namespace {

constexpr int kBlockSize = 64;  // of SHA-1
constexpr int kDigestSize = SHA_DIGEST_LENGTH;

// Nothing of a key stays in memory that is given back.
void wipe(void* data, size_t size)
{
    ::explicit_bzero(data, size);
}

// The first `size` bytes of the file at `path`; empty when it is no regular
// file or shorter. Opened without blocking: a FIFO never holds it up.
QByteArray headOf(const QString& path, int size)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray head(size, Qt::Uninitialized);
    struct stat st = {};
    const bool read = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::pread(fd, head.data(), size_t(size), 0) == size;
    ::close(fd);
    return read ? head : QByteArray();
}

}  // namespace

QByteArray pbkdf2HmacSha1(const Sha1& sha1, const QByteArray& passphrase, const QByteArray& salt, int rounds,
                          int length)
{
    if (!sha1.usable() || rounds < 1 || length < 1)
        return {};

    // HMAC's inner and outer states after the padded key, computed once.
    std::array<unsigned char, kBlockSize> key{};
    SHA_CTX state;
    if (passphrase.size() > kBlockSize) {
        sha1.init(&state);
        sha1.update(&state, passphrase.constData(), size_t(passphrase.size()));
        sha1.final(key.data(), &state);
    } else {
        std::copy(passphrase.begin(), passphrase.end(), key.begin());
    }
    std::array<unsigned char, kBlockSize> pad{};
    SHA_CTX inner, outer;
    for (int i = 0; i < kBlockSize; ++i)
        pad[i] = key[i] ^ 0x36;
    sha1.init(&inner);
    sha1.update(&inner, pad.data(), pad.size());
    for (int i = 0; i < kBlockSize; ++i)
        pad[i] = key[i] ^ 0x5c;
    sha1.init(&outer);
    sha1.update(&outer, pad.data(), pad.size());

    QByteArray derived(length, Qt::Uninitialized);
    std::array<unsigned char, kDigestSize> u{}, block{};
    for (int offset = 0, index = 1; offset < length; offset += kDigestSize, ++index) {
        const unsigned char number[4] = {static_cast<unsigned char>(index >> 24), static_cast<unsigned char>(index >> 16),
                                         static_cast<unsigned char>(index >> 8), static_cast<unsigned char>(index)};
        // U1 = HMAC(passphrase, salt || index), Un = HMAC(passphrase, Un-1);
        // the block is their exclusive or.
        state = inner;
        sha1.update(&state, salt.constData(), size_t(salt.size()));
        sha1.update(&state, number, sizeof number);
        sha1.final(u.data(), &state);
        state = outer;
        sha1.update(&state, u.data(), u.size());
        sha1.final(u.data(), &state);
        block = u;
        for (int round = 1; round < rounds; ++round) {
            state = inner;
            sha1.update(&state, u.data(), u.size());
            sha1.final(u.data(), &state);
            state = outer;
            sha1.update(&state, u.data(), u.size());
            sha1.final(u.data(), &state);
            for (int i = 0; i < kDigestSize; ++i)
                block[i] ^= u[i];
        }
        std::memcpy(derived.data() + offset, block.data(), size_t(std::min(kDigestSize, length - offset)));
    }
    wipe(key.data(), key.size());
    wipe(pad.data(), pad.size());
    wipe(u.data(), u.size());
    wipe(block.data(), block.size());
    wipe(&state, sizeof state);
    wipe(&inner, sizeof inner);
    wipe(&outer, sizeof outer);
    return derived;
}

QByteArray rawKey(const Sha1& sha1, const QByteArray& passphrase, const QByteArray& salt)
{
    if (salt.size() < kSaltSize)
        return {};
    QByteArray key = pbkdf2HmacSha1(sha1, passphrase, salt.left(kSaltSize), kRounds, kKeySize);
    if (key.isEmpty())
        return {};
    QByteArray hex = key.toHex().toUpper();
    wipe(key.data(), size_t(key.size()));
    QByteArray raw;
    raw.reserve(hex.size() + 3);
    raw.append("x'").append(hex).append('\'');
    wipe(hex.data(), size_t(hex.size()));
    return raw.isEmpty() ? passphrase : raw;
}

QByteArray keyForFile(const Sha1& sha1, const QByteArray& passphrase, const QString& path)
{
    const QByteArray raw = rawKey(sha1, passphrase, headOf(path, kSaltSize));
    return raw.isEmpty() ? passphrase : raw;
}

}  // namespace sqlcipherkey
