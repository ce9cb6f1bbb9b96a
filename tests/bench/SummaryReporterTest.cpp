// The summary under the benchmarks' table takes each benchmark's median when
// it is repeated, whether every run or only the aggregates are reported.

#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "SummaryReporter.h"

namespace {

// Times of 1, 2 and 9 ms, one per repetition: the median is 2 ms, the last
// run 9 ms and the mean 4 ms.
void threeTimes(benchmark::State& state, std::vector<double>* left)
{
    for (auto _ : state) {
        state.SetIterationTime(left->empty() ? 0.001 : left->front());
        if (!left->empty())
            left->erase(left->begin());
    }
}

// Runs the benchmarks named by `filter` through the reporter; what the
// summary found for each name asked.
std::map<std::string, double> summary(const std::string& filter, const std::vector<std::string>& names)
{
    std::map<std::string, double> found;
    bench::SummaryReporter reporter([&](const bench::SummaryReporter::Ms& ms) {
        for (const std::string& name : names)
            found[name] = ms(name);
    });
    std::ostringstream out, err;
    reporter.SetOutputStream(&out);
    reporter.SetErrorStream(&err);
    benchmark::RunSpecifiedBenchmarks(&reporter, filter);
    return found;
}

TEST(SummaryReporter, TakesTheMedianOfRepeatedRunsAndASingleRunAsItIs)
{
    static std::vector<double> all = {0.001, 0.002, 0.009};
    static std::vector<double> aggregatesOnly = {0.009, 0.001, 0.002};
    static std::vector<double> once = {0.005};
    benchmark::RegisterBenchmark("all runs", threeTimes, &all)
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(3)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("aggregates only", threeTimes, &aggregatesOnly)
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(3)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("once", threeTimes, &once)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

    // The names as the benchmark library spells them (without the
    // repetitions, as with --benchmark_repetitions).
    const std::string allRuns = "all runs/iterations:1/manual_time";
    const std::string aggregated = "aggregates only/iterations:1/manual_time";
    const std::string single = "once/iterations:1/manual_time";
    const std::map<std::string, double> ms =
        summary("all runs|aggregates only|once", {allRuns, aggregated, single, "never"});
    EXPECT_NEAR(ms.at(allRuns), 2.0, 0.01);
    EXPECT_NEAR(ms.at(aggregated), 2.0, 0.01);
    EXPECT_NEAR(ms.at(single), 5.0, 0.01);
    EXPECT_LT(ms.at("never"), 0);
}

}  // namespace
