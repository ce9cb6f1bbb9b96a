#include "SqlCipherKey.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#define QM_SHA_EXTENSIONS 1
#endif

namespace sqlcipherkey {

namespace {

constexpr int kBlockSize = 64;  // of SHA-1
constexpr int kDigestSize = 20;

using State = std::array<uint32_t, 5>;
using Block = std::array<unsigned char, kBlockSize>;

constexpr State kInitialState = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};

// Nothing of a key stays in memory that is given back.
void wipe(void* data, size_t size)
{
    ::explicit_bzero(data, size);
}

constexpr uint32_t rotl(uint32_t x, int n)
{
    return (x << n) | (x >> (32 - n));
}

uint32_t bigEndian32(const unsigned char* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

void putBigEndian32(unsigned char* p, uint32_t v)
{
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

// SHA-1's compression of one 64-byte block into `state`: four stages of 20
// steps, each with its own function and constant, over a message schedule
// kept as a ring of 16 words.
void compressPortable(State& state, const unsigned char* block)
{
    uint32_t w[16];
    for (int i = 0; i < 16; ++i)
        w[i] = bigEndian32(block + 4 * i);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    const auto step = [&](int i, uint32_t f, uint32_t k) {
        if (i >= 16)
            w[i & 15] = rotl(w[(i + 13) & 15] ^ w[(i + 8) & 15] ^ w[(i + 2) & 15] ^ w[i & 15], 1);
        const uint32_t t = rotl(a, 5) + f + e + k + w[i & 15];
        e = d;
        d = c;
        c = rotl(b, 30);
        b = a;
        a = t;
    };
    for (int i = 0; i < 20; ++i)
        step(i, d ^ (b & (c ^ d)), 0x5A827999u);
    for (int i = 20; i < 40; ++i)
        step(i, b ^ c ^ d, 0x6ED9EBA1u);
    for (int i = 40; i < 60; ++i)
        step(i, (b & c) | (d & (b | c)), 0x8F1BBCDCu);
    for (int i = 60; i < 80; ++i)
        step(i, b ^ c ^ d, 0xCA62C1D6u);
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    wipe(w, sizeof w);
}

#ifdef QM_SHA_EXTENSIONS
#define QM_SHA_TARGET __attribute__((target("sha,sse4.1")))

// The same with the processor's SHA extensions, four steps per instruction.
// A, B, C, D lie in one register, A in its highest lane, E in the highest
// lane of another; the message words likewise, four to a register, the
// first highest. Each group of four steps gets its words with E added to the
// first (sha1nexte: E four steps on is A four steps back, turned by 30
// bits); the message schedule runs four words at a time (sha1msg1,
// sha1msg2).
QM_SHA_TARGET void compressWithShaExtensions(State& state, const unsigned char* block)
{
    const __m128i byteOrder = _mm_set_epi64x(0x0001020304050607LL, 0x08090a0b0c0d0e0fLL);
    __m128i m[4];
    for (int i = 0; i < 4; ++i)
        m[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i)), byteOrder);
    const __m128i startAbcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state.data())), 0x1B);
    const __m128i startE = _mm_set_epi32(int(state[4]), 0, 0, 0);
    __m128i abcd = startAbcd, before = startAbcd;
    __m128i e = _mm_add_epi32(startE, m[0]);
    const auto group = [&](auto function, int g) QM_SHA_TARGET {
        if (g >= 4)
            m[g & 3] = _mm_sha1msg2_epu32(_mm_xor_si128(_mm_sha1msg1_epu32(m[g & 3], m[(g + 1) & 3]), m[(g + 2) & 3]),
                                          m[(g + 3) & 3]);
        if (g > 0)
            e = _mm_sha1nexte_epu32(before, m[g & 3]);
        before = abcd;
        abcd = _mm_sha1rnds4_epu32(abcd, e, decltype(function)::value);
    };
    // Unrolled, the lanes' indices are constants and all stays in registers.
#pragma GCC unroll 5
    for (int g = 0; g < 5; ++g)
        group(std::integral_constant<int, 0>(), g);
#pragma GCC unroll 5
    for (int g = 5; g < 10; ++g)
        group(std::integral_constant<int, 1>(), g);
#pragma GCC unroll 5
    for (int g = 10; g < 15; ++g)
        group(std::integral_constant<int, 2>(), g);
#pragma GCC unroll 5
    for (int g = 15; g < 20; ++g)
        group(std::integral_constant<int, 3>(), g);
    abcd = _mm_shuffle_epi32(_mm_add_epi32(abcd, startAbcd), 0x1B);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state.data()), abcd);
    state[4] = uint32_t(_mm_extract_epi32(_mm_sha1nexte_epu32(before, startE), 3));
}

bool processorHasShaExtensions()
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_SSE4_1) || !(c & bit_SSSE3))
        return false;
    return __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b & bit_SHA);
}
#else
bool processorHasShaExtensions()
{
    return false;
}
#endif

std::atomic<bool>& shaExtensionsAllowed()
{
    static std::atomic<bool> allowed = true;
    return allowed;
}

bool useShaExtensions()
{
    static const bool present = processorHasShaExtensions();
    return present && shaExtensionsAllowed();
}

void compress(State& state, const unsigned char* block)
{
#ifdef QM_SHA_EXTENSIONS
    if (useShaExtensions())
        return compressWithShaExtensions(state, block);
#endif
    compressPortable(state, block);
}

// SHA-1 over data given in pieces, continuing from `state` after
// `alreadyHashed` bytes (whole blocks).
class Sha1 {
public:
    explicit Sha1(const State& state = kInitialState, uint64_t alreadyHashed = 0)
        : m_state(state), m_length(alreadyHashed)
    {
    }
    ~Sha1()
    {
        wipe(m_state.data(), sizeof m_state);
        wipe(m_buffer.data(), sizeof m_buffer);
    }

    void add(const void* data, size_t size)
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        m_length += size;
        while (size > 0) {
            const size_t take = std::min(size, size_t(kBlockSize) - m_filled);
            std::memcpy(m_buffer.data() + m_filled, bytes, take);
            m_filled += take;
            bytes += take;
            size -= take;
            if (m_filled == kBlockSize) {
                compress(m_state, m_buffer.data());
                m_filled = 0;
            }
        }
    }

    // The state after whole blocks only (HMAC's padded key).
    const State& state() const { return m_state; }

    void finish(unsigned char* digest)
    {
        const uint64_t bits = m_length * 8;
        const unsigned char one = 0x80;
        add(&one, 1);
        const unsigned char zero = 0;
        while (m_filled != kBlockSize - 8)
            add(&zero, 1);
        unsigned char length[8];
        for (int i = 0; i < 8; ++i)
            length[i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
        add(length, sizeof length);
        for (int i = 0; i < 5; ++i)
            putBigEndian32(digest + 4 * i, m_state[size_t(i)]);
    }

private:
    State m_state;
    Block m_buffer{};
    size_t m_filled = 0;
    uint64_t m_length;
};

// A block of PBKDF2's output under way: the exclusive or of its U so far,
// and the message of the next HMAC, Un-1 with the padding of a 20-byte
// message after the key's block.
struct OutputBlock {
    std::array<unsigned char, kDigestSize> sum;
    Block message;
};

// Un = HMAC(passphrase, Un-1), up to `rounds`, for up to two blocks at a time:
// one compression each for the inner and the outer hash from their states
// after the padded key. The blocks' compressions do not wait for each other,
// so the processor runs them side by side.
void continueBlocks(const State& inner, const State& outer, OutputBlock* blocks, int count, int rounds)
{
    State state;
    for (int round = 1; round < rounds; ++round) {
        for (const State* start : {&inner, &outer}) {
            for (int n = 0; n < count; ++n) {
                state = *start;
                compress(state, blocks[n].message.data());
                for (int i = 0; i < 5; ++i)
                    putBigEndian32(blocks[n].message.data() + 4 * i, state[size_t(i)]);
            }
        }
        for (int n = 0; n < count; ++n)
            for (int i = 0; i < kDigestSize; ++i)
                blocks[n].sum[size_t(i)] ^= blocks[n].message[size_t(i)];
    }
    wipe(state.data(), sizeof state);
}

}  // namespace

bool allowShaExtensions(bool allowed)
{
    shaExtensionsAllowed() = allowed;
    return useShaExtensions();
}

QByteArray sha1(const QByteArray& data)
{
    Sha1 hash;
    hash.add(data.constData(), size_t(data.size()));
    QByteArray digest(kDigestSize, Qt::Uninitialized);
    hash.finish(reinterpret_cast<unsigned char*>(digest.data()));
    return digest;
}

QByteArray pbkdf2HmacSha1(const QByteArray& passphrase, const QByteArray& salt, int rounds, int length)
{
    if (rounds < 1 || length < 1)
        return {};

    // HMAC's inner and outer states after the padded key, computed once.
    Block key{};
    if (passphrase.size() > kBlockSize) {
        Sha1 hash;
        hash.add(passphrase.constData(), size_t(passphrase.size()));
        hash.finish(key.data());
    } else {
        std::copy(passphrase.begin(), passphrase.end(), key.begin());
    }
    Block pad;
    for (int i = 0; i < kBlockSize; ++i)
        pad[size_t(i)] = key[size_t(i)] ^ 0x36;
    Sha1 innerHash;
    innerHash.add(pad.data(), pad.size());
    for (int i = 0; i < kBlockSize; ++i)
        pad[size_t(i)] = key[size_t(i)] ^ 0x5c;
    Sha1 outerHash;
    outerHash.add(pad.data(), pad.size());
    const State& inner = innerHash.state();
    const State& outer = outerHash.state();

    QByteArray derived(length, Qt::Uninitialized);
    const int count = (length + kDigestSize - 1) / kDigestSize;
    std::array<OutputBlock, 2> blocks;
    for (int first = 0; first < count; first += int(blocks.size())) {
        const int together = std::min(int(blocks.size()), count - first);
        for (int n = 0; n < together; ++n) {
            // U1 = HMAC(passphrase, salt || index), the index counted from 1.
            const int index = first + n + 1;
            const unsigned char number[4] = {static_cast<unsigned char>(index >> 24),
                                             static_cast<unsigned char>(index >> 16),
                                             static_cast<unsigned char>(index >> 8), static_cast<unsigned char>(index)};
            Block& message = blocks[size_t(n)].message;
            message.fill(0);
            Sha1 innerOfFirst(inner, kBlockSize);
            innerOfFirst.add(salt.constData(), size_t(salt.size()));
            innerOfFirst.add(number, sizeof number);
            innerOfFirst.finish(message.data());
            Sha1 outerOfFirst(outer, kBlockSize);
            outerOfFirst.add(message.data(), kDigestSize);
            outerOfFirst.finish(message.data());
            message[kDigestSize] = 0x80;
            const unsigned messageBits = (kBlockSize + kDigestSize) * 8;
            message[kBlockSize - 2] = static_cast<unsigned char>(messageBits >> 8);
            message[kBlockSize - 1] = static_cast<unsigned char>(messageBits);
            std::copy_n(message.begin(), kDigestSize, blocks[size_t(n)].sum.begin());
        }
        continueBlocks(inner, outer, blocks.data(), together, rounds);
        for (int n = 0; n < together; ++n) {
            const int offset = (first + n) * kDigestSize;
            std::memcpy(derived.data() + offset, blocks[size_t(n)].sum.data(),
                        size_t(std::min(kDigestSize, length - offset)));
        }
    }
    wipe(key.data(), key.size());
    wipe(pad.data(), pad.size());
    wipe(blocks.data(), sizeof blocks);
    return derived;
}

QByteArray rawKey(const QByteArray& passphrase, const QByteArray& salt)
{
    if (salt.size() < kSaltSize)
        return {};
    QByteArray key = pbkdf2HmacSha1(passphrase, salt.left(kSaltSize), kRounds, kKeySize);
    QByteArray hex = key.toHex().toUpper();
    wipe(key.data(), size_t(key.size()));
    QByteArray raw;
    raw.reserve(hex.size() + 3);
    raw.append("x'").append(hex).append('\'');
    wipe(hex.data(), size_t(hex.size()));
    return raw;
}

QByteArray saltOfFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray head(kSaltSize, Qt::Uninitialized);
    struct stat st = {};
    const bool read = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::pread(fd, head.data(), kSaltSize, 0) == kSaltSize;
    ::close(fd);
    return read ? head : QByteArray();
}

QByteArray keyForSalt(const QByteArray& passphrase, const QByteArray& salt)
{
    const QByteArray raw = rawKey(passphrase, salt);
    return raw.isEmpty() ? passphrase : raw;
}

}  // namespace sqlcipherkey
