/*
 * Tests how a number list such as "12-3, 4-1" becomes text. Each item names a record and a 1-based
 * line, and its line is fetched through a lookup that returns the whole record as
 * newline-separated lines. Each result follows a blank, unknown items become a notice quoting the
 * item, and items that are not a sentence number drop out. The tests also cover asking for all
 * records at once and forming each sentence separately.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <map>

#include "NumberList.h"

namespace {

// Records 12, 7, 5 and 4 serve levels 3 to 4; record 12 has no Du form,
// record 7 an empty line, record 5 umlauts; every call is logged.
class NumberLists : public ::testing::Test {
protected:
    QStringList calls;
    // Returns an empty text for levels outside 3 to 4 and for unknown records, and logs each call
    // as "nr/level/du", with du written as 0 or 1.
    transfer::RecordLookup lookup = [this](qint64 nr, const QString& level, bool du) {
        calls << QStringLiteral("%1/%2/%3").arg(nr).arg(level).arg(du);
        const int lv = level.toInt();
        if (lv < 3 || lv > 4)
            return QString();
        switch (nr) {
        case 12: return du ? QString() : QStringLiteral("S12a\nS12b\nS12c #er/sie#");
        case 4: return du ? QStringLiteral("Du4") : QStringLiteral("S4");
        case 7: return QStringLiteral("S7a\n\nS7c");
        case 5: return QStringLiteral("Größe\nÜbung für Jörg\nß");
        default: return QString();
        }
    };
    QString list(const QString& numbers, bool du = false, const QString& level = "3")
    {
        // oneByOne turns the single-record lookup into the batch form that the number-list
        // functions take.
        return transfer::sentencesForNumberList(transfer::oneByOne(lookup), numbers, level, du);
    }
};

const QString kNotice = QStringLiteral("Kein Formulierungsbaustein mit dieser Satznummer!");

TEST_F(NumberLists, OneNumber)
{
    struct Case { qint64 nr, line; const char* level; bool du; QString expected; } cases[] = {
        {12, 3, "3", false, "S12c #er/sie#"},
        {12, 1, "4", false, "S12a"},
        {12, 4, "3", false, ""},  // past the last line
        {12, 0, "3", false, ""},
        {12, -1, "3", false, ""},
        {12, 1, "5", false, ""},  // level outside the record's range
        {12, 1, "3", true, ""},   // no Du form
        {7, 2, "3", false, ""},   // empty line
        {7, 3, "3", false, "S7c"},
        {4, 1, "3", true, "Du4"},
        {999, 1, "3", false, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(transfer::sentenceForNumber(lookup, c.nr, c.line, c.level, c.du), c.expected)
            << c.nr << "-" << c.line << " level " << c.level;
}

TEST_F(NumberLists, ListsResolveInOrderWithOneBlankBeforeEachEntry)
{
    const QString expected = QStringLiteral(" S12c #er/sie# S4");
    // Blanks around items and the dash are ignored, and "12.9" is read as record 12.
    for (const char* written : {"12-3,4-1", " 12-3 , 4-1 ", "12 - 3, 4 -1", "12.9-3,4-1"})
        EXPECT_EQ(list(written), expected) << written;
    // A repeated item is resolved again, not dropped.
    EXPECT_EQ(list("4-1,4-1"), " S4 S4");
    // A list reads the one line it asks from the record's UTF-8.
    EXPECT_EQ(list("5-2, 5-1, 5-3, 7-3, 7-2, 5-4"),
              " Übung für Jörg Größe ß S7c  ***7-2: " + kNotice + "***   ***5-4: " + kNotice + "*** ");
}

TEST_F(NumberLists, ItemsThatAreNoSentenceNumberAreSkippedSilently)
{
    // Items without a dash, with two dashes, or without digits leave nothing at all, not even a
    // blank.
    for (const char* written : {"", "   ", ",,", "12", "12-3-1", "a, b"})
        EXPECT_EQ(list(written), QString()) << written;
    EXPECT_EQ(list("12, 12-3-1,,4-1"), " S4");
}

TEST_F(NumberLists, UnknownNumbersGetANoticeQuotingTheItemAsWritten)
{
    EXPECT_EQ(list("999-1"), "  ***999-1: " + kNotice + "*** ");
    // The notice keeps the item trimmed but with its inner blanks, as in "12 -9".
    EXPECT_EQ(list("4-1, 12 -9 ,x-3"),
              " S4  ***12 -9: " + kNotice + "***   ***x-3: " + kNotice + "*** ");
    EXPECT_EQ(list("12-"), "  ***12-: " + kNotice + "*** ");
    EXPECT_EQ(list("-3"), "  ***-3: " + kNotice + "*** ");
    // x-3 is asked for as record 0, 12- as line 0 of record 12
    calls.clear();
    list("x-3,12-");
    EXPECT_EQ(calls, QStringList({"0/3/0", "12/3/0"}));
}

TEST_F(NumberLists, AListAsksForItsRecordsOnceAllTogether)
{
    QList<QList<qint64>> asked;
    const transfer::RecordsLookup batch = [&](const QList<qint64>& nrs, const QString& level, bool du) {
        asked << nrs;
        return transfer::oneByOne(lookup)(nrs, level, du);
    };
    EXPECT_EQ(transfer::sentencesForNumberList(batch, "12-3, 4-1, 12-1, 999-1", "3", false),
              " S12c #er/sie# S4 S12a  ***999-1: " + kNotice + "*** ");
    // One batch call gets every record number in list order, duplicates and unknown numbers
    // included.
    EXPECT_EQ(asked, QList<QList<qint64>>({{12, 4, 12, 999}}));
    EXPECT_EQ(transfer::sentencesForNumberList(batch, "12, a", "3", false), QString());
    EXPECT_EQ(asked.size(), 1);  // a list without sentence numbers asks nothing
}

TEST_F(NumberLists, DuNoticeCarriesTheHintAndNeverFallsBack)
{
    // Record 12 has no Du form, so it gets the notice with the Du hint instead of its Sie text.
    EXPECT_EQ(list("4-1,12-1", true),
              " Du4  ***12-1: " + kNotice
                  + " Sie haben bei den Voreinstellungen die Du-Form eingestellt!*** ");
}

TEST_F(NumberLists, LineEndsSeparateItemsLikeCommas)
{
    for (const char* written : {"12-3\n4-1", "12-3\r\n4-1", "12-3\r4-1", "12-3,\n4-1", " 12-3 \n\n 4-1 \n"})
        EXPECT_EQ(list(written), " S12c #er/sie# S4") << written;
}

TEST_F(NumberLists, FormedOneSentenceAtATime)
{
    // Record 9 has an unclosed choice part in its first line: forming the
    // joined text at once would take everything after it for that part.
    const transfer::RecordLookup withBroken = [this](qint64 nr, const QString& level, bool du) {
        return nr == 9 ? QStringLiteral("_ liest #gern") : lookup(nr, level, du);
    };
    const QString formed =
        transfer::formedSentencesForNumberList(transfer::oneByOne(withBroken), "9-1, 12-3, 999-1", "3", false, false, "Eva");
    // Forming each sentence alone drops only the unclosed part of record 9, leaving "Eva liest "
    // and its blank; the next sentence still forms "#er/sie#" into "sie".
    EXPECT_EQ(formed, " Eva liest  S12c sie  ***999-1: " + kNotice + "*** ");
}

}  // namespace
