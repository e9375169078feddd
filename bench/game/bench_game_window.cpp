// The layered node in the main window on the benchmark's game folder (40
// archives, 2,000,000 files): the time from the view being ready to the
// first painted list, and the longest the window's thread is held, seen as
// the largest interval of a 10 ms timer, over each step a user takes: open,
// expand a folder of 1,000 folders, list it and a folder of 500 files, Only
// Conflicts on and off, sort by a column, scroll to the end.
//   QT_QPA_PLATFORM=offscreen bench_game_window LAYERS_FOLDER
#include "ui/browse/FolderTreeModel.h"
#include "ui/filelist/FileListModel.h"
#include "ui/game/GameControl.h"
#include "ui/main/MainWindow.h"
#include "ui/main/PelloryApplication.h"
#include "viewers/BuiltinViewers.h"

#include <QAbstractItemView>
#include <QAction>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// The largest interval between ticks of a 10 ms timer since the last Take.
class THeartbeat : public QObject {
public:
    THeartbeat() {
        FTimer.setTimerType(Qt::PreciseTimer);
        FTimer.setInterval(10);
        connect(&FTimer, &QTimer::timeout, this, [this] {
            const qint64 now = FClock.nsecsElapsed();
            FLongest = std::max(FLongest, now - FLast);
            FLast = now;
        });
        FClock.start();
        FLast = FClock.nsecsElapsed();
        FTimer.start();
    }
    double TakeMs() {
        // The interval under way counts too.
        const double longest = std::max(FLongest, FClock.nsecsElapsed() - FLast) / 1e6;
        FLongest = 0;
        return longest;
    }

private:
    QTimer FTimer;
    QElapsedTimer FClock;
    qint64 FLast = 0;
    qint64 FLongest = 0;
};

// Runs the window's event loop for `ms`.
void Settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until `done` or `limitMs`; false on the limit.
bool WaitFor(const std::function<bool()>& done, int limitMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs) return false;
        Settle(5);
    }
    return true;
}

// The time of the end of the first paint of a widget after Arm().
class TPaintWatch : public QObject {
public:
    explicit TPaintWatch(QWidget* widget) : FWidget(widget) { widget->installEventFilter(this); }
    void Arm(const QElapsedTimer& clock) {
        FClock = &clock;
        FPaintedNs = -1;
    }
    qint64 PaintedNs() const { return FPaintedNs; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == FWidget && event->type() == QEvent::Paint && FClock && FPaintedNs < 0) {
            // Taken once the paint is done: the first thing the loop runs after it.
            const QElapsedTimer* clock = FClock;
            FClock = nullptr;
            QTimer::singleShot(0, this, [this, clock] { FPaintedNs = clock->nsecsElapsed(); });
        }
        return false;
    }

private:
    QWidget* FWidget;
    const QElapsedTimer* FClock = nullptr;
    qint64 FPaintedNs = -1;
};

QModelIndex ChildNamed(const QAbstractItemModel& model, const QModelIndex& parent, const QString& name) {
    for (int row = 0; row < model.rowCount(parent); ++row)
        if (model.index(row, 0, parent).data().toString() == name) return model.index(row, 0, parent);
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    RegisterBuiltinFormats();
    TPelloryApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_game_window LAYERS_FOLDER\n");
        return 2;
    }
    QTemporaryDir settings;
    TMainWindowOptions options;
    options.SettingsFileName = settings.filePath("Pellory2.ini");
    options.PluginFolder = settings.filePath("plugins/");
    TfrmMain window(options);
    window.resize(1000, 700);
    window.show();
    Settle(200);

    THeartbeat heartbeat;
    TPaintWatch painted(window.ListView()->viewport());
    QElapsedTimer clock;
    clock.start();
    qint64 readyNs = -1;
    TGameControl& game = window.Game();
    QObject::connect(&game, &TGameControl::layeredViewReady, &window, [&] {
        readyNs = clock.nsecsElapsed();
        painted.Arm(clock);
    });
    bool failed = false;
    const auto step = [&](const char* name, const std::function<void()>& action) {
        heartbeat.TakeMs();
        QElapsedTimer took;
        took.start();
        action();
        const double actionMs = took.nsecsElapsed() / 1e6;
        Settle(300);
        const double longest = heartbeat.TakeMs();
        failed = failed || longest > 100;
        std::printf("%-40s %8.1f ms held at most (the step itself %.1f ms)   goal <= 100\n", name, longest,
                    actionMs);
    };

    step("open (the view built off the thread)", [&] {
        game.OpenFolder(QString::fromLocal8Bit(argv[1]));
        if (!WaitFor([&] { return readyNs >= 0 && painted.PaintedNs() >= 0; }, 600000)) {
            std::fprintf(stderr, "the layered node did not show\n");
            std::exit(1);
        }
    });
    const double firstScreen = (painted.PaintedNs() - readyNs) / 1e6;
    std::printf("%-40s %8.1f ms   (%.1f s after Open)\n", "view ready", readyNs / 1e6, readyNs / 1e9);
    std::printf("%-40s %8.1f ms   goal <= 300\n", "first painted list after the view ready", firstScreen);
    failed = failed || firstScreen > 300;

    TFolderTreeModel& tree = *window.FolderModel();
    const QModelIndex node = tree.index(0, 0);
    const QModelIndex shared = ChildNamed(tree, node, "shared");
    if (!shared.isValid()) {
        std::fprintf(stderr, "no folder 'shared' below the node\n");
        return 1;
    }
    step("expand shared (1,000 folders)", [&] { window.FolderView()->expand(shared); });
    step("list shared (1,000 folder rows)", [&] { window.FolderView()->setCurrentIndex(shared); });
    step("list shared/d000 (500 files)",
         [&] { window.FolderView()->setCurrentIndex(ChildNamed(tree, shared, "d000")); });
    QAction* onlyConflicts = window.findChild<QAction*>("actOnlyConflicts");
    step("Only Conflicts on", [&] { onlyConflicts->setChecked(true); });
    step("Only Conflicts off", [&] { onlyConflicts->setChecked(false); });
    step("list the node's root", [&] { window.FolderView()->setCurrentIndex(node); });
    step("list shared/d000 again", [&] {
        window.FolderView()->setCurrentIndex(ChildNamed(tree, shared, "d000"));
    });
    step("sort by Size", [&] { window.ColumnClick(ColSize); });
    step("sort by Type", [&] { window.ColumnClick(ColType); });
    step("sort by Last Modified", [&] { window.ColumnClick(ColModified); });
    step("scroll to the end", [&] { window.ListView()->scrollToBottom(); });
    std::printf("rows listed at the end: %d\n", window.FileModel()->rowCount());
    return failed ? 1 : 0;
}
