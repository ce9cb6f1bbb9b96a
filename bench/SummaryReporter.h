#pragma once
// The console reporter of our benchmarks: the usual table, then a summary
// the benchmark prints from each benchmark's real time in milliseconds.
// With repetitions (--benchmark_repetitions=N) the summary takes each
// benchmark's median, also when only the aggregates are reported.

#include <benchmark/benchmark.h>
#include <functional>
#include <map>
#include <string>

namespace bench {

class SummaryReporter : public benchmark::ConsoleReporter {
public:
    // `ms(name)`: the benchmark's real time in ms (the median of its
    // repetitions), or a negative value when it did not run.
    using Ms = std::function<double(const std::string& name)>;
    using Summary = std::function<void(const Ms& ms)>;

    explicit SummaryReporter(Summary summary) : m_summary(std::move(summary)) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && !median)
                continue;  // the mean, the deviation and the like
            // The benchmark's own name, without the "_median" of the
            // aggregate or the "repeats:N" that Repetitions() adds. The
            // median comes after the repetitions' runs and replaces them.
            benchmark::BenchmarkName name = run.run_name;
            name.repetitions.clear();
            m_ms[name.str()] = run.GetAdjustedRealTime() * 1e3 / benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        m_summary([this](const std::string& name) {
            const auto it = m_ms.find(name);
            return it == m_ms.end() ? -1.0 : it->second;
        });
    }

private:
    Summary m_summary;
    std::map<std::string, double> m_ms;
};

}  // namespace bench
