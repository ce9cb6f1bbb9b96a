// The readable sources of the demo databases: the parser and its checks on
// small texts, and the content of the real German and Swiss sources.

#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

#include "DemoSource.h"

using namespace demo;

namespace {

// For example, de gives the de folder under the data directory the build passes as QM_DATA_DIR.
QString sourceFolder(const char* lang)
{
    return QStringLiteral(QM_DATA_DIR "/") + QLatin1String(lang);
}

// A small valid source. A line starting with ; is a comment, and header lines set the context for
// the records after them. Note g (Nr n) opens a record, lines starting with - are its sentences,
// and an indented du: line gives the Du form of the sentence before it. The text also holds a CRLF
// line, a blank line, and a second super category that keeps the previous Kategorie and
// Subkategorie.
const char* kGoodSentences =
    "; comment\n"
    "Oberkategorie: Arbeitsverhalten\n"
    "Kategorie: Fleiß\n"
    "Subkategorie: Mitarbeit\n"
    "Klassen: 1-4\n"
    "Note 1 (Nr 1)\n"
    "- #Er/Sie# hilft gern.\n"
    "  du: Du hilfst gern.\n"
    "- _s Heft ist sauber.\r\n"
    "  du: Dein Heft ist sauber.\n"
    "\n"
    "Note 2 (Nr 2)\n"
    "- _ hilft.\n"
    "Oberkategorie: Fächer\n"
    "Klassen: 5-10\n"
    "Note 0 (Nr 3)\n"
    "- Neutral.\n";

}  // namespace

TEST(DemoSource, ParsesRecordsWithDuFormsAndContext)
{
    // The second argument is the file name that error messages begin with.
    const auto records = parseSentences(QString::fromUtf8(kGoodSentences), QStringLiteral("t"));
    ASSERT_EQ(records.size(), 3u);
    const SentenceRecord& a = records[0];
    EXPECT_EQ(a.oberkategorie, QStringLiteral("Arbeitsverhalten"));
    EXPECT_EQ(a.kategorie, QString::fromUtf8("Fleiß"));
    EXPECT_EQ(a.nr, 1);
    EXPECT_EQ(a.note, 1);
    EXPECT_EQ(a.startklasse, 1);
    EXPECT_EQ(a.endklasse, 4);
    // Sentences are joined with a carriage return, and the carriage return of the CRLF line does
    // not become part of its sentence.
    EXPECT_EQ(a.sentencesText(), QStringLiteral("#Er/Sie# hilft gern.\r_s Heft ist sauber."));
    EXPECT_EQ(a.duSentencesText(), QStringLiteral("Du hilfst gern.\rDein Heft ist sauber."));
    // A record with no du: lines at all is accepted, while one with only some of them is rejected
    // below.
    EXPECT_TRUE(records[1].duSentences.isEmpty());
    EXPECT_EQ(records[2].oberkategorie, QString::fromUtf8("Fächer"));
    EXPECT_EQ(records[2].kategorie, QString::fromUtf8("Fleiß"));  // kept until set again
    EXPECT_EQ(records[2].note, 0);
    EXPECT_EQ(records[2].startklasse, 5);
    EXPECT_EQ(bestGrade(records), QStringLiteral("1"));
}

TEST(DemoSource, RejectsFaultySentenceSourcesNamingTheLine)
{
    const QString head = QStringLiteral("Oberkategorie: A\nKategorie: K\nSubkategorie: S\nKlassen: 1-2\n");
    struct Case {
        const char* name;
        QString text;
        const char* where;  // "file:line" expected in the message
    };
    const Case cases[] = {
        {"unknown line", head + "Note 1 (Nr 1)\n- a\nquatsch\n", "t:7:"},
        {"class range beyond 10", QStringLiteral("Klassen: 7-11\n"), "t:1:"},
        {"class range reversed", QStringLiteral("Klassen: 4-3\n"), "t:1:"},
        {"two-digit grade", head + "Note 10 (Nr 1)\n- a\n", "t:5:"},
        {"record without sentences", head + "Note 1 (Nr 1)\nNote 2 (Nr 2)\n- a\n", "t:5:"},
        {"missing Du form in the middle", head + "Note 1 (Nr 1)\n- a\n  du: A\n- b\n- c\n  du: C\n", "t:8:"},
        {"missing Du form at the end", head + "Note 1 (Nr 1)\n- a\n  du: A\n- b\n", "t:5:"},
        {"Du form twice", head + "Note 1 (Nr 1)\n- a\n  du: A\n  du: B\n", "t:8:"},
        {"duplicate record number", head + "Note 1 (Nr 1)\n- a\nNote 2 (Nr 1)\n- b\n", "t:7:"},
        {"gap in record numbers", head + "Note 1 (Nr 1)\n- a\nNote 2 (Nr 3)\n- b\n", "t:7:"},
        {"super category interrupted",
         head + "Note 1 (Nr 1)\n- a\nOberkategorie: B\nNote 1 (Nr 2)\n- b\nOberkategorie: A\nNote 2 (Nr 3)\n- c\n",
         "t:11:"},
        {"no record 1 for class 1", QStringLiteral("Oberkategorie: A\nKategorie: K\nSubkategorie: S\nKlassen: 2-3\n"
                                                   "Note 1 (Nr 1)\n- a\n"),
         "t:1:"},
        {"category with \" : \"", QStringLiteral("Kategorie: a : b\n"), "t:1:"},
        {"category with backslash", QStringLiteral("Subkategorie: a\\b\n"), "t:1:"},
        {"tab inside a sentence", head + "Note 1 (Nr 1)\n- a\tb\n", "t:6:"},
        {"sentence before any record", head + "- a\n", "t:5:"},
        {"same keys for an overlapping class range",
         head + "Note 1 (Nr 1)\n- a\nKlassen: 2-4\nNote 1 (Nr 2)\n- b\n", "t:8:"},
        {"same keys under another super category",
         head + "Note 1 (Nr 1)\n- a\nOberkategorie: B\nNote 1 (Nr 2)\n- b\n", "t:8:"},
    };
    for (const Case& c : cases) {
        try {
            parseSentences(c.text, QStringLiteral("t"));
            // If the call returns, the faulty text was accepted.
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const SourceError& e) {
            // rfind from position 0 matches only at the start, so this is a prefix check. The
            // trailing colon keeps t:1: from matching t:11:.
            EXPECT_TRUE(std::string(e.what()).rfind(c.where, 0) == 0) << c.name << ": " << e.what();
        }
    }
}

TEST(DemoSource, NumbersStandardSentencesAndAppendicesInFileOrder)
{
    // Two categories: Zeugnis, with sentences A and B where A carries appendices a1. and a2., and
    // Anhang, with C carrying c1. That gives six rows.
    const auto rows = parseStandardSentences(QString::fromUtf8("Kategorie: Zeugnis\n- A\n  + a1.\n  + a2.\n- B\n"
                                                               "Kategorie: Anhang\n- C\n  + c1.\n"),
                                             QStringLiteral("t"));
    ASSERT_EQ(rows.size(), 6u);
    // The columns are kategorie, katnr, satznr, appendixnr and sentence. katnr counts categories
    // from 1 in file order, and satznr counts sentences from 1 within a category. appendixnr is 0
    // for the sentence itself and counts its + lines from 1, so C is Anhang 2, 1, 0.
    const std::tuple<const char*, int, int, int, const char*> expected[] = {
        {"Zeugnis", 1, 1, 0, "A"}, {"Zeugnis", 1, 1, 1, "a1."}, {"Zeugnis", 1, 1, 2, "a2."},
        {"Zeugnis", 1, 2, 0, "B"}, {"Anhang", 2, 1, 0, "C"},    {"Anhang", 2, 1, 1, "c1."},
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        const auto& [kat, katnr, satznr, appendixnr, sentence] = expected[i];
        EXPECT_EQ(rows[i].kategorie, QLatin1String(kat)) << i;
        EXPECT_EQ(rows[i].katnr, katnr) << i;
        EXPECT_EQ(rows[i].satznr, satznr) << i;
        EXPECT_EQ(rows[i].appendixnr, appendixnr) << i;
        EXPECT_EQ(rows[i].sentence, QLatin1String(sentence)) << i;
    }
    // An appendix line with no sentence before it is an error.
    EXPECT_THROW(parseStandardSentences(QStringLiteral("Kategorie: X\n  + a.\n"), QStringLiteral("t")), SourceError);
}

TEST(DemoSource, ParsesCriteriaAndRejectsBrokenCatalogues)
{
    // Builds one criterion: a header with weight 1.5 plus optional extra flag text, sentence 0
    // after =, then sentences 1 to 5. Only sentences 0 and 1 get a Du form.
    auto criterion = [](int sgn, const char* extra = "") {
        return QStringLiteral("Kriterium %1 (Gewicht 1.5%2)\n= Text %1\n  du: Du %1\n1 a\n  du: du a\n2 b\n3 c\n4 d\n5 e\n")
            .arg(sgn)
            .arg(QString::fromUtf8(extra));
    };
    const QString head = QStringLiteral("Kategorie: K\nUnterkategorie: U\n");
    // Criteria 3 and 7 share one sub-category, so ascending numbers need not be consecutive. The
    // text , änderbar after the weight sets aenderbar.
    const auto criteria = parseCriteria(head + criterion(3, ", änderbar") + criterion(7), QStringLiteral("t"));
    ASSERT_EQ(criteria.size(), 2u);
    EXPECT_EQ(criteria[0].satzgruppennr, 3);
    EXPECT_DOUBLE_EQ(criteria[0].gewicht, 1.5);
    EXPECT_TRUE(criteria[0].aenderbar);
    EXPECT_FALSE(criteria[1].aenderbar);
    // satz and duSatz are indexed 0 to 5: slot 0 holds the = line and slots 1 to 5 the numbered
    // lines. A sentence without a du: line leaves its Du slot empty.
    EXPECT_EQ(criteria[0].satz[0], QStringLiteral("Text 3"));
    EXPECT_EQ(criteria[0].duSatz[0], QStringLiteral("Du 3"));
    EXPECT_EQ(criteria[0].satz[5], QStringLiteral("e"));
    EXPECT_EQ(criteria[0].duSatz[1], QStringLiteral("du a"));
    EXPECT_TRUE(criteria[0].duSatz[2].isEmpty());

    QString nine = head;
    for (int i = 1; i <= 10; ++i)
        nine += criterion(i);
    const QString broken[] = {
        head + QStringLiteral("Kriterium 1 (Gewicht 1)\n= T\n1 a\n2 b\n3 c\n4 d\n"),           // sentence 5 missing
        head + criterion(2) + criterion(1),                                                     // not ascending
        head + criterion(1) + criterion(1),                                                     // not unique
        head + criterion(1) + QStringLiteral("Kategorie: L\nUnterkategorie: U\n") + criterion(2),  // sub-category reused
        head + criterion(1) + QStringLiteral("Kategorie: L\nUnterkategorie: V\n") + criterion(2) +
            QStringLiteral("Kategorie: K\nUnterkategorie: W\n") + criterion(3),               // main category interrupted
        nine,                                                                                   // ten criteria
        head + QStringLiteral("Kriterium 1 (Gewicht 0)\n= T\n1 a\n2 b\n3 c\n4 d\n5 e\n"),      // weight 0
    };
    // Each text must throw SourceError; the message and line are not checked here.
    for (const QString& text : broken)
        EXPECT_THROW(parseCriteria(text, QStringLiteral("t")), SourceError) << text.toStdString();
}

// ---- The real sources ----------------------------------------------------------

TEST(DemoSourceContent, GermanSentencesServeEveryClassLevel)
{
    // readFolder reads all three sources of a language folder: sentence records, standard rows and
    // criteria.
    const Sources src = readFolder(sourceFolder("de"));
    EXPECT_EQ(bestGrade(src.records), QStringLiteral("1"));
    const QStringList supers = {QStringLiteral("Arbeitsverhalten"), QStringLiteral("Sozialverhalten"),
                                QString::fromUtf8("Fächer")};
    for (int level = 1; level <= 10; ++level) {
        // For each super category: its categories and sub-categories listed
        // (best grade or 0), and every listed sub-category offering grades 1 to 4.
        QMap<QString, QSet<QString>> categories;
        // grades collects every grade offered for each key made of super category, category and
        // sub-category, joined by | so the three parts stay distinct.
        QMap<QString, QSet<int>> grades;
        for (const SentenceRecord& r : src.records) {
            // Only records whose class range includes the level count.
            if (r.startklasse > level || r.endklasse < level)
                continue;
            const QString key = r.oberkategorie + '|' + r.kategorie + '|' + r.subkategorie;
            grades[key].insert(r.note);
            if (r.note == 1 || r.note == 0)
                categories[r.oberkategorie].insert(r.kategorie);
        }
        // At every level each super category needs at least two categories, and each key seen must
        // offer grades 1 to 4, so no sub-category has a gap.
        for (const QString& s : supers)
            EXPECT_GE(categories.value(s).size(), 2) << s.toStdString() << " class " << level;
        for (auto it = grades.cbegin(); it != grades.cend(); ++it)
            for (int g = 1; g <= 4; ++g)
                EXPECT_TRUE(it.value().contains(g)) << it.key().toStdString() << " class " << level << " grade " << g;
    }
}

TEST(DemoSourceContent, GermanSentencesHaveTheAgreedShape)
{
    const Sources src = readFolder(sourceFolder("de"));
    bool gradeZero = false, crossing = false, genitive = false, umlautName = false;
    // These are the four class bands, and every band must be used by some record. crossing becomes
    // true for a record that fits none of them; for example, 4 to 5 overlaps both 3-4 and 5-6.
    const QList<QPair<int, int>> ranges = {{1, 2}, {3, 4}, {5, 6}, {7, 10}};
    QSet<QPair<int, int>> seenRanges;
    for (const SentenceRecord& r : src.records) {
        // Each record holds three to six sentences.
        EXPECT_GE(r.sentences.size(), 3) << "Nr " << r.nr;
        EXPECT_LE(r.sentences.size(), 6) << "Nr " << r.nr;
        // In Arbeitsverhalten from class 3 on, every sentence needs a Du form, while Fächer
        // records must have none.
        if (r.oberkategorie == QLatin1String("Arbeitsverhalten") && r.startklasse >= 3) {
            EXPECT_EQ(r.duSentences.size(), r.sentences.size()) << "Du forms missing, Nr " << r.nr;
        }
        if (r.oberkategorie == QString::fromUtf8("Fächer")) {
            EXPECT_TRUE(r.duSentences.isEmpty()) << "Nr " << r.nr;
        }
        seenRanges.insert({r.startklasse, r.endklasse});
        gradeZero |= r.note == 0;
        bool insideOne = false;
        for (const auto& [from, to] : ranges)
            insideOne |= r.startklasse >= from && r.endklasse <= to;
        crossing |= !insideOne;
        for (const QString& s : r.sentences) {
            // At least one sentence must contain the _s marker.
            genitive |= s.contains(QStringLiteral("_s "));
            // An even count of # means every choice part is closed.
            EXPECT_EQ(s.count(QChar('#')) % 2, 0) << "unclosed choice part: " << s.toStdString();
            // Every choice part names both forms; one without "/" gives a girl nothing.
            const QStringList pieces = s.split(QChar('#'));
            // Splitting at # puts the choice parts at odd indexes. For example, #Er/Sie# hilft
            // gives an empty piece, Er/Sie and hilft, and Er/Sie has exactly one slash.
            for (int i = 1; i < pieces.size(); i += 2)
                EXPECT_EQ(pieces[i].count(QChar('/')), 1) << s.toStdString();
        }
        // Some category name must contain an umlaut or ß, so names outside ASCII are exercised.
        umlautName |= r.kategorie.contains(QRegularExpression(QStringLiteral("[äöüÄÖÜß]"))) ||
                      r.oberkategorie.contains(QRegularExpression(QStringLiteral("[äöüÄÖÜß]"))) ||
                      r.subkategorie.contains(QRegularExpression(QStringLiteral("[äöüÄÖÜß]")));
    }
    for (const auto& range : ranges)
        EXPECT_TRUE(seenRanges.contains(range)) << range.first << "-" << range.second;
    EXPECT_TRUE(gradeZero);
    EXPECT_TRUE(crossing);
    EXPECT_TRUE(genitive);
    EXPECT_TRUE(umlautName);
}

TEST(DemoSourceContent, GermanStandardSentencesAndCatalogue)
{
    const Sources src = readFolder(sourceFolder("de"));
    QStringList order;
    bool withAppendix = false, withoutAppendix = false;
    // order gets each category whenever a new run of its rows starts, in file order.
    for (size_t i = 0; i < src.standardRows.size(); ++i) {
        const StandardRow& row = src.standardRows[i];
        if (order.isEmpty() || order.last() != row.kategorie)
            order << row.kategorie;
        // A sentence row, with appendixnr 0, has appendices exactly when the next row is an
        // appendix. Both kinds must occur.
        if (row.appendixnr == 0) {
            const bool next = i + 1 < src.standardRows.size() && src.standardRows[i + 1].appendixnr > 0;
            (next ? withAppendix : withoutAppendix) = true;
        }
    }
    QStringList sorted = order;
    sorted.sort();
    EXPECT_GE(order.size(), 3);
    EXPECT_NE(order, sorted) << "categories should be stored out of alphabetical order";
    EXPECT_TRUE(withAppendix);
    EXPECT_TRUE(withoutAppendix);

    QMap<QString, QSet<QString>> subs;
    QSet<double> weights;
    int editable = 0, withDu = 0;
    // The catalogue must have two main categories with three sub-categories each and the weights
    // 1, 1.5 and 2. Some but not all criteria must be editable, and some but not all must have a
    // Du form for sentence 1.
    for (const Criterion& c : src.criteria) {
        subs[c.kategorie].insert(c.unterkategorie);
        weights.insert(c.gewicht);
        editable += c.aenderbar;
        withDu += !c.duSatz[1].isEmpty();
    }
    EXPECT_EQ(subs.size(), 2);
    for (const auto& s : subs)
        EXPECT_EQ(s.size(), 3);
    EXPECT_EQ(weights, (QSet<double>{1.0, 1.5, 2.0}));
    EXPECT_GT(editable, 0);
    EXPECT_LT(editable, int(src.criteria.size()));
    EXPECT_GT(withDu, 0);
    EXPECT_LT(withDu, int(src.criteria.size()));
}

TEST(DemoSourceContent, SwissSourcesUseGrade6AndSwissSpelling)
{
    // The Swiss sources must have best grade 6, use grades 3 to 6 only, and contain no ß (U+00DF)
    // anywhere, since Swiss spelling writes ss.
    const Sources src = readFolder(sourceFolder("ch"));
    EXPECT_EQ(bestGrade(src.records), QStringLiteral("6"));
    // EXPECT rather than ASSERT keeps checking after a hit and prints the offending text.
    auto noEszett = [](const QString& text) {
        EXPECT_FALSE(text.contains(QChar(0x00DF))) << text.toStdString();
    };
    for (const SentenceRecord& r : src.records) {
        noEszett(r.oberkategorie + r.kategorie + r.subkategorie + r.sentencesText() + r.duSentencesText());
        EXPECT_GE(r.note, 3);
        EXPECT_LE(r.note, 6);
    }
    for (const StandardRow& s : src.standardRows)
        noEszett(s.kategorie + s.sentence);
    // All six sentence slots of each criterion and their Du forms are checked, empty ones
    // included.
    for (const Criterion& c : src.criteria)
        for (int k = 0; k <= 5; ++k)
            noEszett(c.kategorie + c.unterkategorie + c.satz[k] + c.duSatz[k]);
}
