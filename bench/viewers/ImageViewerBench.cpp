// Opening the image window on a 4,096 x 4,096 texture (zlib, as the game
// stores them) against decoding the entry alone: reading and inflating it
// with ReadFileData. The opening reads the entry too, then builds the
// picture and shows the window. Goal: at most 1.5 times the decoding.
// Medians of 5 runs, in wall time and in the thread's CPU time (steadier on
// a shared machine). Runs on the offscreen platform.
#include "SampleContent.h"
#include "archive/VornFile.h"
#include "viewers/BuiltinViewers.h"
#include "viewers/ImageFormat.h"
#include "viewers/ImageFormatForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

qint64 ThreadCpuNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

struct TTiming {
    double Wall, Cpu;  // milliseconds, medians
};

TTiming Median(const std::function<void()>& run, const std::function<void()>& after) {
    std::vector<double> wall, cpu;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer clock;
        clock.start();
        const qint64 cpuStart = ThreadCpuNanoseconds();
        run();
        cpu.push_back((ThreadCpuNanoseconds() - cpuStart) / 1e6);
        wall.push_back(clock.nsecsElapsed() / 1e6);
        after();
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    return {wall[2], cpu[2]};
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterBuiltinFormats();

    TVornPlan plan;
    const auto pixel = [](int x, int y, int, int) {
        return 0xFF000000u | uint32_t(x & 0xFF) << 16 | uint32_t((y + Noise(x, y, 7) / 16) & 0xFF) << 8 |
               uint32_t((x ^ y) & 0xFF);
    };
    plan.Root.AddFile("big.raw", MakeRawTexture(4096, 4096, 1, pixel)).Zlib(6);
    const TBuiltVorn built = BuildVorn(plan);
    const auto vorn = TVornFile::OpenMemory(built.Bytes.data(), built.Bytes.size());
    uint32_t entry = 0;
    vorn->GetChild(vorn->GetRootOffset(), 0, entry);

    const TTiming decode = Median(
        [&] {
            TDataBuffer data;
            vorn->ReadFileData(entry, data);
        },
        [] {});
    TForm1* shown = nullptr;
    const TTiming open = Median(
        [&] {
            TDataBuffer data;
            vorn->ReadFileData(entry, data);
            TRawFormat handler;
            handler.View("big.raw", data);
            for (QWidget* window : QApplication::topLevelWidgets())
                if ((shown = qobject_cast<TForm1*>(window))) break;
            if (!shown || !QTest::qWaitForWindowExposed(shown)) std::abort();
        },
        [&] {
            delete shown;
            shown = nullptr;
        });

    std::printf("decode the 64 MiB entry:  %.1f ms wall, %.1f ms CPU\n", decode.Wall, decode.Cpu);
    std::printf("open the image window:    %.1f ms wall, %.1f ms CPU\n", open.Wall, open.Cpu);
    std::printf("ratio %.2f wall, %.2f CPU (goal 1.5)\n", open.Wall / decode.Wall, open.Cpu / decode.Cpu);
    return open.Cpu / decode.Cpu <= 1.5 ? 0 : 1;
}
