/*
 * Fixes the text helpers' expected results in tables of inputs, each row run under SCOPED_TRACE so
 * that a failure names its input. The numeric cases cover reading a leading number, saturating on
 * overflow, formatting with digit patterns in a chosen locale, and the shortest printed form of a
 * double. The text cases cover joining and splitting lines so they round-trip, one-based field
 * extraction, whitespace normalisation of handed-over text, and a single-byte Mac Roman codec that
 * must be a full bijection.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include <cmath>
#include <limits>

#include "TextFunctions.h"

// Only a leading decimal number after leading whitespace is read: an optional sign, digits and at
// most one point. Hex prefixes, exponents, inf/nan, a space after the sign and non-ASCII digits
// all end the reading, giving 0 when nothing was read. For example, "1e3" gives 1 because 'e'
// stops it, and "1.2.3" gives 1.2 at the second point. intVal truncates toward zero, so "-12.7"
// gives -12 and "-.5" gives 0.
TEST(TextFunctions, ValReadsTheLeadingDecimalNumberOnly)
{
    struct Case {
        const char* text;
        double value;
        qint64 integer;
    };
    const Case cases[] = {
        {"12", 12, 12},           {"12.7", 12.7, 12},      {"-12.7", -12.7, -12},
        {"+3", 3, 3},             {".5", 0.5, 0},          {"-.5", -0.5, 0},
        {"5.", 5, 5},             {"5b", 5, 5},            {"  7x", 7, 7},
        {"\t8", 8, 8},            {"abc", 0, 0},           {"", 0, 0},
        {"-", 0, 0},              {".", 0, 0},             {"+.", 0, 0},
        {"0x1F", 0, 0},           {"inf", 0, 0},           {"nan", 0, 0},
        {"1e3", 1, 1},            {"1.2.3", 1.2, 1},       {"11.10", 11.1, 11},
        {"- 5", 0, 0},            {"٣", 0, 0},  // Arabic-Indic digit three
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(text::val(QString::fromUtf8(c.text)), c.value);
        EXPECT_EQ(text::intVal(QString::fromUtf8(c.text)), c.integer);
    }
}

TEST(TextFunctions, ValOfHugeNumbersStaysFiniteAndIntegersClamp)
{
    // 401 nines, about 1e401, lie beyond the largest double, so val must not overflow to infinity,
    // and the integer forms must clamp to their type's limits instead of wrapping.
    const QString huge = "9" + QString(400, '9');
    EXPECT_TRUE(std::isfinite(text::val(huge)));
    EXPECT_TRUE(std::isfinite(text::val("-" + huge)));
    EXPECT_EQ(text::intVal(huge), std::numeric_limits<qint64>::max());
    EXPECT_EQ(text::intVal("-" + huge), std::numeric_limits<qint64>::min());
    EXPECT_EQ(text::intValInt("99999999999"), std::numeric_limits<int>::max());
    EXPECT_EQ(text::intValInt("-99999999999"), std::numeric_limits<int>::min());
    // intValInt truncates a fraction just as intVal does.
    EXPECT_EQ(text::intValInt("12.9"), 12);
}

TEST(TextFunctions, FormatPatterns)
{
    struct Case {
        double value;
        const char* pattern;
        const char* expected;
    };
    // '#' prints digits without padding and '0' pads to at least that many digits; neither ever
    // cuts digits (100 under "00" stays "100"). With ".#" one decimal is kept and a zero before
    // the point is dropped (0.5 gives ".5"), but the decimal itself always shows (2 gives "2.0").
    // Halves round up here (12.5 gives "13", 12.25 gives "12.3"), and -0.4 rounded to 0 loses its
    // sign.
    const Case cases[] = {
        {70, "###", "70"},      {1, "###", "1"},        {1234, "###", "1234"},
        {0, "###", "0"},        {12.5, "###", "13"},    {-3, "###", "-3"},
        {7, "##", "7"},         {10, "##", "10"},       {-0.4, "##", "0"},
        {7, "00", "07"},        {0, "00", "00"},        {10, "00", "10"},
        {100, "00", "100"},     {1.5, "##.#", "1.5"},   {0.5, "##.#", ".5"},
        {-0.5, "##.#", "-.5"},  {12.25, "##.#", "12.3"}, {2, "##.#", "2.0"},
        {0.04, "##.#", ".0"},   {123.45, "##.#", "123.5"},
    };
    // The C locale fixes '.' as the separator for the table; the German rows show that the
    // separator comes from the locale passed in, while whole numbers are unaffected.
    const QLocale c = QLocale::c();
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.pattern) + " " + std::to_string(k.value));
        EXPECT_EQ(text::format(k.value, k.pattern, c), QString(k.expected));
    }
    EXPECT_EQ(text::format(1.5, "##.#", QLocale(QLocale::German, QLocale::Germany)), QString("1,5"));
    EXPECT_EQ(text::format(70, "###", QLocale(QLocale::German, QLocale::Germany)), QString("70"));
}

TEST(TextFunctions, StrShowsWholeNumbersWithoutDecimals)
{
    // Whole numbers lose any decimals and -0.0 prints as "0". The output keeps seven significant
    // digits, so 0.1 + 0.2 (0.30000000000000004) prints "0.3" and 12345678 switches to exponent
    // form.
    const std::pair<double, const char*> cases[] = {
        {1, "1"}, {1.5, "1.5"}, {0.25, "0.25"}, {-2, "-2"}, {-0.0, "0"}, {0.1 + 0.2, "0.3"}, {12345678, "1.234568e+07"},
    };
    for (auto [value, expected] : cases)
        EXPECT_EQ(text::str(value), QString::fromLatin1(expected)) << value;
}

TEST(TextFunctions, LineListsJoinWithoutTrailingLineEnd)
{
    // A line end goes only between items, so only a trailing empty item yields a trailing "\n".
    EXPECT_EQ(text::joinLines({}), QString());
    EXPECT_EQ(text::joinLines({"a"}), QString("a"));
    EXPECT_EQ(text::joinLines({"a", "b"}), QString("a\nb"));
    EXPECT_EQ(text::joinLines({"a", ""}), QString("a\n"));
    // Splitting an empty text gives no items at all, and a final "\n" gives a last empty item, so
    // the join and split below round-trip a list containing empty strings.
    EXPECT_TRUE(text::splitLines(QString()).isEmpty());
    EXPECT_EQ(text::splitLines("a\nb"), (QStringList{"a", "b"}));
    EXPECT_EQ(text::splitLines("a\n"), (QStringList{"a", ""}));
    const QStringList items{"eins", "", "drei"};
    EXPECT_EQ(text::splitLines(text::joinLines(items)), items);
}

TEST(TextFunctions, FieldsCountFromOne)
{
    struct Case {
        const char* text;
        const char* delimiter;
        int index;
        const char* field;
    };
    // Fields count from one. Index 0, a negative index or one past the last field gives empty, as
    // does an empty delimiter. Matching is case-sensitive ("aXbxc" splits only at 'x'), and a
    // delimiter may be several characters long.
    const Case cases[] = {
        {"11.5.5", ".", 1, "11"},  {"11.5.5", ".", 3, "5"},   {"12.0", ".", 3, ""},
        {"a|b|c", "|", 2, "b"},    {"a||c", "|", 2, ""},      {"a|b", "|", 0, ""},
        {"a|b", "|", -1, ""},      {"abc", "|", 1, "abc"},    {"", "|", 1, ""},
        {"aXbxc", "x", 2, "b"},    {"K : S", " : ", 2, "S"},  {"a|b", "", 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.delimiter + " / " + std::to_string(c.index));
        EXPECT_EQ(text::nthField(c.text, c.delimiter, c.index), QString(c.field));
    }
    // An empty text has no fields, but an empty field between two delimiters counts, so "a||c" has
    // three.
    EXPECT_EQ(text::countFields("", "|"), 0);
    EXPECT_EQ(text::countFields("a", "|"), 1);
    EXPECT_EQ(text::countFields("a||c", "|"), 3);
}

TEST(TextFunctions, HandedOverTextsJoinUpAsOneParagraph)
{
    // Runs of spaces, tabs and ideographic spaces collapse to one space and are trimmed at line
    // ends, and a non-empty result ends in one space. CRLF and the paragraph separator become
    // "\n", a blank line between paragraphs survives, and whitespace-only text becomes empty.
    const struct {
        QString given, handedOver;
    } cases[] = {
        {"Lena liest gern.", "Lena liest gern. "},
        {" Sie stellt Fragen.", "Sie stellt Fragen. "},
        {"Lena liest gern.  Sie stellt Fragen.  ", "Lena liest gern. Sie stellt Fragen. "},
        {"\tA.\t \tB. \u3000", "A. B. "},
        {"z.\u00a0B. eine Zahl", "z.\u00a0B. eine Zahl "},      // a no-break space is the teacher's
        {"Erster Absatz.  \r\n  Zweiter.\n", "Erster Absatz.\nZweiter. "},
        {"A.\n\nB.\u2029C.", "A.\n\nB.\nC. "},
        {"\n  \t", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text::handOverText(c.given), c.handedOver) << c.given.toStdString();
    // Handed over twice, a text stays as it is.
    for (const auto& c : cases)
        EXPECT_EQ(text::handOverText(c.handedOver), c.handedOver);
}

TEST(TextFunctions, MacRomanTable)
{
    // Bytes of German and typographic characters as old Mac files hold them.
    struct Case {
        unsigned char byte;
        char16_t unicode;
    };
    const Case cases[] = {
        {0x41, u'A'},    {0x80, u'Ä'},    {0x85, u'Ö'},    {0x86, u'Ü'},    {0x8A, u'ä'},
        {0x9A, u'ö'},    {0x9F, u'ü'},    {0xA7, u'ß'},    {0xA5, u'•'},    {0xC9, u'…'},
        {0xCA, u'\u00A0'}, {0xD0, u'–'},  {0xD1, u'—'},    {0xD2, u'“'},    {0xD3, u'”'},
        {0xE3, u'„'},    {0xE2, u'‚'},    {0xDB, u'€'},    {0xF0, u'\uF8FF'}, {0xFF, u'ˇ'},
        {0xBD, u'Ω'},    {0xDE, u'ﬁ'},    {0xAD, u'≠'},    {0xC7, u'«'},    {0xC8, u'»'},
    };
    // Each listed byte must decode to its character and encode back to that same single byte.
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.byte));
        const QByteArray bytes(1, char(c.byte));
        EXPECT_EQ(text::fromMacRoman(bytes), QString(QChar(c.unicode)));
        EXPECT_EQ(text::toMacRoman(QString(QChar(c.unicode))), bytes);
    }

    // Every byte decodes to a distinct character and encodes back to itself.
    QByteArray all;
    // Feeding all 256 byte values at once checks that decoding gives 256 distinct characters and
    // that encoding returns every byte, so the table is a bijection.
    for (int b = 0; b < 256; ++b)
        all += char(b);
    const QString decoded = text::fromMacRoman(all);
    ASSERT_EQ(decoded.size(), 256);
    EXPECT_EQ(QSet<QChar>(decoded.begin(), decoded.end()).size(), 256);
    EXPECT_EQ(text::toMacRoman(decoded), all);

    // The literal is split after "\xa7" because a hex escape would otherwise absorb the following
    // 'e'.
    EXPECT_EQ(text::fromMacRoman("Gr\x9a\xa7" "e"), QString::fromUtf8("Größe"));
    // What Mac Roman cannot hold becomes '?', one per character (emoji included).
    EXPECT_EQ(text::toMacRoman(QString::fromUtf8("a€ł😀b")), QByteArray("a\xdb??b"));
}
