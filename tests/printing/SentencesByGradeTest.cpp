// The sentence list reads the sentences of all selected sub-categories at once;
// it must give exactly what the single queries give row by row: the grade
// list of the sub-category at its class level and, per grade, the sentences
// of the first matching record.

#include "AppFixture.h"
#include "SentenceDbFixture.h"
#include "PrintSentencesWindow.h"
#include "TextFunctions.h"

namespace {

using Wanted = SentenceDatabase::SubCategoryAt;
using Found = std::vector<SentenceDatabase::GradeSentences>;

// The row-by-row way: the browser's grade list, then one query per grade.
Found oneByOne(App& app, const Wanted& w, bool useDu)
{
    QList<int> grades;
    for (const QString& line : text::splitLines(app.GetSubCatSections(QString::number(w.classLevel),
                                                                      w.superCategory, w.category, w.subCategory))) {
        bool ok = false;
        const int g = line.trimmed().toInt(&ok);
        if (ok && !grades.contains(g))
            grades << g;
    }
    std::sort(grades.begin(), grades.end());
    Found found;
    for (const int g : grades)
        found.push_back({g, app.GetSentences2Category(w.superCategory, w.category, w.subCategory, QString::number(g),
                                                      int(w.classLevel), useDu, true)});
    return found;
}

class SentencesByGrade : public AppFixture {
protected:
    SentencesByGrade() : AppFixture({.prefs = true, .pdfPrinter = true}) {}
    // Compares both ways for every entry, with and without the Du form.
    void expectSameAsOneByOne(const std::vector<Wanted>& wanted)
    {
        for (const bool useDu : {false, true}) {
            const auto all = app->sentenceDatabase()->getSentencesByGrade(wanted, useDu, true);
            ASSERT_TRUE(all.has_value());
            ASSERT_EQ(all->size(), wanted.size());
            for (size_t i = 0; i < wanted.size(); ++i) {
                const Wanted& w = wanted[i];
                const Found expected = oneByOne(*app, w, useDu);
                EXPECT_EQ((*all)[i], expected) << w.superCategory.toStdString() << " / " << w.category.toStdString()
                                               << " / " << w.subCategory.toStdString() << " at " << w.classLevel
                                               << (useDu ? " (Du)" : "");
            }
        }
    }
    std::vector<Wanted> listedRows()
    {
        std::vector<Wanted> wanted;
        for (const auto& row : PrintSentencesWindow::instance().pPrintCategories)
            wanted.push_back({row.superCategory, row.category, row.subCategory, text::intVal(row.classFrom)});
        return wanted;
    }
};

TEST_F(SentencesByGrade, DemoDatabasesGiveWhatTheSingleQueriesGive)
{
    for (const char* file : {"Rodazizizaroveverid2010.avo", "Rurizazaririvuzezoz2010-Schweiz.rbd"}) {
        SCOPED_TRACE(file);
        open(QStringLiteral(QM_TEST_BINARY_DIR "/demo/") + QLatin1String(file));
        const std::vector<Wanted> wanted = listedRows();
        ASSERT_GT(wanted.size(), 10u);
        expectSameAsOneByOne(wanted);
        PrintSentencesWindow::instance().close();
    }
}

TEST_F(SentencesByGrade, OddStoredValuesAreMatchedAsTheQueriesMatchThem)
{
    SentenceDbFixture fx(home.file("s.avo"));
    auto record = [&](const QVariant& super, const QVariant& sub, const QVariant& grade, const QVariant& from,
                      const QVariant& to, qint64 nr, const QString& sentences) {
        EXPECT_TRUE(fx.db().execute(
            "INSERT INTO Saetze (Oberkategorie, Kategorie, Subkategorie, Note, Startklasse, Endklasse, Nr, "
            "Sentences, DuSentences) VALUES (?, 'K', ?, ?, ?, ?, ?, ?, ?)",
            {super, sub, grade, from, to, nr, sentences.toUtf8(), ("Du " + sentences).toUtf8()}))
            << fx.db().errorMessage().toStdString();
    };
    // Grades as a real that is whole (found by "Note = 2" before the
    // integer), a fraction, a text, a blob, NULL; an empty first record of
    // grade 1 hides the later one; grade 0 over all levels.
    record("A", "S", 2.0, 3, 4, 1, "real two");
    record("A", "S", 2, 3, 4, 2, "integer two");
    record("A", "S", 2.5, 3, 4, 3, "two and a half");
    record("A", "S", "gut", 3, 4, 4, "text grade");
    record("A", "S", QByteArray("3"), 3, 4, 5, "blob grade");
    record("A", "S", QVariant(), 3, 4, 6, "no grade");
    record("A", "S", 1, 3, 4, 7, "");
    record("A", "S", 1, 3, 4, 8, "later one\rsecond line");
    record("A", "S", 0, 1, 10, 9, "every level");
    record("A", "S", 5, 2, 5, 10, "two to five");
    // An empty sub-category and a NULL one; a blob category; a class level
    // stored as text.
    record("A", "", 1, 3, 4, 11, "empty sub-category");
    record("A", QVariant(), 1, 3, 4, 12, "NULL sub-category");
    record(QByteArray("B"), "S", 1, 3, 4, 13, "blob category");
    record("B", "S", 2, 3, 4, 14, "text category");
    record("C", "S", 1, "x", 4, 15, "text class from");
    record("C", "S", 2, 3, "y", 16, "text class to");
    fx.close();
    open(fx.path());

    std::vector<Wanted> wanted;
    for (const qint64 level : {1, 2, 3, 4, 5, 6, 11})
        for (const char* super : {"A", "B", "C"})
            wanted.push_back({super, "K", "S", level});
    wanted.push_back({"A", "K", "", 3});
    wanted.push_back({"A", "Other", "S", 3});
    expectSameAsOneByOne(wanted);

    // A few answers spelled out, so that both ways cannot be wrong together.
    const auto all = app->sentenceDatabase()->getSentencesByGrade({{"A", "K", "S", 3}, {"A", "K", "", 3}}, false, true);
    ASSERT_TRUE(all.has_value());
    EXPECT_EQ((*all)[0], Found({{0, "9-1  every level\n"},
                                {1, ""},
                                {2, "1-1  real two\n"},
                                {3, ""},
                                {5, "10-1  two to five\n"}}));
    EXPECT_EQ((*all)[1], Found({{1, "11-1  empty sub-category\n"}}));
}

TEST_F(SentencesByGrade, CancelledAfterALevelGivesNothing)
{
    SentenceDbFixture fx(home.file("s.avo"));
    fx.saetze("A", "K", "S", 1, 1, 1, 1, {"a"}).saetze("A", "K", "S", 1, 2, 2, 2, {"b"});
    fx.close();
    open(fx.path());
    std::vector<std::pair<qint64, int>> calls;
    const auto none = app->sentenceDatabase()->getSentencesByGrade(
        {{"A", "K", "S", 2}, {"A", "K", "S", 1}, {"A", "K", "S", 2}}, false, true, [&](qint64 level, int answered) {
            calls.emplace_back(level, answered);
            return level < 2;
        });
    EXPECT_FALSE(none.has_value());
    EXPECT_EQ(calls, (std::vector<std::pair<qint64, int>>{{1, 1}, {2, 3}}));
}

}  // namespace
