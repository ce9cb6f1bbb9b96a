/*
 * Tests transfer::formSentence, which fills a sentence template for one pupil, and
 * transfer::getPart, which picks one alternative of a part. The table pins down the rules. #x/y#
 * gives x for a boy and y for a girl, and a part without a slash stays only for a boy. _ becomes
 * the first name, while _s or _S becomes its genitive. An empty name, or one that is just "_",
 * leaves every marker in place. Further tests fix which name endings take the apostrophe alone,
 * and show that forming text that was already formed changes nothing.
 */
#include <gtest/gtest.h>

#include "SentenceForming.h"

namespace {

// One row: a label shown on failure, the template, the sex (true for a boy), the first name and
// the expected text.
struct FormCase {
    const char* what;
    QString sentenceTemplate;
    bool male;
    QString firstName;
    QString expected;
};

TEST(SentenceForming, FormsTemplatesForOnePupil)
{
    // Traced examples: "_s" with Jonas gives "Jonas'" because the name ends in s, while Lena gives
    // "Lenas". "_Sonne" with Tom keeps the S, giving "TomSonne". "#sehr #gut" gives "gut" for a
    // girl, since a part without a slash has an empty second alternative. An unclosed # drops
    // everything after it. Markers inside the inserted name, as in "A#b/c_d", are never read
    // again.
    const FormCase cases[] = {
        {"alternative for a boy", "#Er/Sie# hilft gern.", true, "Tom", "Er hilft gern."},
        {"alternative for a girl", "#Er/Sie# hilft gern.", false, "Eva", "Sie hilft gern."},
        {"genitive of a name in s", "_s Heft ist sauber.", true, "Jonas", "Jonas' Heft ist sauber."},
        {"genitive of a name in capital S", "_s Heft ist sauber.", false, "JONAS", "JONAS' Heft ist sauber."},
        {"genitive of another name", "_s Heft ist sauber.", false, "Lena", "Lenas Heft ist sauber."},
        {"genitive rule inside a word", "_sagt", true, "Klaus", "Klaus'agt"},
        {"capital S after the marker", "_Sonne", true, "Jonas", "Jonas'onne"},
        {"capital S, name not in s", "_Sonne", true, "Tom", "TomSonne"},
        {"empty name keeps every marker", "_s Heft, _ lacht.", true, "", "_s Heft, _ lacht."},
        {"name \"_\" keeps every marker", "_s Heft, _ lacht.", true, "_", "_s Heft, _ lacht."},
        {"part without slash, boy", "#sehr #gut", true, "Tom", "sehr gut"},
        {"part without slash, girl", "#sehr #gut", false, "Eva", "gut"},
        {"#a# for a girl", "x#a#y", false, "Eva", "xy"},
        {"empty part", "a##b", true, "Tom", "ab"},
        {"third alternative never chosen, boy", "#a/b/c#", true, "Tom", "a"},
        {"third alternative never chosen, girl", "#a/b/c#", false, "Eva", "b"},
        {"empty first alternative", "#/b#", true, "Tom", ""},
        {"unclosed part dropped", "Gut. #Er/Sie arbeitet", true, "Tom", "Gut. "},
        {"lone # at the end", "Gut.#", false, "Eva", "Gut."},
        {"slash outside a part", "und/oder _", true, "Tom", "und/oder Tom"},
        {"_ inside the chosen alternative", "#_ rechnet/_ schreibt#.", false, "Eva", "Eva schreibt."},
        {"_s inside the unchosen alternative", "#_s Heft/Ihr Heft#", false, "Jonas", "Ihr Heft"},
        {"_s inside the chosen alternative", "#_s Heft/Ihr Heft#", true, "Jonas", "Jonas' Heft"},
        {"name holding #, / and _", "#Er/Sie# heißt _.", true, "A#b/c_d", "Er heißt A#b/c_d."},
        {"name holding _ ending in s", "_s Buch", true, "x_s", "x_s' Buch"},
        {"umlauts pass unchanged", "#Schüler/Schülerin# _ übt fleißig.", false, "Jürgen",
         "Schülerin Jürgen übt fleißig."},
        {"empty template", "", true, "Tom", ""},
        {"no markers", "Arbeitet sorgfältig.", false, "Eva", "Arbeitet sorgfältig."},
    };
    for (const FormCase& c : cases) {
        EXPECT_EQ(transfer::formSentence(c.sentenceTemplate, c.male, c.firstName), c.expected) << c.what;
    }
}

TEST(SentenceForming, GenitiveOfFirstNamesFollowsGermanSpelling)
{
    // Names ending in an s sound take the apostrophe alone, every other name "s".
    const struct {
        QString name;
        QString expected;
    } cases[] = {
        {"Jonas", "Jonas' Heft ist sauber."},   {"Klaus", "Klaus' Heft ist sauber."},
        {"Max", "Max' Heft ist sauber."},       {"Felix", "Felix' Heft ist sauber."},
        {"Fritz", "Fritz' Heft ist sauber."},   {"Moritz", "Moritz' Heft ist sauber."},
        {"Grace", "Grace' Heft ist sauber."},   {"Strauß", "Strauß' Heft ist sauber."},
        {"Lena", "Lenas Heft ist sauber."},     {"Anna", "Annas Heft ist sauber."},
        {"", "_s Heft ist sauber."},            {"_", "_s Heft ist sauber."},
        {"MAX", "MAX' Heft ist sauber."},       {"GRACE", "GRACE' Heft ist sauber."},
        {"Beatrice", "Beatrice' Heft ist sauber."}, {"Lucie", "Lucies Heft ist sauber."},
    };
    // Endings in s, x, tz, ß or ce, in any letter case, take the apostrophe alone; endings such as
    // a or ie take s.
    for (const auto& c : cases) {
        EXPECT_EQ(transfer::formSentence(QStringLiteral("_s Heft ist sauber."), true, c.name), c.expected)
            << c.name.toStdString();
    }
    // "_S" and an s that begins a word are treated as before, for every such name.
    EXPECT_EQ(transfer::formSentence(QStringLiteral("_Sonne, _sagt"), false, QStringLiteral("Fritz")),
              QStringLiteral("Fritz'onne, Fritz'agt"));
    // The same ending rule decides _S and an s that begins a word: Fritz swallows the letter
    // (Fritz'onne, Fritz'agt), while Lena keeps it (LenaSonne, Lenasagt).
    EXPECT_EQ(transfer::formSentence(QStringLiteral("_Sonne, _sagt"), false, QStringLiteral("Lena")),
              QStringLiteral("LenaSonne, Lenasagt"));
}

TEST(SentenceForming, FormingIsStableAndIdempotentOnFormedText)
{
    const QString t = QStringLiteral("#Er/Sie# zeigt _s Mappe.");
    const QString once = transfer::formSentence(t, false, QStringLiteral("Lena"));
    EXPECT_EQ(once, transfer::formSentence(t, false, QStringLiteral("Lena")));
    // The formed "Sie zeigt Lenas Mappe." holds no #, / or _, so forming it again, even for a boy
    // called Tom, leaves it unchanged.
    EXPECT_EQ(transfer::formSentence(once, true, QStringLiteral("Tom")), once);
}

TEST(SentenceForming, GetPartWithOrWithoutEnclosingMarks)
{
    // true gives the first alternative and false the second, with or without enclosing # marks.
    // "#er#" has no second alternative, so false gives an empty text, and "##" holds nothing to
    // pick.
    EXPECT_EQ(transfer::getPart(QStringLiteral("#er/sie#"), true), QStringLiteral("er"));
    EXPECT_EQ(transfer::getPart(QStringLiteral("er/sie"), false), QStringLiteral("sie"));
    EXPECT_EQ(transfer::getPart(QStringLiteral("#er#"), false), QString());
    EXPECT_EQ(transfer::getPart(QStringLiteral("##"), true), QString());
}

}  // namespace
