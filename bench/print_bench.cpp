// Benchmark of the sentence-list printout: the whole list of the generated
// 20,000-record database (every row selected: 4,000 rows, 4,866 pages)
// printed into a PDF file, from the "Drucken" button to the closed file, as
// the teacher starts it.
//
//   cmake --build build --target print_bench -j3 && QT_QPA_PLATFORM=offscreen build/bench/print_bench
//
// Reports the time of one whole printout, pages per second and the file
// size; the generated databases (with and without the indexes our files
// carry) are made once. At the end the wall times of the process's first
// and second printout and their ratio, and the process's peak memory after
// each: the first printout of a process
// should take at most 1.3 times the second.
//
// Figures and where the time goes: bench/README.md.

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include "ListBox.h"
#include <QPushButton>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <vector>

#include "App.h"
#include "FakeServices.h"
#include "LargeDatabase.h"
#include "PrintSentencesWindow.h"

namespace {

QTemporaryDir* g_dir = nullptr;
std::vector<double> g_printoutSeconds;  // wall time of each printout, in turn
std::vector<long> g_peakKilobytes;      // the process's peak memory after each

// The process's peak resident memory so far, in kB (0 when unknown).
long peakKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

QString databasePath(bool indexes)
{
    const QString path = g_dir->filePath(indexes ? "indexed.avo" : "plain.avo");
    if (!QFile::exists(path))
        bench::writeLargeDatabase(path, indexes);
    return path;
}

void wholeSentenceList(benchmark::State& state, bool indexes)
{
    const QString db = databasePath(indexes);
    const QString pdf = g_dir->filePath("list.pdf");
    fakes::Bundle fake;
    fakes::Printing* printing = fake.printing;
    printing->pdfPath = pdf;
    fake.paths->working = fake.paths->prefs = fake.paths->program = g_dir->path();
    App app(fake.take());
    app.setPrefs(std::make_unique<PreferencesClass>());
    if (!app.OpenSentenceDBwithName(db)) {
        state.SkipWithError("database did not open");
        return;
    }
    PrintSentencesWindow& window = PrintSentencesWindow::instance();
    window.PushButton2->click();
    int pages = 0;
    for (auto _ : state) {
        printing->pageSetupAnswers = {true};
        printing->printAnswers = {true};
        int lastPage = 1;
        printing->onNewPage = [&](int page) { lastPage = page; };
        QElapsedTimer clock;
        clock.start();
        window.PrintButton->click();
        g_printoutSeconds.push_back(double(clock.nsecsElapsed()) / 1e9);
        g_peakKilobytes.push_back(peakKilobytes());
        pages = lastPage;
    }
    state.counters["rows"] = window.CatListBox->topLevelItemCount();
    state.counters["MB"] = double(QFileInfo(pdf).size()) / 1e6;
    state.counters["pages"] = pages;
    state.counters["pages/s"] = benchmark::Counter(double(pages) * double(state.iterations()),
                                                   benchmark::Counter::kIsRate);
    // The closed window goes before its App does.
    window.close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

BENCHMARK_CAPTURE(wholeSentenceList, indexed, true)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(wholeSentenceList, plain, false)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_printoutSeconds.size() >= 2)
        std::printf("first printout %.2f s, second %.2f s, ratio %.2f\n", g_printoutSeconds[0], g_printoutSeconds[1],
                    g_printoutSeconds[0] / g_printoutSeconds[1]);
    for (size_t i = 0; i < g_peakKilobytes.size(); ++i)
        std::printf("peak memory after printout %zu: %.1f MB\n", i + 1, double(g_peakKilobytes[i]) / 1024);
    return 0;
}
