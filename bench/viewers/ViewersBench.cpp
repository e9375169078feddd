// Timings of the viewer windows. The hex viewer formats only the rows on
// screen, so opening and paging should cost the same for 1 KiB and 1 GiB;
// the text viewer's cost grows with the text, measured on 20 MB.
#include "viewers/FormHexViewer.h"
#include "viewers/FormTextViewer.h"
#include "viewers/TextView.h"
#include "viewers/ViewDispatch.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <memory>

namespace {

// A decoded entry of `size` bytes with every byte written, as the reader leaves it.
TDataBuffer MakeEntry(uint32_t size) {
    TDataBuffer buffer;
    buffer.Data.reset(new uint8_t[size]);
    buffer.Size = size;
    std::memset(buffer.Data.get(), 0x5A, size);
    return buffer;
}

// Forces the window to lay out and paint now.
void Paint(QWidget* window) {
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(window->grab());
}

// Opening: window, SetData, show and the first paint. The buffer is made and
// the window destroyed outside the timing.
void BM_HexViewerOpen(benchmark::State& state) {
    const auto size = uint32_t(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        TDataBuffer entry = MakeEntry(size);
        state.ResumeTiming();
        auto* window = new TfrmViewerHex;
        window->SetData(std::move(entry), "entry.bin");
        window->show();
        Paint(window);
        state.PauseTiming();
        delete window;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HexViewerOpen)->Arg(1024)->Arg(1 << 30)->Iterations(8)->Unit(benchmark::kMillisecond);

// Paging: Page Down and repaint, wrapping to the top at the end.
void BM_HexViewerPageDown(benchmark::State& state) {
    const auto size = uint32_t(state.range(0));
    TfrmViewerHex window;
    window.SetData(MakeEntry(size), "entry.bin");
    window.show();
    Paint(&window);
    QScrollBar* bar = window.ScrollBar();
    for (auto _ : state) {
        bar->setValue(bar->value() >= bar->maximum() ? 0 : bar->value() + bar->pageStep());
        Paint(&window);
    }
}
BENCHMARK(BM_HexViewerPageDown)->Arg(1024)->Arg(1 << 30)->Unit(benchmark::kMillisecond);

// Many short script lines, or one single line of comma-separated fields.
std::string MakeText(size_t size, bool oneLine) {
    std::string text;
    text.reserve(size + 100);
    const char line[] = "speed = 3; the quick brown fox jumps over the lazy dog, line of a script\r\n";
    for (int field = 0; text.size() < size; ++field)
        text += oneLine ? std::to_string(field) + ",x" + std::to_string(field % 97) + "," : line;
    text.resize(size);
    return text;
}

TDataBuffer Copy(const std::string& text) {
    TDataBuffer buffer = MakeEntry(uint32_t(text.size()));
    std::memcpy(buffer.Data.get(), text.data(), text.size());
    return buffer;
}

// CPU time of this thread: on a loaded machine the wall time of one input
// also holds the time other processes had the core.
double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Sends one key to the text box and paints the result.
void Press(TfrmViewerText* window, Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(window->Memo(), &press);
    Paint(window);
}

// Arg 0: size in bytes; arg 1: 1 for one single line.
void TextArgs(benchmark::internal::Benchmark* bench) {
    bench->Args({3 << 20, 1})->Args({20 << 20, 0})->Args({64 << 20, 1})->Args({64 << 20, 0});
}

// From the decoded bytes to the first screen painted.
void BM_TextViewerFirstScreen(benchmark::State& state) {
    const std::string text = MakeText(size_t(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        state.PauseTiming();
        TDataBuffer entry = Copy(text);
        state.ResumeTiming();
        auto* window = new TfrmViewerText;
        window->LoadData(std::move(entry));
        window->show();
        Paint(window);
        state.PauseTiming();
        delete window;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TextViewerFirstScreen)->Apply(TextArgs)->Iterations(3)->Unit(benchmark::kMillisecond);

// The longest the window is busy with one input: End, Home, pages, rows,
// and the scroll bar's thumb dragged through the text, each painted. The
// time is the mean per input; "worst_ms" the slowest one, "worst_cpu_ms"
// the most CPU time one input took.
void BM_TextViewerInput(benchmark::State& state) {
    const std::string text = MakeText(size_t(state.range(0)), state.range(1) != 0);
    TfrmViewerText window;
    window.LoadData(Copy(text));
    window.show();
    Paint(&window);
    QScrollBar* bar = window.Memo()->verticalScrollBar();
    const Qt::Key keys[] = {Qt::Key_End,  Qt::Key_PageUp,   Qt::Key_Up,
                            Qt::Key_Home, Qt::Key_PageDown, Qt::Key_Down};
    double worst = 0;
    double worstCpu = 0;
    int step = 0;
    for (auto _ : state) {
        const double startCpu = ThreadCpuMs();
        const auto start = std::chrono::steady_clock::now();
        if (step % 8 < 6) {
            Press(&window, keys[step % 8]);
        } else {
            bar->setValue(int(int64_t(bar->maximum()) * ((step * 37) % 101) / 100));
            Paint(&window);
        }
        ++step;
        worst = std::max(
            worst,
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        worstCpu = std::max(worstCpu, ThreadCpuMs() - startCpu);
    }
    state.counters["worst_ms"] = worst;
    state.counters["worst_cpu_ms"] = worstCpu;
}
BENCHMARK(BM_TextViewerInput)->Apply(TextArgs)->Iterations(200)->Unit(benchmark::kMillisecond);

// Closing: from close() until the window and its text are gone.
void BM_TextViewerClose(benchmark::State& state) {
    const std::string text = MakeText(size_t(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        state.PauseTiming();
        auto* window = new TfrmViewerText;
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->LoadData(Copy(text));
        window->show();
        Paint(window);
        QPointer<TfrmViewerText> alive(window);
        state.ResumeTiming();
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (alive) state.SkipWithError("the window outlived its close");
    }
}
BENCHMARK(BM_TextViewerClose)->Apply(TextArgs)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
