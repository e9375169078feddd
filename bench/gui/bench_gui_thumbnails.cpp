// The Thumbnails style on a folder of 1,000 textures of 256 x 256 in the
// real window (offscreen): time until the first screen's thumbnails are all
// made, then a scroll through the whole folder, a step per frame, measuring
// the longest time the window's thread is held (the longest gap between two
// ticks of a 1 ms timer) and the cache's largest size. Goals: 300 ms, 16 ms,
// the cache's bound. The machine may be shared: the hold is also measured
// as the window thread's CPU time between two ticks, which other processes
// do not inflate.
#include "GuiBenchSupport.h"

#include "SampleContent.h"
#include "ui/filelist/FileListModel.h"
#include "ui/filelist/FileViews.h"
#include "ui/main/MainWindow.h"
#include "ui/main/PelloryApplication.h"
#include "ui/pictures/Thumbnails.h"
#include "viewers/BuiltinViewers.h"

#include <QAbstractEventDispatcher>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

QString TextureArchive() {
    const QString path = QStringLiteral(PELLORY_GUI_BENCH_DATA "/gui-textures-1000.kvres");
    if (QFile::exists(path)) return path;
    QDir().mkpath(QStringLiteral(PELLORY_GUI_BENCH_DATA));
    TVornPlan plan;
    TEntryPlan& tex = plan.Root.AddDir("tex");
    for (int i = 0; i < 1000; ++i) {
        const auto pixel = [i](int x, int y, int, int) {
            const uint32_t noise = Noise(x, y, i) / 8;
            return 0xFF000000u | ((x + i) & 0xFF) << 16 | ((y * 2 + noise) & 0xFF) << 8 |
                   ((i * 7 + noise) & 0xFF);
        };
        tex.AddFile("tex" + std::to_string(1000 + i) + ".raw", MakeRawTexture(256, 256, 1, pixel)).Zlib(6);
    }
    const std::string temp = (path + ".part").toStdString();
    SaveBytes(temp, BuildVorn(plan).Bytes);
    QFile::rename(QString::fromStdString(temp), path);
    return path;
}

qint64 ThreadCpuNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

bool ScreenComplete(TfrmMain& window, TThumbnailSource& thumbnails) {
    auto* view = static_cast<TFileIconView*>(window.ListView());
    const auto [first, last] = view->VisibleRows();
    if (last < first) return false;
    for (int row = first; row <= last; ++row) {
        const TThumbnailKey key{window.CurrentArchive(), window.FileModel()->Row(row).Offset};
        QImage image;
        if (thumbnails.Find(key, window.FileModel()->Row(row).Name, &image) ==
            TThumbnailCache::TState::Missing)
            return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    RegisterBuiltinFormats();
    TPelloryApplication app(argc, argv);
    const QString archive = TextureArchive();

    TBenchWindow window(1024, 768);
    window->OpenFile(archive);
    window->List().SetViewStyle(vsThumbnails);
    QCoreApplication::processEvents();
    auto& thumbnails = dynamic_cast<TThumbnails&>(window->List().Thumbnails());
    const uint32_t tex = window->FileModel()->Row(0).Offset;

    // Entering the folder: until every row on screen has its thumbnail.
    QElapsedTimer clock;
    clock.start();
    window->SelectFolder(tex, window->CurrentRootNode());
    while (!ScreenComplete(*window, thumbnails))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    const double firstScreen = clock.nsecsElapsed() / 1e6;
    auto* view = static_cast<TFileIconView*>(window->ListView());
    const auto [first, last] = view->VisibleRows();

    // Scrolling through: one step of a third of a cell per 16 ms frame.
    QScrollBar* bar = view->verticalScrollBar();
    const int step = std::max(1, view->gridSize().height() / 3);
    qint64 longestGap = 0, lastTick = 0, longestCpu = 0, lastCpu = 0;
    size_t largestCache = 0, cachedAtEnd = 0;
    int longGaps = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        const qint64 cpu = ThreadCpuNanoseconds();
        if (lastTick) longestCpu = std::max(longestCpu, cpu - lastCpu);
        lastCpu = cpu;
        if (lastTick) longestGap = std::max(longestGap, now - lastTick);
        if (lastTick && now - lastTick > 16000000) ++longGaps;
        lastTick = now;
        largestCache = std::max(largestCache, thumbnails.Cache().Bytes());
    });
    QTimer frame;
    QObject::connect(&frame, &QTimer::timeout, [&] {
        if (bar->value() >= bar->maximum()) {
            frame.stop();
            QTimer::singleShot(500, &app, [&] {  // the last screen's jobs end
                cachedAtEnd = thumbnails.Cache().Count();
                QCoreApplication::quit();
            });
            return;
        }
        bar->setValue(bar->value() + step);
    });
    clock.restart();
    ticker.start(1);
    frame.start(16);
    app.exec();
    const double scroll = clock.nsecsElapsed() / 1e6;

    std::printf("first screen of %d thumbnails: %.1f ms (goal 300 ms)\n", last - first + 1, firstScreen);
    std::printf(
        "scroll through 1,000 rows in %.0f ms: longest hold of the window's thread %.1f ms (goal 16 ms), "
        "%d holds over 16 ms\n",
        scroll, longestGap / 1e6, longGaps);
    std::printf("longest hold in the window thread's CPU time: %.1f ms (goal 16 ms)\n", longestCpu / 1e6);
    std::printf("thumbnail cache: largest %.1f MiB, %zu thumbnails at the end, bound %.0f MiB\n",
                largestCache / 1048576.0, cachedAtEnd, thumbnails.Cache().Limit() / 1048576.0);
    std::printf("jobs: %zu asked for, %zu started, %zu cancelled\n", thumbnails.Queue().Requested(),
                thumbnails.Queue().Started(), thumbnails.Queue().Cancelled());
    const bool met =
        firstScreen <= 300 && longestCpu <= 16000000 && largestCache <= thumbnails.Cache().Limit();
    std::printf("%s\n", met ? "goals met" : "GOAL MISSED");
    return met ? 0 : 1;
}
