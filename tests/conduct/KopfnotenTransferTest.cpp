// What the conduct-grade window hands on, without the window: the grade of a
// typed digit and the report text of one row's criteria.

#include <gtest/gtest.h>

#include "ConductTestSupport.h"
#include "KopfnotenTransfer.h"

namespace {

const QString AV = QStringLiteral("Arbeitsverhalten");
const QString LB = QStringLiteral("Lernbereitschaft");
const QString SO = QStringLiteral("Sorgfalt");

TEST(KopfnotenTransfer, SchoolGradeDigitsRateFromBestToWorstAndZeroClears)
{
    const struct {
        QString key;
        std::optional<int> rating;
    } cases[] = {
        {"1", 5}, {"2", 4}, {"3", 3}, {"4", 2}, {"5", 1}, {"0", 0},
        {"6", std::nullopt}, {"9", std::nullopt}, {"/", std::nullopt}, {"a", std::nullopt},
        {"", std::nullopt}, {"12", std::nullopt}, {"١", std::nullopt},  // an Arabic-Indic one
    };
    for (const auto& c : cases)
        EXPECT_EQ(kntransfer::ratingOfKey(c.key), c.rating) << c.key.toStdString();
    // A stored digit string knows no "clear": anything but 1 to 5 is unrated.
    EXPECT_EQ(kntransfer::ratingOfDigit(QLatin1Char('1')), 5);
    EXPECT_EQ(kntransfer::ratingOfDigit(QLatin1Char('5')), 1);
    for (QChar c : {QChar(u'0'), QChar(u'6'), QChar(u' '), QChar()})
        EXPECT_EQ(kntransfer::ratingOfDigit(c), 0) << int(c.unicode());
}

TEST(KopfnotenTransfer, RowTextHoldsTheFormedSentenceOfEachRatedGroupMarkedForTransfer)
{
    // The stored sentences name group, rating and form; "#" parts choose by sex.
    std::vector<QString> asked;
    const kntransfer::SentenceLookup sentenceOf = [&](const QString& group, int rating, bool useDu) {
        asked.push_back(group + QLatin1Char('/') + QString::number(rating));
        if (group == "3")
            return QString();  // no sentence stored
        if (group == "5")
            return QStringLiteral("_ ist #der/die# Beste (#1");  // leaves a "#" open
        return (useDu ? QStringLiteral("Du, _: ") : QStringLiteral("_ ist #fleißig/fleißig# ")) + group +
               QLatin1Char(' ') + QString::number(rating) + QLatin1Char('.');
    };
    const struct {
        const char* name;
        QString sub, groups;
        bool male, useDu;
        QString text;
    } cases[] = {
        {"one rated group", LB, "1", false, false, "Anna ist fleißig 1 4. "},
        {"Du form", LB, "1", false, true, "Du, Anna: 1 4. "},
        {"groups in the given order; unrated, no sentence and no transfer left out", LB, "3|2|1|", false, false,
         "Anna ist fleißig 1 4. "},
        {"an open \"#\" stays in its own sentence", SO, "5|4", true, false,
         "Anna ist der Beste ( Anna ist fleißig 4 2. "},
        {"no groups", LB, "", false, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Schueler s;
        fillSmallCatalogue(s);
        s.setVorname("Anna");
        s.setGeschlecht(c.male ? 0 : 1);
        s.setRating(AV, LB, "1", 4);
        s.setRating(AV, LB, "2", 5);
        s.setUebernahme(AV, LB, "2", false);
        s.setRating(AV, LB, "3", 2);
        s.setRating(AV, SO, "4", 2);
        s.setRating(AV, SO, "5", 5);
        EXPECT_EQ(kntransfer::rowText(s, AV, c.sub, c.groups, c.useDu, sentenceOf).toStdString(), c.text.toStdString());
    }
    // Only rated groups marked for transfer are looked up.
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "2/5"), 0);
    EXPECT_GT(std::count(asked.begin(), asked.end(), "3/2"), 0);
}

}  // namespace
