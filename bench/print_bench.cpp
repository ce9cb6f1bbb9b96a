// Benchmark of the sentence-list printout: the whole list of the generated
// 20,000-record database (every row selected: 4,000 rows, 4,866 pages)
// printed into a PDF file, from the "Drucken" button to the closed file, as
// the teacher starts it.
//
//   cmake --build build --target print_bench -j3 && QT_QPA_PLATFORM=offscreen build/bench/print_bench
//
// Reports the time of one whole printout, pages per second and the file
// size; the generated databases (with and without the indexes our files
// carry) are made once.
//
// Figures (RelWithDebInfo, shared 8-core build machine, wall time ~ CPU time;
// the old and the new build taking turns within minutes, load average 2-3):
//
//   database   before               after
//   indexed    11.5-11.7 s          4.9-7.7 s (26 MB)
//   plain      97 s                 5.0-7.0 s
//
// Before, every selected row cost two and more queries (the grade list, then
// one per grade): some 28,000 full table reads without indexes. The text went
// into the hidden text area as a document of 270,000 paragraphs, and the
// pages were compressed at zlib's default level. Now the table is read once,
// the text is printed straight from the assembled string, and the pages are
// compressed at the fastest level (see SentenceListPages.cpp). Both cases
// also run in one process now (the closed window of the first case was
// handed out again in the second and deleted itself under its own printout).
//
// Where the time goes now (perf, plain database, 6.3 s run): Qt's PDF text
// output 37 % (QPdfEngine writes a position and a glyph per character),
// line layout 34 % (HarfBuzz shaping in QTextLayout, each line once), page
// compression 12 % (zlib in QPdfEngine::newPage), reading the table and
// assembling the text 8 %, the rest 9 %. The first and the third are Qt's
// and have no setting; the layout could move to a second thread only by
// sharing font engines across threads, which Qt does not promise to be safe.

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include "ListBox.h"
#include <QPushButton>
#include <benchmark/benchmark.h>
#include <memory>

#include "App.h"
#include "FakeServices.h"
#include "LargeDatabase.h"
#include "PrintSentencesWindow.h"

namespace {

QTemporaryDir* g_dir = nullptr;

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
    app.pPrefs = std::make_unique<PreferencesClass>();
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
        window.PrintButton->click();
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
    return 0;
}
