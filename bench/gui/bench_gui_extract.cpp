// The window's Extract run (progress bar and Cancel shown) side by side with
// the engine alone in this process and with a whole `pellory-cli extract`
// process, on the archives of bench/extract, each into a fresh folder, taken
// in turn; then Cancel clicked on the progress panel in the middle of a run,
// timed until the run has ended, and the folder checked for partial files.
// Usage: bench_gui_extract [RUNS]   (default 5)
#include "ExtractBenchData.h"
#include "GuiBenchSupport.h"

#include "app/extract/ExtractEngine.h"
#include "app/browse/OpenArchives.h"
#include "archive/VornFile.h"
#include "ui/extract/ExtractCommand.h"
#include "ui/shared/ExtractProgress.h"
#include "ui/main/MainWindow.h"
#include "ui/main/PelloryApplication.h"
#include "viewers/BuiltinViewers.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <time.h>
#include <vector>

namespace {

// For example, a CLI median of 2.00 s allows a window median of up to 2.20 s.
constexpr double WindowGoal = 1.10;  // the window's time at most this times the CLI's
// The limit for the slowest timed Cancel trial of a set, from the click to the end of the run.
constexpr double CancelGoalMs = 100;
constexpr int CancelTrials = 5;

// Answers no to every overwrite question and counts errors, so an engine run never waits for a
// user.
class TQuietClient : public IExtractionClient {
public:
    int AskOverwrite(const TOverwriteQuestion&) override { return oaNo; }
    void ReportError(const TExtractFailure&) override { ++Failures; }
    int Failures = 0;
};

// Sorts a copy. For an even count it returns the upper middle ({1,2,3,4} gives 3), and for none it
// returns 0.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The window's options after its dialog with nothing changed: the whole
// archive, folder names kept.
ExtractOptions WindowOptions() {
    // Only Scope is set; every other option keeps its default.
    ExtractOptions options;
    options.Scope = esAll;
    return options;
}

void WaitForRunEnd(TfrmMain& window) {
    QEventLoop loop;
    // Connected before exec; the loop returns at the window's extractionFinished signal.
    QObject::connect(&window, &TfrmMain::extractionFinished, &loop, &QEventLoop::quit);
    loop.exec();
}

double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// Also counts the progress bar's moves, to show that it was kept up to date,
// and adds up the window's own thread's CPU time (starting the run, showing
// progress, ending it).
TTimes WindowRun(TfrmMain& window, const QString& destination, int& barMoves, double& windowCpu) {
    // Every move of the panel's bar in this run adds to barMoves. The connection is dropped at the
    // end, so the lambda's reference is not used by later runs.
    const QMetaObject::Connection counting = QObject::connect(
        window.ExtractProgressPanel()->Bar(), &QProgressBar::valueChanged, [&barMoves] { ++barMoves; });
    // The stopwatch counts every thread of the process, while ownCpu reads only the calling
    // thread, which is the window's.
    const TStopwatch clock;
    const double ownCpu = ThreadCpuSeconds();
    // ExtractSourceNow gives what the window would extract as it stands now, from the archive main
    // opened.
    window.Extraction().StartExtraction(destination, WindowOptions(), window.ExtractSourceNow());
    WaitForRunEnd(window);
    const TTimes times = clock.Elapsed();
    windowCpu += ThreadCpuSeconds() - ownCpu;
    QObject::disconnect(counting);
    return times;
}

TTimes EngineRun(const QString& archive, const QString& destination, const TExtractSource& source) {
    const TStopwatch clock;
    // Opening the archive is timed, since the whole CLI process opens it too.
    const auto vorn = OpenVornFile(archive);
    TQuietClient client;
    ExtractOptions options = WindowOptions();
    TExtractor(*vorn, client).ExtractEntries(destination, options, source);
    if (client.Failures > 0) std::fprintf(stderr, "engine run: %d failures\n", client.Failures);
    // On any failure the result is zero times.
    return client.Failures > 0 ? TTimes{} : clock.Elapsed();
}

struct TCancelTrial {
    double LatencyMs = -1;  // -1: the run ended before Cancel was clicked
    TFolderCheck Left;
};

// Starts the window's run and clicks the panel's Cancel after `delayMs`.
TCancelTrial CancelRun(TfrmMain& window, const QString& destination, int delayMs, const TSizesByName& sizes) {
    // Emptied first, so every file found afterwards comes from this run.
    FreshFolder(destination);
    TCancelTrial trial;
    TStopwatch pressed;
    QTimer press;
    press.setSingleShot(true);
    // The stopwatch restarts at the click. LatencyMs 0 marks that the click happened, and it is
    // later replaced by the wall time until the run's end.
    QObject::connect(&press, &QTimer::timeout, [&] {
        pressed = TStopwatch();
        window.ExtractProgressPanel()->CancelButton()->click();
        trial.LatencyMs = 0;
    });
    window.Extraction().StartExtraction(destination, WindowOptions(), window.ExtractSourceNow());
    press.start(delayMs);
    WaitForRunEnd(window);
    // LatencyMs is 0 only when the click came before the end; otherwise it is still -1.
    if (trial.LatencyMs == 0) trial.LatencyMs = pressed.Elapsed().Wall * 1000;
    // A press still pending because the run ended first is stopped, so it cannot click later.
    press.stop();
    // Left.Wrong counts files of a size other than the plain copy's, which are partial ones, and
    // also unknown names.
    trial.Left = CheckFolder(destination, sizes);
    return trial;
}

struct TSet {
    const char* Name;
    const char* What;
};

}  // namespace

int main(int argc, char** argv) {
    // A count below 1, or text that is not a number, gives 1 run.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    RegisterBuiltinFormats();
    TPelloryApplication app(argc, argv);
    const QString data = PrepareExtractBenchData();
    const TSizesByName sizes = PlainFileSizes(data);
    // One output folder serves every run; it is emptied before each run and removed at the end.
    const QString out = QDir(QStringLiteral(PELLORY_GUI_BENCH_OUT)).absolutePath();

    TBenchWindow shown;
    TfrmMain& window = *shown;

    const TSet sets[] = {{"parts", "24 x 4 MB zlib"},
                         {"many", "20,000 x 8 KiB in 200 folders"},
                         {"big-whole", "one 200 MB zlib stream"}};
    std::printf("== load before: %s\n", qPrintable(LoadAverage()));
    std::printf(
        "== median of %d runs in turn (window, engine, cli; each goes first in turn);"
        " s wall / s CPU of the process\n",
        runs);
    std::printf("%-32s %-15s %-15s %-15s %-13s %-13s %s\n", "extract", "window", "engine alone",
                "pellory-cli", "window/cli", "window/engine", "goal");
    std::vector<double> windowWalls(std::size(sets));
    bool allMet = true;
    for (size_t s = 0; s < std::size(sets); ++s) {
        const QString archive = QDir(data).filePath(QString(sets[s].Name) + ".kvres");
        // Opened in the window, so ExtractSourceNow, and through it the engine run, use the same
        // archive as the window's run.
        window.OpenFile(archive);
        const TExtractSource source = window.ExtractSourceNow();
        const int expected = ExpectedFileCount(data, sets[s].Name);
        std::vector<double> ww, wc, ew, ec, cw, cc;
        int barMoves = 0;
        double windowCpu = 0;
        // Each kind extracts the same archive into the freshly emptied out folder; only the window
        // run checks its output against the plain copies.
        const std::function<void()> kinds[] = {
            [&] {
                const TTimes t = WindowRun(window, out, barMoves, windowCpu);
                const TFolderCheck written = CheckFolder(out, sizes);
                if (written.Files != expected || written.Wrong > 0)
                    std::fprintf(stderr, "window run wrote %d of %d files, %d wrong\n", written.Files,
                                 expected, written.Wrong);
                ww.push_back(t.Wall), wc.push_back(t.Cpu);
            },
            [&] {
                const TTimes t = EngineRun(archive, out, source);
                ew.push_back(t.Wall), ec.push_back(t.Cpu);
            },
            [&] {
                const TTimes t = CliRun(archive, out);
                cw.push_back(t.Wall), cc.push_back(t.Cpu);
            }};
        // In turn, each kind first as often as the others.
        for (int i = 0; i < runs; ++i)
            for (int k = 0; k < 3; ++k) {
                FreshFolder(out);
                // Run 0 goes window, engine, cli; run 1 goes engine, cli, window; run 2 goes cli,
                // window, engine. With 3 runs, each kind goes first once.
                kinds[(i + k) % 3]();
            }
        // The goal is on wall time; the CPU ratio beside it is only printed.
        const double ratio = Median(ww) / Median(cw);
        const bool met = ratio <= WindowGoal;
        allMet = allMet && met;
        windowWalls[s] = Median(ww);
        const auto pair = [](const std::vector<double>& w, const std::vector<double>& c) {
            return QString::asprintf("%.3f / %.3f", Median(w), Median(c));
        };
        std::printf(
            "%-32s %-15s %-15s %-15s %-13s %-13s <= %.2f %s\n", sets[s].What, qPrintable(pair(ww, wc)),
            qPrintable(pair(ew, ec)), qPrintable(pair(cw, cc)),
            qPrintable(QString::asprintf("%.2f / %.2f", ratio, Median(wc) / Median(cc))),
            qPrintable(QString::asprintf("%.2f / %.2f", Median(ww) / Median(ew), Median(wc) / Median(ec))),
            WindowGoal, met ? "met" : "MISSED");
        // Bar moves and the window thread's CPU are totals over the set's runs, divided here to
        // give a figure per run.
        std::printf("%-32s progress bar moved %.1f times a run; the window's thread: %.1f ms CPU a run\n", "",
                    double(barMoves) / runs, windowCpu * 1000 / runs);
        std::fflush(stdout);
        // Closed so that the next set's archive is open on its own.
        window.CloseAllArchives();
    }

    std::printf("\n== Cancel clicked halfway through the window's run; ms until the run has ended\n");
    std::printf("%-32s %-10s %-10s %-16s %-14s %s\n", "extract", "median", "max", "files left",
                "partial files", "goal");
    for (size_t s = 0; s < std::size(sets); ++s) {
        const QString archive = QDir(data).filePath(QString(sets[s].Name) + ".kvres");
        window.OpenFile(archive);
        const int expected = ExpectedFileCount(data, sets[s].Name);
        std::vector<double> latencies;
        // Half the median window run, in ms: 0.80 s gives a click at 400 ms, and never less than 1
        // ms.
        int delay = std::max(1, int(windowWalls[s] * 500));
        int partial = 0;
        std::vector<int> left;
        // At most 20 tries to gather 5 timed trials.
        for (int tries = 0; int(latencies.size()) < CancelTrials && tries < 4 * CancelTrials; ++tries) {
            const TCancelTrial trial = CancelRun(window, out, delay, sizes);
            // Partial files are counted from every try, including tries whose latency is not kept.
            partial += trial.Left.Wrong;
            // A run that ended before the click, or that wrote every file, cancelled nothing. The
            // delay is halved, for example from 400 to 200 ms, and the try is not timed.
            if (trial.LatencyMs < 0 || trial.Left.Files == expected) {
                delay = std::max(1, delay / 2);  // the run was over first: press sooner
                continue;
            }
            latencies.push_back(trial.LatencyMs);
            left.push_back(trial.Left.Files);
        }
        const double worst = latencies.empty() ? 0 : *std::max_element(latencies.begin(), latencies.end());
        std::sort(left.begin(), left.end());
        const QString leftText =
            left.empty() ? QStringLiteral("-")
                         : QString("%1-%2 of %3").arg(left.front()).arg(left.back()).arg(expected);
        // The goal is missed when no trial was timed, when the slowest took over 100 ms, or when
        // any file was partial.
        const bool met = !latencies.empty() && worst <= CancelGoalMs && partial == 0;
        allMet = allMet && met;
        std::printf("%-32s %-10.1f %-10.1f %-16s %-14d <= %.0f ms, none partial: %s\n", sets[s].What,
                    Median(latencies), worst, qPrintable(leftText), partial, CancelGoalMs,
                    met ? "met" : "MISSED");
        QString each;
        for (double latency : latencies) each += QString::asprintf(" %.1f", latency);
        std::printf("%-32s each trial, ms:%s\n", "", qPrintable(each));
        std::fflush(stdout);
        window.CloseAllArchives();
    }
    std::printf("== load after: %s\n", qPrintable(LoadAverage()));
    QDir(out).removeRecursively();
    // The exit code is 1 when any set missed its window goal or its Cancel goal.
    return allMet ? 0 : 1;
}
