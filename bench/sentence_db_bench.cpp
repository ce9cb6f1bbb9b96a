// Benchmark of the sentence database on a large generated database.
//
//   cmake --build build --target bench && build/bench/sentence_db_bench
//
// Generates two large databases (LargeDatabase.h), one without and one with
// the indexes our demo files carry, and times the queries behind one click in
// the sentence window through SentenceDatabase ("ours") and the same
// statements with the same bound values on the raw SQLite C API ("raw"), in
// the same process on the same file, in turns. At the end it prints each
// query's times and the ratio ours / raw (with --benchmark_repetitions=N the
// medians). Usual Google Benchmark flags apply (--benchmark_filter=...,
// --benchmark_min_time=...).

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>

#include "LargeDatabase.h"
#include "NumberList.h"
#include "RawQueries.h"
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
    std::vector<qint64> listNumbers;  // the record numbers of 1,000 sentence numbers, in list order
    QList<qint64> listRecords;        // the same, as the number-list tab asks for them
    QString listText;                 // the 1,000 sentence numbers as the teacher types them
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

// The records of the number-list tab's 1,000 numbers, looked up as the tab
// looks them up (transfer::numberListEntries); forming the sentences after
// it is no database work.
size_t oursNumberList(SentenceDatabase& db, const Database& d)
{
    return size_t(db.getSentences2CatNumbers(d.listRecords, kLevelText, false).size());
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
// The number list's statements as ours runs them: the numbers sorted and
// each once, in chunks of the two sizes, bound as integers.
std::string numbersSql(int count)
{
    std::string sql = std::string(sentence_sql::kSelect) + "Sentences" + sentence_sql::kSentencesByNumbersHead;
    for (int i = 0; i < count; ++i)
        sql += i ? ",?" : "?";
    return sql + sentence_sql::kSentencesByNumbersTail;
}
const std::string kNumbersSmallSql = numbersSql(sentence_sql::kNumbersSmallChunk);
const std::string kNumbersLargeSql = numbersSql(sentence_sql::kNumbersLargeChunk);

size_t rawNumberList(RawConnection& db, const Database& d)
{
    std::vector<long long> distinct(d.listNumbers.begin(), d.listNumbers.end());
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    size_t n = 0;
    for (size_t start = 0, chunk = 0; start < distinct.size(); start += chunk) {
        const bool large = distinct.size() - start > size_t(sentence_sql::kNumbersSmallChunk);
        chunk = size_t(large ? sentence_sql::kNumbersLargeChunk : sentence_sql::kNumbersSmallChunk);
        std::vector<RawValue> values;
        values.reserve(chunk + 2);
        for (size_t i = start; i < start + chunk; ++i)
            values.emplace_back(distinct[std::min(i, distinct.size() - 1)]);
        values.emplace_back(kLevel);
        values.emplace_back(kLevel);
        n += db.query(large ? kNumbersLargeSql : kNumbersSmallSql, values).size();
    }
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

// The number-list tab's whole work on its 1,000 sentence numbers: reading
// the list, looking the records up, taking the asked line of each. It has no
// raw counterpart; it shows what the lookup's form of the records costs the
// tab after the query.
void resolveNumberList(benchmark::State& state, const Database& d)
{
    const transfer::RecordsLookup lookup = [&d](const QList<qint64>& nrs, const QString& level, bool du) {
        return d.ours->getSentences2CatNumbers(nrs, level, du);
    };
    for (auto _ : state)
        benchmark::DoNotOptimize(transfer::numberListEntries(lookup, d.listText, kLevelText, false));
}

// ---- Ours and raw in turns ------------------------------------------------------

// One benchmark per query and file runs ours and raw in turns (which one
// first alternates), each timed on its own: on a shared machine the speed
// changes from one second to the next, and a ratio of two runs made at
// different times measures that change rather than the wrapper.
void runInTurns(benchmark::State& state, const Database& d, const Query& q)
{
    using Clock = std::chrono::steady_clock;
    Clock::duration ours{}, raw{};
    const auto timed = [](Clock::duration& sum, const auto& run) {
        const Clock::time_point start = Clock::now();
        benchmark::DoNotOptimize(run());
        sum += Clock::now() - start;
    };
    bool oursFirst = true;
    for (auto _ : state) {
        const auto runOurs = [&] { return q.ours(*d.ours, d); };
        const auto runRaw = [&] { return q.raw(*d.raw, d); };
        if (oursFirst) {
            timed(ours, runOurs);
            timed(raw, runRaw);
        } else {
            timed(raw, runRaw);
            timed(ours, runOurs);
        }
        oursFirst = !oursFirst;
    }
    const auto ms = [&state](Clock::duration sum) {
        return std::chrono::duration<double, std::milli>(sum).count() / double(state.iterations());
    };
    state.counters["ours_ms"] = ms(ours);
    state.counters["raw_ms"] = ms(raw);
    state.counters["ratio"] = double(ours.count()) / double(std::max<Clock::rep>(raw.count(), 1));
}

std::string runName(const Database& d, const Query& q)
{
    return d.label + "/" + q.name;
}

// The usual table, then ours / raw per query: with --benchmark_repetitions
// the median of each figure over the repetitions.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.error_occurred || (run.run_type == Run::RT_Aggregate && !median))
                continue;
            Figures& figures = m_figures[run.run_name.str()];
            if (figures.median && !median)
                continue;
            const auto counter = [&run](const char* name) {
                const auto it = run.counters.find(name);
                return it == run.counters.end() ? -1.0 : it->second.value;
            };
            figures = {counter("ours_ms"), counter("raw_ms"), counter("ratio"), median};
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-28s %-8s %10s %10s %7s\n", "query (class level 10)", "file", "ours ms", "raw ms", "ratio");
        for (const Database& d : g_databases)
            for (const Query& q : kQueries) {
                const auto it = m_figures.find(runName(d, q));
                if (it != m_figures.end() && it->second.ratio > 0)
                    std::printf("%-28s %-8s %10.3f %10.3f %7.2f\n", q.name, d.label.c_str(), it->second.ours,
                                it->second.raw, it->second.ratio);
            }
    }

private:
    struct Figures {
        double ours = -1, raw = -1, ratio = -1;
        bool median = false;
    };
    std::map<std::string, Figures> m_figures;
};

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
            for (int i = 0; i < 1000; ++i) {
                d.listNumbers.push_back(first + (i * 7) % perLevel);
                d.listRecords.push_back(d.listNumbers.back());
                d.listText += (i ? QStringLiteral(", ") : QString()) + QString::number(d.listNumbers.back()) +
                              QLatin1Char('-') + QString::number(1 + i % 4);
            }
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

    // --repeat=N: each query N times, ours then raw, on the indexed file,
    // untimed; for a profiler (valgrind --tool=callgrind counts the
    // instructions of each ours... and raw... function, whatever the load;
    // without indexes the same wrapper work adds to a longer scan).
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--repeat=", 0) != 0)
            continue;
        const Database& d = g_databases.back();
        for (const Query& q : kQueries)
            for (int t = std::stoi(arg.substr(9)); t > 0; --t)
                benchmark::DoNotOptimize(q.ours(*d.ours, d) + q.raw(*d.raw, d));
        return 0;
    }

    for (const Database& d : g_databases) {
        for (const Query& q : kQueries) {
            if (q.ours(*d.ours, d) == 0 || q.raw(*d.raw, d) == 0) {
                std::fprintf(stderr, "sentence_db_bench: %s gives nothing on the %s database\n", q.name,
                             d.label.c_str());
                return 1;
            }
            benchmark::RegisterBenchmark(runName(d, q).c_str(),
                                         [&d, &q](benchmark::State& state) { runInTurns(state, d, q); })
                ->Unit(benchmark::kMillisecond);
        }
        benchmark::RegisterBenchmark((d.label + "/Number-list tab (lookup and lines)").c_str(),
                                     [&d](benchmark::State& state) { resolveNumberList(state, d); })
            ->Unit(benchmark::kMillisecond);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    g_databases.clear();
    return 0;
}
