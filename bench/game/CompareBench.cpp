// "Compare With..." of two archives as the window runs it: the comparison
// controller on the offscreen platform, from the command to the
// differences being listed. Prints the seconds to that point, the rows
// listed, the counts, and the longest the window's thread went without
// serving its 10 ms heartbeat meanwhile.
//   compare_bench OLD NEW
#include "ui/compare/CompareControl.h"
#include "ui/compare/DifferencesModel.h"
#include "ui/shared/ErrorBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {
class TTwoArchives : public ICompareNodes {
public:
    TTwoArchives(std::string oldPath, std::string newPath)
        : FNodes{{oldPath, oldPath, nullptr}, {newPath, newPath, nullptr}} {}
    std::vector<TCompareOperand> OpenNodes() const override { return FNodes; }
    int CurrentNode() const override { return 0; }

private:
    std::vector<TCompareOperand> FNodes;
};

class TNoPlace final : public ICompareListPlace {
public:
    void ShowInsteadOfList(QWidget*) override {}
    void ShowListAgain(QWidget*) override {}
};
}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: compare_bench OLD NEW\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int status = 0;
    SetErrorBoxHandler([&](const QString& message) {
        std::fprintf(stderr, "compare_bench: %s\n", qPrintable(message));
        status = 1;
        app.quit();
    });
    TNoPlace place;
    QWidget window;
    TCompareControl control(&window, std::make_unique<TTwoArchives>(argv[1], argv[2]), place,
                            [](const TVornFile&, uint32_t) {});

    QElapsedTimer clock, beat;
    qint64 ready = 0, longestGap = 0;
    QTimer heartbeat;
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, beat.restart());
    });
    QObject::connect(&control, &TCompareControl::differencesShown, [&] {
        ready = clock.nsecsElapsed();
        longestGap = std::max(longestGap, beat.restart());
        app.quit();
    });
    QTimer::singleShot(0, [&] {
        heartbeat.start(10);
        beat.start();
        clock.start();
        control.CompareWithNode(1);
    });
    app.exec();
    if (status != 0) return status;
    const TComparison& result = *control.Model()->Comparison();
    const TDiffCounts& counts = result.Counts();
    std::printf("%.3f %d %llu %llu %llu %llu %lld\n", ready / 1e9, control.Model()->rowCount(),
                static_cast<unsigned long long>(counts.Added), static_cast<unsigned long long>(counts.Removed),
                static_cast<unsigned long long>(counts.Changed), static_cast<unsigned long long>(counts.Same),
                static_cast<long long>(longestGap));
    return 0;
}
