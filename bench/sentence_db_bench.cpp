// Benchmark of the sentence database on a large generated database.
//
//   cmake --build build --target bench && build/bench/sentence_db_bench
//
// Generates two large databases (LargeDatabase.h), one without and one with
// the indexes our demo files carry, and times the queries behind one click in
// the sentence window through SentenceDatabase ("ours") and the same
// statements with the same bound values on the raw SQLite C API ("raw"), in
// the same process on the same file. At the end it prints each query's times
// and the ratio ours / raw. Usual Google Benchmark flags apply
// (--benchmark_filter=..., --benchmark_min_time=...).

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <memory>

#include "LargeDatabase.h"
#include "NumberList.h"
#include "RawQueries.h"
#include "SummaryReporter.h"
#include "SentenceDatabase.h"
#include "SentenceStatements.h"

namespace {

using bench::RawConnection;
using bench::RawValue;

// The class level of the benchmark: the last one, whose range condition
// (Startklasse <= 10) an index on the class range narrows least.
const int kLevel = 10;
const QString kLevelText = QString::number(kLevel);
const QString kSuper = QStringLiteral("Arbeitsverhalten");
const QString kCategory = QStringLiteral("Kategorie 1");
const QString kSubCategory = QStringLiteral("Bereich 1");

// The statements SentenceDatabase runs, word for word.
const std::string kCategoriesSql = sentence_sql::kCategories;
const std::string kSuperSql = sentence_sql::kSuperCategories;
const std::string kStdSql = sentence_sql::kStdCategories;
const std::string kMainSql = sentence_sql::kMainCategories;
const std::string kSubSql = sentence_sql::kSubCategories;
const std::string kGradesSql = std::string(sentence_sql::kGradesHead) + "ASC";
const std::string kSentenceSql =
    std::string(sentence_sql::kSelect) + "Sentences" + sentence_sql::kSentencesByKeysTail;
const std::string kNumberSql =
    std::string(sentence_sql::kSelect) + "Sentences" + sentence_sql::kSentencesByNumberTail;

std::string utf8(const QString& s)
{
    return s.toStdString();
}

struct Database {
    std::string label;  // "plain" or "indexed"
    std::unique_ptr<SentenceDatabase> ours;
    std::unique_ptr<RawConnection> raw;
    std::vector<qint64> numbers;  // 50 record numbers serving the level
    QString numberList;           // 1,000 sentence numbers, as the number-list tab holds them
    std::vector<qint64> listNumbers;
};

std::vector<Database> g_databases;

// ---- The queries, ours and raw --------------------------------------------------

using Ours = std::function<size_t(SentenceDatabase&, const Database&)>;
using Raw = std::function<size_t(RawConnection&, const Database&)>;

size_t oursCategories(SentenceDatabase& db, const Database&) { return size_t(db.getCategories(kLevelText).categories.size()); }
size_t oursSuper(SentenceDatabase& db, const Database&) { return size_t(db.getSuperCategories(kLevelText).size()); }
size_t oursStd(SentenceDatabase& db, const Database&) { return size_t(db.getStdCategories().size()); }
size_t oursMain(SentenceDatabase& db, const Database&) { return size_t(db.getMainCats(kLevelText, kSuper).size()); }
size_t oursSub(SentenceDatabase& db, const Database&)
{
    return size_t(db.getSubCats(kLevelText, kSuper, kCategory).size());
}
size_t oursGrades(SentenceDatabase& db, const Database&)
{
    return size_t(db.getSubCatSections(kLevelText, kSuper, kCategory, kSubCategory).size());
}
size_t oursSentence(SentenceDatabase& db, const Database&)
{
    return size_t(db.getSentences2Category(kSuper, kCategory, kSubCategory, QStringLiteral("1"), kLevel, false, false)
                      .size());
}
size_t oursNumbers(SentenceDatabase& db, const Database& d)
{
    size_t n = 0;
    for (qint64 nr : d.numbers)
        n += size_t(db.getSentences2CatNumber(nr, kLevelText, false).size());
    return n;
}

// The number-list tab's text resolved and formed as App::getFormedSentences2NumList does it.
size_t oursNumberList(SentenceDatabase& db, const Database& d)
{
    const transfer::RecordsLookup records = [&db](const QList<qint64>& nrs, const QString& level, bool du) {
        return db.getSentences2CatNumbers(nrs, level, du);
    };
    return size_t(
        transfer::formedSentencesForNumberList(records, d.numberList, kLevelText, false, true, QStringLiteral("Max"))
            .size());
}

const long long kBest = 1;
size_t rawCategories(RawConnection& db, const Database&) { return db.query(kCategoriesSql, {kBest, kLevel, kLevel}).size(); }
size_t rawSuper(RawConnection& db, const Database&) { return db.query(kSuperSql, {kBest, kLevel, kLevel}).size(); }
size_t rawStd(RawConnection& db, const Database&) { return db.query(kStdSql, {}).size(); }
size_t rawMain(RawConnection& db, const Database&) { return db.query(kMainSql, {utf8(kSuper), kBest, kLevel, kLevel}).size(); }
size_t rawSub(RawConnection& db, const Database&)
{
    return db.query(kSubSql, {utf8(kSuper), utf8(kCategory), kBest, kLevel, kLevel}).size();
}
size_t rawGrades(RawConnection& db, const Database&)
{
    return db.query(kGradesSql, {utf8(kSuper), utf8(kCategory), utf8(kSubCategory), kLevel, kLevel}).size();
}
size_t rawSentence(RawConnection& db, const Database&)
{
    return db.query(kSentenceSql, {utf8(kSuper), utf8(kCategory), utf8(kSubCategory), std::string("1"), kLevel, kLevel})
        .size();
}
size_t rawNumbers(RawConnection& db, const Database& d)
{
    size_t n = 0;
    for (qint64 nr : d.numbers)
        n += db.query(kNumberSql, {std::to_string(nr), kLevel, kLevel}).size();
    return n;
}
// The baseline of a number list: one query per number, as lists were resolved before.
size_t rawNumberList(RawConnection& db, const Database& d)
{
    size_t n = 0;
    for (qint64 nr : d.listNumbers)
        n += db.query(kNumberSql, {std::to_string(nr), kLevel, kLevel}).size();
    return n;
}

// What one class-level change in the sentence window asks, in its order:
// category entries, standard categories, super categories, then the cascade
// down to the first grade's sentences.
size_t oursClick(SentenceDatabase& db, const Database& d)
{
    return oursCategories(db, d) + oursStd(db, d) + oursSuper(db, d) + oursMain(db, d) + oursSub(db, d) +
           oursGrades(db, d) + oursSentence(db, d);
}
size_t rawClick(RawConnection& db, const Database& d)
{
    return rawCategories(db, d) + rawStd(db, d) + rawSuper(db, d) + rawMain(db, d) + rawSub(db, d) +
           rawGrades(db, d) + rawSentence(db, d);
}

struct Query {
    const char* name;
    Ours ours;
    Raw raw;
};

const Query kQueries[] = {
    {"Categories", oursCategories, rawCategories},
    {"SuperCategories", oursSuper, rawSuper},
    {"StdCategories", oursStd, rawStd},
    {"MainCats (cascade step 1)", oursMain, rawMain},
    {"SubCats", oursSub, rawSub},
    {"SubCatSections", oursGrades, rawGrades},
    {"Sentences of a grade", oursSentence, rawSentence},
    {"50 sentence numbers", oursNumbers, rawNumbers},
    {"List of 1000 numbers", oursNumberList, rawNumberList},
    {"Whole class-level change", oursClick, rawClick},
};

// ---- Summary --------------------------------------------------------------------

std::string runName(const char* side, const Database& d, const Query& q)
{
    return std::string(side) + "/" + d.label + "/" + q.name;
}

// At the end, ours / raw per query.
void printRatios(const bench::SummaryReporter::Ms& ms)
{
    std::printf("\n%-28s %-8s %10s %10s %7s\n", "query (class level 10)", "file", "ours ms", "raw ms", "ratio");
    for (const Database& d : g_databases)
        for (const Query& q : kQueries) {
            const double o = ms(runName("ours", d, q)), r = ms(runName("raw", d, q));
            if (o >= 0 && r > 0)
                std::printf("%-28s %-8s %10.3f %10.3f %7.2f\n", q.name, d.label.c_str(), o, r, o / r);
        }
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    for (const bool indexed : {false, true}) {
        Database d;
        d.label = indexed ? "indexed" : "plain";
        const QString path = folder.filePath(QString::fromStdString(d.label) + QStringLiteral(".avo"));
        std::fprintf(stderr, "Generating the %s large database...\n", d.label.c_str());
        try {
            const bench::LargeDatabaseShape shape = bench::writeLargeDatabase(path, indexed);
            // 50 record numbers spread over the records serving the level.
            const qint64 perLevel = shape.records / 10, first = perLevel * (kLevel - 1) + 1;
            for (int i = 0; i < 50; ++i)
                d.numbers.push_back(first + (i * 37) % perLevel);
            QStringList items;
            for (int i = 0; i < 1000; ++i) {
                d.listNumbers.push_back(first + (i * 7) % perLevel);
                items << QStringLiteral("%1-%2").arg(d.listNumbers.back()).arg(1 + i % 3);
            }
            d.numberList = items.join(QStringLiteral(", "));
            d.ours = std::make_unique<SentenceDatabase>();
            if (!d.ours->openWithKeyOrPlain(path) || !d.ours->hasEncryptionKey())
                throw std::runtime_error("cannot open the large database with the key");
            d.ours->setGradeOrderFromDatabase();
            d.raw = std::make_unique<RawConnection>(path.toStdString());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "sentence_db_bench: %s\n", e.what());
            return 1;
        }
        g_databases.push_back(std::move(d));
    }

    // --plans: how SQLite runs each statement on the indexed file, then stop.
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) != "--plans")
            continue;
        RawConnection& raw = *g_databases.back().raw;
        const std::pair<const std::string*, std::vector<RawValue>> statements[] = {
            {&kCategoriesSql, {kBest, kLevel, kLevel}},
            {&kSuperSql, {kBest, kLevel, kLevel}},
            {&kStdSql, {}},
            {&kMainSql, {utf8(kSuper), kBest, kLevel, kLevel}},
            {&kSubSql, {utf8(kSuper), utf8(kCategory), kBest, kLevel, kLevel}},
            {&kGradesSql, {utf8(kSuper), utf8(kCategory), utf8(kSubCategory), kLevel, kLevel}},
            {&kSentenceSql, {utf8(kSuper), utf8(kCategory), utf8(kSubCategory), std::string("1"), kLevel, kLevel}},
            {&kNumberSql, {std::string("18001"), kLevel, kLevel}},
        };
        for (const auto& [sql, values] : statements)
            std::printf("%s\n%s\n\n", sql->c_str(), raw.query("EXPLAIN QUERY PLAN " + *sql, values).c_str());
        return 0;
    }

    for (const Database& d : g_databases) {
        for (const Query& q : kQueries) {
            if (q.ours(*d.ours, d) == 0 || q.raw(*d.raw, d) == 0) {
                std::fprintf(stderr, "sentence_db_bench: %s gives nothing on the %s database\n", q.name,
                             d.label.c_str());
                return 1;
            }
            benchmark::RegisterBenchmark(runName("ours", d, q).c_str(),
                                         [&d, &q](benchmark::State& state) {
                                             for (auto _ : state)
                                                 benchmark::DoNotOptimize(q.ours(*d.ours, d));
                                         })
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(runName("raw", d, q).c_str(),
                                         [&d, &q](benchmark::State& state) {
                                             for (auto _ : state)
                                                 benchmark::DoNotOptimize(q.raw(*d.raw, d));
                                         })
                ->Unit(benchmark::kMillisecond);
        }
    }
    bench::SummaryReporter reporter(printRatios);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    g_databases.clear();
    return 0;
}
