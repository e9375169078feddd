// Opening the hex and text viewers on a large chunked entry through the
// entry reader, and a cold 4 KiB read deep inside it. One measurement per
// run, so that /proc/self/status's peak (VmHWM) belongs to it alone:
//
//   entry_viewer_bench make ARCHIVE MIB [stream|binary]   one text-like entry "big.txt",
//                                          64 KiB zlib chunks (unchunked with "stream"; unchunked
//                                          and starting with a control byte with "binary")
//   entry_viewer_bench read ARCHIVE       4 KiB at 900 MiB (or 7/8 in), fresh reader, 5 times
//   entry_viewer_bench hex|text ARCHIVE   open through the reader: first paint, then peak memory
//   entry_viewer_bench hex-whole ARCHIVE  the whole-buffer path: decode, then open the hex viewer
//   entry_viewer_bench probe ARCHIVE [warm]   the text viewer opened from the event loop, End
//                                         pressed every 50 ms until the entry is decoded and checked;
//                                         a 5 ms heartbeat gives the longest the window's thread was
//                                         held. "warm": a main window is shown first, as in the program
#include "archive/EntryReader.h"
#include "archive/VornError.h"
#include "viewers/ByteSource.h"
#include "viewers/FormHexViewer.h"
#include "viewers/FormTextViewer.h"
#include "viewers/TextView.h"
#include "viewers/ViewDispatch.h"

#include "../TextContent.h"
#include "VornWriter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QMainWindow>
#include <QTimer>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

const char* const kWords[] = {"the",   "valley", "road",  "north", "mine",  "gate",   "lantern", "silver",
                              "river", "tower",  "guard", "inn",   "stone", "bridge", "quest",   "door"};

double Ms(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

long PeakKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

int Make(const std::string& path, uint32_t mib, const std::string& layout) {
    TVornPlan plan;
    auto content = TextContent(mib << 20, 7, kWords);
    if (layout == "binary") content[0] = 1;  // shown in the hex viewer
    TEntryPlan& entry = plan.Root.AddFile("big.txt", content).Zlib(1);
    if (layout.empty()) entry.Chunked(64 << 10);
    BuildVorn(plan).Save(path);
    return 0;
}

// The file entry called big.txt in the root.
uint32_t BigEntry(const TVornFile& archive) {
    const uint32_t root = archive.GetRootOffset();
    for (uint32_t i = 0, next = 0, child = 0; i < archive.GetChildCount(root); i = next) {
        next = archive.GetChild(root, i, child);
        if (archive.GetName(child) == "big.txt") return child;
        if (next == 0) break;
    }
    throw EVornError("no big.txt");
}

int ColdRead(const std::string& path) {
    const auto archive = TVornFile::Open(path);
    const uint32_t entry = BigEntry(*archive);
    const auto budget = std::make_shared<TReadBudget>(TEntryReader::DefaultBudget);
    std::vector<uint8_t> out(4096);
    std::vector<double> times;
    for (int i = 0; i < 5; ++i) {
        const auto start = std::chrono::steady_clock::now();
        TEntryReader reader(*archive, entry, budget);
        const uint64_t at = std::min<uint64_t>(900ull << 20, uint64_t(reader.Size()) / 8 * 7);
        reader.Read(at, out.data(), out.size());
        times.push_back(Ms(start));
    }
    std::sort(times.begin(), times.end());
    std::printf("cold 4 KiB read (reader made + read): median %.3f ms, worst %.3f ms\n", times[2], times[4]);
    return 0;
}

template <typename T>
T* Opened() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<T*>(window); found && found->isVisible()) return found;
    return nullptr;
}

int OpenViewer(const std::string& mode, const std::string& path) {
    const auto archive = TVornFile::Open(path);
    const uint32_t entry = BigEntry(*archive);
    const auto start = std::chrono::steady_clock::now();
    QWidget* window = nullptr;
    if (mode == "hex-whole") {
        TDataBuffer data;
        archive->ReadFileData(entry, data);
        ViewAsHex("big.txt", data);
        window = Opened<TfrmViewerHex>();
    } else if (mode == "hex") {
        // The hex viewer on the entry, as the dispatch opens it for binary data.
        auto hex = std::make_unique<TfrmViewerHex>();
        hex->SetSource(EntrySource(TVornFile::Open(path), entry), "big.txt");
        hex->show();
        window = hex.release();
    } else {
        OpenEntryViewer(*archive, entry);
        window = Opened<TfrmViewerText>();
    }
    if (!window) return 1;
    QCoreApplication::processEvents();
    window->grab();
    const double openMs = Ms(start);
    const long openPeak = PeakKb();
    std::printf("%s: opened and painted in %.1f ms, peak %.1f MiB\n", mode.c_str(), openMs,
                openPeak / 1024.0);
    if (auto* text = qobject_cast<TfrmViewerText*>(window)) {
        if (!QTest::qWaitFor([&] { return !text->Memo()->Checking(); }, 600000)) return 1;
        QTest::keyClick(text->Memo(), Qt::Key_End);
        window->grab();
        std::printf("text: checked whole after %.1f ms (off the window's thread), peak %.1f MiB\n", Ms(start),
                    PeakKb() / 1024.0);
    }
    delete window;
    return 0;
}

// The window's thread as a user meets it: the gaps between heartbeats are
// the times it was held.
int Probe(const std::string& path, bool warm) {
    QMainWindow main;
    if (warm) {
        main.setCentralWidget(new QListView);
        main.show();
        if (!QTest::qWaitForWindowExposed(&main)) return 1;
    }
    const auto archive = TVornFile::Open(path);
    const uint32_t entry = BigEntry(*archive);
    QElapsedTimer clock;
    clock.start();
    qint64 lastBeat = 0;
    qint64 longest = 0;
    QTimer heartbeat;
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        longest = std::max(longest, clock.elapsed() - lastBeat);
        lastBeat = clock.elapsed();
    });
    heartbeat.start(5);
    double openedMs = -1;
    double shownMs = -1;
    TfrmViewerText* text = nullptr;
    QTimer::singleShot(20, [&] {
        const auto start = std::chrono::steady_clock::now();
        OpenEntryViewer(*archive, entry);
        openedMs = Ms(start);
        text = Opened<TfrmViewerText>();
        if (!text) return;
        if (QTest::qWaitForWindowExposed(text)) shownMs = Ms(start);
    });
    QTimer end;
    QObject::connect(&end, &QTimer::timeout, [&] {
        if (text) QTest::keyClick(text->Memo(), Qt::Key_End);
    });
    end.start(50);
    const auto start = std::chrono::steady_clock::now();
    if (!QTest::qWaitFor([&] { return text && !text->Memo()->Loading() && !text->Memo()->Checking(); },
                         600000))
        return 1;
    const double loadedMs = Ms(start);
    QTest::keyClick(text->Memo(), Qt::Key_End);
    std::printf(
        "probe: OpenEntryViewer returned in %.1f ms, window exposed after %.1f ms, decoded and checked "
        "after %.0f ms; window's thread held at most %lld ms; last row: %s\n",
        openedMs, shownMs, loadedMs, static_cast<long long>(longest),
        qPrintable(text->Memo()->VisibleTexts().value(text->Memo()->VisibleTexts().size() - 1).left(40)));
    delete text;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s make ARCHIVE MIB | read|hex|text|hex-whole ARCHIVE\n", argv[0]);
        return 2;
    }
    const std::string mode = argv[1];
    try {
        if (mode == "make")
            return Make(argv[2], argc > 3 ? uint32_t(std::stoul(argv[3])) : 1024, argc > 4 ? argv[4] : "");
        if (mode == "read") return ColdRead(argv[2]);
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        if (mode == "probe") return Probe(argv[2], argc > 3 && std::string(argv[3]) == "warm");
        return OpenViewer(mode, argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
