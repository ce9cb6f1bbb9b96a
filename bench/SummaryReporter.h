#pragma once
// The console reporter of our benchmarks: the usual table, then a summary
// the benchmark prints from each run's real time in milliseconds.

#include <benchmark/benchmark.h>
#include <functional>
#include <map>
#include <string>

namespace bench {

class SummaryReporter : public benchmark::ConsoleReporter {
public:
    // `ms(name)`: the run's real time in ms, or a negative value when it did not run.
    using Ms = std::function<double(const std::string& name)>;
    using Summary = std::function<void(const Ms& ms)>;

    explicit SummaryReporter(Summary summary) : m_summary(std::move(summary)) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred)
                m_ms[run.benchmark_name()] =
                    run.GetAdjustedRealTime() * 1e3 / benchmark::GetTimeUnitMultiplier(run.time_unit);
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
