// Find in the window on the 1,000,000-file archive: the time from a change
// of the search text to the first screen of results drawn (goal: 100 ms),
// how long the keystroke itself holds the window's thread (the search runs
// on a worker; a new text cancels the one under way), and the whole search
// until every result is in the list, with the longest the window's thread
// spent taking in one batch.
#include "GuiBenchSupport.h"

#include "ui/filelist/FileListModel.h"
#include "ui/find/FindBar.h"
#include "ui/main/MainWindow.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <memory>

namespace {

struct TFindWindow {
    TBenchWindow Window{1000, 700};
    TFindWindow() {
        Window->OpenFile(MillionFileArchive());
        Window->Find().ShowFind();
        QCoreApplication::processEvents();
    }
};

constexpr int ScreenRows = 30;

// Each iteration types one of two texts, so every one starts a new search.
void FirstScreen(benchmark::State& state, const QString& a, const QString& b) {
    TFindWindow find;
    TfrmMain& window = *find.Window;
    bool second = false;
    double slowestKeystroke = 0;
    for (auto _ : state) {
        QElapsedTimer keystroke;
        keystroke.start();
        window.Find().SetFindText(second ? b : a);
        slowestKeystroke = std::max(slowestKeystroke, keystroke.nsecsElapsed() / 1e6);
        while (window.FileModel()->rowCount() < ScreenRows && window.Find().Running())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        window.repaint();
        second = !second;
    }
    state.counters["slowest_keystroke_ms"] = slowestKeystroke;
}

// Few matches spread over the archive (1,000 rows).
void BM_FindFirstScreenFewMatches(benchmark::State& state) { FirstScreen(state, "obj0001", "obj0002"); }
// Most names match: the screen fills from the first folder.
void BM_FindFirstScreenManyMatches(benchmark::State& state) { FirstScreen(state, "obj", "OBJ"); }
// A path pattern (1,010 rows in one area).
void BM_FindFirstScreenPath(benchmark::State& state) {
    FirstScreen(state, "\\area07\\zone1", "\\area08\\zone1");
}

// Every name matches: 1,000,000 results reach the list.
void BM_FindAllResults(benchmark::State& state) {
    TFindWindow find;
    TfrmMain& window = *find.Window;
    QElapsedTimer batch;
    double slowestBatch = 0;
    const TFileListModel* model = window.FileModel();
    QObject::connect(model, &QAbstractItemModel::rowsAboutToBeInserted, [&] { batch.start(); });
    QObject::connect(model, &QAbstractItemModel::rowsInserted,
                     [&] { slowestBatch = std::max(slowestBatch, batch.nsecsElapsed() / 1e6); });
    bool second = false;
    for (auto _ : state) {
        window.Find().SetFindText(second ? "OBJ" : "obj");
        while (window.Find().Running()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        window.repaint();
        second = !second;
    }
    state.counters["results"] = model->rowCount();
    state.counters["slowest_batch_ms"] = slowestBatch;
}

// A header click on 1,000,000 results: by name (every row is built first, as
// the order needs them all) and by folder (folder paths only).
void SortAllResults(benchmark::State& state, int column) {
    TFindWindow find;
    TfrmMain& window = *find.Window;
    window.Find().SetFindText("obj");
    while (window.Find().Running()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    for (auto _ : state) {
        window.ColumnClick(column);
        window.repaint();
    }
    state.counters["results"] = window.FileModel()->rowCount();
}
void BM_SortAllResultsByName(benchmark::State& state) { SortAllResults(state, ColName); }
void BM_SortAllResultsByFolder(benchmark::State& state) { SortAllResults(state, ColFolder); }

// Select All and Invert Selection over those results, until the view has
// taken in the new selection (the window's actions follow every change).
void BM_SelectAllResults(benchmark::State& state) {
    TFindWindow find;
    TfrmMain& window = *find.Window;
    window.Find().SetFindText("obj");
    while (window.Find().Running()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    window.ListView()->setFocus();
    for (auto _ : state) {
        window.List().SelectAll();
        window.repaint();
        window.List().InvertSelection();
        window.repaint();
    }
    state.counters["results"] = window.FileModel()->rowCount();
}

// Type-ahead over those results for a name none of them starts with: every
// name is read from the index and compared.
void BM_TypeAheadMissInResults(benchmark::State& state) {
    TFindWindow find;
    TfrmMain& window = *find.Window;
    window.Find().SetFindText("obj");
    while (window.Find().Running()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    for (auto _ : state) benchmark::DoNotOptimize(window.FileModel()->FindByPrefix("QQ", 0, true));
    state.counters["results"] = window.FileModel()->rowCount();
}

}  // namespace

BENCHMARK(BM_TypeAheadMissInResults)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_SelectAllResults)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_SortAllResultsByName)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_SortAllResultsByFolder)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_FindAllResults)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_FindFirstScreenFewMatches)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_FindFirstScreenManyMatches)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_FindFirstScreenPath)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

int main(int argc, char** argv) { return RunGuiBenchmarks(argc, argv, {}); }
