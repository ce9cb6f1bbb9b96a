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
// Figures (RelWithDebInfo, shared 8-core build machine; the old and the new
// build taking turns within minutes at a load average of 1 to 3):
//
//   database   before          after
//   indexed    7.4-11.7 s      3.7-5.9 s (26 MB)
//   plain      97 s            3.6-5.5 s
//
// Before, every selected row cost two and more queries (the grade list, then
// one per grade): some 28,000 full table reads without indexes. The text went
// into the hidden text area as a document of 270,000 paragraphs, and every
// line was laid out and drawn on the one thread, the pages compressed at
// zlib's default level. Now the table is read once, the text is printed
// straight from the assembled string, its lines are laid out on a second
// thread while the pages are drawn (StyledTextPrinter's Layouter), and the
// pages are compressed at the fastest level (SentenceListPages.cpp). Both
// cases also run in one process now (the closed window of the first case
// was handed out again in the second and deleted itself under its own
// printout).
//
// Where the time goes now (perf, plain database, main thread, 3.2 s of CPU
// in a 4 s run): Qt's PDF text output 51 % (QPdfEngine writes a position
// and a glyph per character), page compression 20 % (zlib in
// QPdfEngine::newPage), reading the table and assembling the text 14 %, the
// rest 15 %. The layout thread keeps ahead of it. The PDF output and its
// compression are Qt's and have no setting beyond the level, so on a
// machine busy with other work the run can still take longer than 5 s.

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
