/*
 * Writes the main-window benchmarks' archives once and runs google benchmark with a reporter that
 * keeps each benchmark's CPU time per iteration. It then prints ours-against-peer ratios from
 * those times. Each archive is written under a temporary name and renamed, so later runs only ever
 * find a finished file. TBenchWindow gives a benchmark a shown main window whose settings live in
 * a temporary folder.
 */
#include "GuiBenchSupport.h"

#include "VornWriter.h"
#include "ui/main/MainWindow.h"
#include "ui/main/PelloryApplication.h"
#include "viewers/BuiltinViewers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <random>

namespace {

QString DataFile(const QString& name) {
    // The data folder is created first, since it may not exist yet on a fresh build.
    QDir().mkpath(PELLORY_GUI_BENCH_DATA);
    return QDir(PELLORY_GUI_BENCH_DATA).filePath(name);
}

void SaveOnce(const QString& path, const std::function<TVornPlan()>& makePlan) {
    if (QFileInfo::exists(path)) return;
    std::fprintf(stderr, "writing %s (first run only)\n", qPrintable(path));
    // Written to NAME.part and renamed at the end, so a run stopped mid-write leaves nothing at
    // path and the next run writes the archive again.
    const QString partial = path + ".part";
    BuildVorn(makePlan()).Save(QFile::encodeName(partial).toStdString());
    QFile::rename(partial, path);
}

// Mean real time per iteration of each benchmark run, by name.
class TCapturingReporter : public benchmark::ConsoleReporter {
public:
    // Only iteration runs that have iterations are kept, not aggregates; a later run with the same
    // function name replaces the earlier value.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                Seconds[run.run_name.function_name] = run.GetAdjustedCPUTime();
    }
    std::map<std::string, double> Seconds;
};

}  // namespace

QString MillionFileArchive() {
    const QString path = DataFile("gui-million.kvres");
    SaveOnce(path, [] {
        TVornPlan plan;
        char name[32];
        for (int area = 0; area < 100; ++area) {
            std::snprintf(name, sizeof name, "area%02d", area);
            TEntryPlan& areaDir = plan.Root.AddDir(name);
            for (int zone = 0; zone < 100; ++zone) {
                // Zones 0 to 98 get folders of their own; on the 100th pass the files go into the
                // area itself, so each area holds 99 zone folders and 100 files.
                TEntryPlan* folder = &areaDir;  // the area is the 100th folder
                if (zone < 99) {
                    std::snprintf(name, sizeof name, "zone%02d", zone);
                    folder = &areaDir.AddDir(name);
                }
                for (int file = 0; file < 100; ++file) {
                    // Numbers run on across zones: zone 3 gets obj00300 to obj00399, and the
                    // area's own pass gets obj09900 to obj09999.
                    std::snprintf(name, sizeof name, "obj%05d.dat", file + 100 * zone);
                    folder->AddFile(name, TBytes{});
                }
            }
        }
        return plan;
    });
    return path;
}

QString HundredThousandFileArchive() {
    const QString path = DataFile("gui-hundred-thousand.kvres");
    SaveOnce(path, [] {
        static const char* const extensions[] = {".txt", ".bmp", ".raw", ".cfg", ".dat", ".lua", ".wav"};
        std::vector<int> order(100000);
        for (int i = 0; i < 100000; ++i) order[i] = i;
        // The fixed seed gives the same shuffled order in each run of a build.
        std::shuffle(order.begin(), order.end(), std::mt19937(42));
        TVornPlan plan;
        char name[40];
        for (int i : order) {
            // For i = 5: 5 % 3 is nonzero, giving "Map", and extensions[5 % 7] is ".lua", so the
            // name is Map_item000005.lua; multiples of 3 start with "tex".
            std::snprintf(name, sizeof name, "%s_item%06d%s", i % 3 ? "Map" : "tex", i, extensions[i % 7]);
            plan.Root.AddFile(name, TBytes{}).Time(FileTimeOf(2004, 1 + i % 12, 1 + i % 28, i % 24));
        }
        return plan;
    });
    return path;
}

int RunGuiBenchmarks(int argc, char** argv, const std::vector<TRatioGoal>& goals) {
    // Set before the application is constructed, because the platform is chosen then; this
    // overrides any QT_QPA_PLATFORM already given.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    RegisterBuiltinFormats();
    TPelloryApplication app(argc, argv);
    // benchmark::Initialize takes its own flags out of argc and argv.
    benchmark::Initialize(&argc, argv);
    TCapturingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%-34s %-30s %9s %6s %s\n", "ours", "side by side with", "ratio", "goal", "result");
    for (const TRatioGoal& goal : goals) {
        const auto ours = reporter.Seconds.find(goal.Ours);
        const auto peer = reporter.Seconds.find(goal.Peer);
        // A pair is skipped when either benchmark did not run, for example when it was filtered
        // out.
        if (ours == reporter.Seconds.end() || peer == reporter.Seconds.end()) continue;
        // For example, ours at 0.30 s and peer at 0.20 s give 1.50x; against a goal of 1.2 this
        // prints MISSED.
        const double ratio = ours->second / peer->second;
        std::printf("%-34s %-30s %8.2fx %5.1fx %s\n", goal.Ours.c_str(), goal.Peer.c_str(), ratio, goal.Goal,
                    ratio <= goal.Goal ? "met" : "MISSED");
    }
    benchmark::Shutdown();
    return 0;
}

TBenchWindow::TBenchWindow(int width, int height) {
    TMainWindowOptions options;
    options.SettingsFileName = FSettings.filePath("Pellory2.ini");
    options.PluginFolder = FSettings.filePath("plugins/");
    FWindow = std::make_unique<TfrmMain>(options);
    if (width > 0 && height > 0) FWindow->resize(width, height);
    FWindow->show();
    // Lets the shown window handle its pending show and layout events before any benchmark
    // measures it.
    QCoreApplication::processEvents();
}

// Defined here, where TfrmMain is complete, since unique_ptr's deleter needs the full type.
// FWindow is destroyed before FSettings (reverse order of declaration), so the window is gone
// before its settings folder is removed.
TBenchWindow::~TBenchWindow() = default;
