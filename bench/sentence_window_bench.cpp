// Benchmark of the main window's click handlers on a large generated database.
//
//   cmake --build build --target bench && build/bench/sentence_window_bench
//
// Runs offscreen. Each click handler of the main road is timed as a whole
// (queries, list filling, forming) against the bare App queries behind it;
// at the end the table gives both in ms and their ratio. A click should
// answer within one frame (16 ms).

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <memory>

#include "App.h"
#include "FakeServices.h"
#include "LargeDatabase.h"
#include "Menu.h"
#include "SummaryReporter.h"
#include "SentenceWindow.h"

namespace {

// The benchmark functions are plain function pointers with no state of their own, so they reach
// the app and the window through these two globals. main sets both before any benchmark is
// registered, and they stay valid until main returns.
App* g_app = nullptr;
SentenceWindow* g_window = nullptr;

// Dereferences with no check: call it only after main has set g_window.
SentenceWindow& window() { return *g_window; }

// Alternates between two rows, so every call is a real change.
int flip(int& state, int a, int b)
{
    // For example, with state 8, flip(state, 8, 9) sets and returns 9, and the next call returns
    // 8. If state is neither a nor b, the first call returns a.
    state = state == a ? b : a;
    return state;
}

// Replays the query chain of a browser click. It gets the main categories (or takes `category`
// when withMain is false), then the sub-categories (or the window's current one when withSub is
// false), then the grade sections, then the sentences. Each step goes on with the first line of
// the previous newline-separated result.
void cascadeQueries(const QString& level, const QString& super, const QString& category, bool withMain,
                    bool withSub)
{
    App& app = *g_app;
    const QString c = withMain ? app.GetMainCats(level, super).section('\n', 0, 0) : category;
    const QString sub = withSub ? app.GetSubCats(level, super, c).section('\n', 0, 0)
                                : window().getCurrSubCategory();
    const QString grade = app.GetSubCatSections(level, super, c, sub).section('\n', 0, 0);
    // level.toInt() gives 0 for an empty or non-numeric level. DoNotOptimize keeps the result from
    // being dropped.
    benchmark::DoNotOptimize(app.GetSentences2Category(super, c, sub, grade, level.toInt(), false, false));
}

// ---- Class-level change ------------------------------------------------------------

void handlerClassLevel(benchmark::State& state)
{
    // queriesClassLevel turns row 8 into class level 9 and row 9 into level 10. So each iteration
    // switches between those two levels, and main starts at level 10.
    int row = 8;
    for (auto _ : state)
        window().ClassesPopupMenu()->setSelectedRow(flip(row, 8, 9));
}
// Reads qmCategories() only after GetCategories(level) and qmSuperCategories() only after
// GetSuperCategories(level), in the same iteration. The sentence query takes the first line of
// qmCategories() with " 1" appended.
void queriesClassLevel(benchmark::State& state)
{
    int row = 8;
    App& app = *g_app;
    for (auto _ : state) {
        const QString level = QString::number(flip(row, 8, 9) + 1);
        app.GetCategories(level);
        app.GetStdCategories();
        benchmark::DoNotOptimize(
            app.GetSentences2Category(app.qmCategories().section('\n', 0, 0) + " 1", level.toInt(), false, false));
        app.GetSuperCategories(level);
        cascadeQueries(level, app.qmSuperCategories().section('\n', 0, 0), QString(), true, true);
    }
}

// ---- Browser clicks ------------------------------------------------------------------

void handlerSuper(benchmark::State& state)
{
    int row = 0;
    for (auto _ : state)
        window().SuperCatListBox()->setSelectedRow(flip(row, 0, 1));
}
void queriesSuper(benchmark::State& state)
{
    int row = 0;
    // Read once, outside the loop: this benchmark selects no rows, so the window's class stays the
    // same while it runs.
    const QString level = window().getClass();
    for (auto _ : state)
        cascadeQueries(level, window().SuperCatListBox()->cellText(flip(row, 0, 1), 0), QString(), true, true);
}

void handlerCategory(benchmark::State& state)
{
    int row = 0;
    for (auto _ : state)
        window().MainCatListBox()->setSelectedRow(flip(row, 0, 1));
}
void queriesCategory(benchmark::State& state)
{
    int row = 0;
    const QString level = window().getClass();
    // Only the category changes per iteration, so withMain is false and the category from row 0 or
    // 1 goes in directly.
    const QString super = window().getCurrSuperCategory();
    for (auto _ : state)
        cascadeQueries(level, super, window().MainCatListBox()->cellText(flip(row, 0, 1), 0), false, true);
}

void handlerGrade(benchmark::State& state)
{
    int row = 0;
    // Alternates between the first and the last grade row. With a single row, last is 0 and every
    // call selects row 0, so no call is a real change.
    const int last = window().SubCatSectionListBox()->rowCount() - 1;
    for (auto _ : state)
        window().SubCatSectionListBox()->setSelectedRow(flip(row, 0, last));
}
void queriesGrade(benchmark::State& state)
{
    int row = 0;
    SentenceWindow& w = window();
    // Same rows as handlerGrade. The window's current super-, main and sub-category and class are
    // read again on each iteration.
    const int last = w.SubCatSectionListBox()->rowCount() - 1;
    for (auto _ : state)
        benchmark::DoNotOptimize(g_app->GetSentences2Category(
            w.getCurrSuperCategory(), w.getCurrMainCategory(), w.getCurrSubCategory(),
            w.SubCatSectionListBox()->cellText(flip(row, 0, last), 0), w.getClass().toInt(), false, false));
}

void handlerSentence(benchmark::State& state)
{
    int row = 0;
    for (auto _ : state)
        window().SentenceListBox()->setSelectedRow(flip(row, 0, 1));
}
void queriesSentence(benchmark::State& state)
{
    int row = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            g_app->QM_formSentence(window().SentenceListBox()->cellText(flip(row, 0, 1), 0), true, "Jonas"));
}

// Ties a handler benchmark to its queries benchmark under one name. main registers them as
// "handler/<name>" and "queries/<name>", and printRatios looks them up by the same strings.
struct Pair {
    const char* name;
    void (*handler)(benchmark::State&);
    void (*queries)(benchmark::State&);
};
// This order is both the registration order and the order of the rows in the final table.
const Pair kPairs[] = {
    {"class-level change", handlerClassLevel, queriesClassLevel},
    {"super-category click", handlerSuper, queriesSuper},
    {"category click", handlerCategory, queriesCategory},
    {"grade click", handlerGrade, queriesGrade},
    {"sentence click", handlerSentence, queriesSentence},
};

// At the end, each handler against its queries.
void printRatios(const bench::SummaryReporter::Ms& ms)
{
    // The heading names class level 10 because main sets the last class to 10 before the window
    // opens.
    std::printf("\n%-24s %12s %12s %7s\n", "click (class level 10)", "handler ms", "queries ms", "ratio");
    for (const Pair& p : kPairs) {
        const double h = ms(std::string("handler/") + p.name), q = ms(std::string("queries/") + p.name);
        // Skips a row when the handler time is negative or the queries time is not above zero; the
        // second test keeps h / q from dividing by zero. For example, h 12.0 and q 4.0 print a
        // ratio of 3.00.
        if (h >= 0 && q > 0)
            std::printf("%-24s %12.3f %12.3f %7.2f\n", p.name, h, q, h / q);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Must be set before QApplication is constructed, because the platform plugin is chosen then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir folder;
    const QString path = folder.filePath("large.avo");
    // The database file lives in `folder`, which is removed when main returns.
    bench::writeLargeDatabase(path, true);

    fakes::Bundle fake;
    // Preferences and working paths point into the temporary folder.
    fake.paths->prefs = folder.path();
    fake.paths->working = folder.path();
    // App lives on main's stack, so g_app stays valid through every benchmark run.
    App app(fake.take());
    g_app = &app;
    Menu::instance();
    app.setPrefs(std::make_unique<PreferencesClass>());
    app.prefs()->SetLastClass(10);
    // Exits with code 1 and runs no benchmark when the database cannot be opened.
    if (!app.OpenSentenceDBwithName(path))
        return 1;
    SentenceWindow::registerClass();
    g_window = &SentenceWindow::instance();
    g_window->show();
    // Lets the shown window handle its pending events before any timing starts.
    QCoreApplication::processEvents();

    for (const Pair& p : kPairs) {
        benchmark::RegisterBenchmark((std::string("handler/") + p.name).c_str(), p.handler)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("queries/") + p.name).c_str(), p.queries)
            ->Unit(benchmark::kMillisecond);
    }
    // The reporter is handed printRatios and supplies the ms lookup that it reads by benchmark
    // name.
    bench::SummaryReporter reporter(printRatios);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
