// During a sentence-list run, the pages are compressed at zlib's fastest
// level; before and after it zlib's default level applies again.

#include <QByteArray>
#include <gtest/gtest.h>
#include <zlib.h>

#include "SentenceListPages.h"

namespace {

// What Qt's PDF output does with a page: a stream at the default level.
QByteArray deflatedAtDefault(const QByteArray& data)
{
    z_stream stream{};
    EXPECT_EQ(deflateInit(&stream, Z_DEFAULT_COMPRESSION), Z_OK);
    QByteArray out(int(deflateBound(&stream, uLong(data.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

QByteArray compressedAt(const QByteArray& data, int level)
{
    QByteArray out(int(compressBound(uLong(data.size()))), '\0');
    uLongf size = uLongf(out.size());
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                        uLong(data.size()), level),
              Z_OK);
    out.resize(qsizetype(size));
    return out;
}

TEST(RunTuning, PagesAreCompressedAtTheFastestLevelOnlyDuringARun)
{
    QByteArray page;
    for (int i = 0; i < 5000; ++i)
        page += QByteArray::number(4.5 + (i * 7 % 13) / 4.0) + " 0 Td <00" + QByteArray::number(30 + i % 40, 16) +
                "> Tj\n";
    const QByteArray fastest = compressedAt(page, Z_BEST_SPEED);
    const QByteArray standard = compressedAt(page, Z_DEFAULT_COMPRESSION);
    ASSERT_NE(fastest, standard);

    EXPECT_EQ(deflatedAtDefault(page), standard);
    {
        const sentencelist::RunTuning run;
        {
            const sentencelist::RunTuning nested;
        }
        EXPECT_EQ(deflatedAtDefault(page), fastest);
        // An explicit level is kept.
        EXPECT_EQ(compressedAt(page, 6), standard);
    }
    EXPECT_EQ(deflatedAtDefault(page), standard);
}

}  // namespace
