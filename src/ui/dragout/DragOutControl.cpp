#include "ui/dragout/DragOutControl.h"

#include "app/browse/OpenArchives.h"
#include "app/mount/MountPaths.h"
#include "archive/VornFile.h"
#include "ui/dragout/DragOut.h"
#include "ui/dragout/DragOutFiles.h"
#include "ui/shared/ExtractHost.h"
#include "ui/shared/ExtractProgress.h"
#include "ui/shared/LayeredSelection.h"
#include "ui/dragout/FolderReads.h"
#include "ui/shared/ErrorBox.h"
#include "ui/dragout/MountedDragFiles.h"

#include <QCoreApplication>
#include <QDrag>
#include <QPushButton>
#include <QScopeGuard>
#include <QStorageInfo>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {
const QString NotArrivedText = QStringLiteral(
    "The dropped files did not arrive: the drop target did not take them. "
    "Use Extract to save them instead");

std::shared_ptr<TExtractedDragFiles> ExtractedFiles(const std::shared_ptr<TDragOutRun>& run) {
    return std::dynamic_pointer_cast<TExtractedDragFiles>(run->Files());
}
}  // namespace

TDragOutControl::TDragOutControl(IExtractHost& host, QObject* parent) : QObject(parent), FHost(host) {}

std::shared_ptr<IDraggedFiles> TDragOutControl::MountedFiles(const QString& archivePath,
                                                             const TExtractSource& source) {
    if (!FMountLookup) return nullptr;
    const QString mountPoint = FMountLookup(archivePath);
    if (mountPoint.isEmpty()) return nullptr;
    std::vector<TEntryInFolder> entries;
    for (const TExtractRow& row : source.SelectedRows)
        entries.emplace_back(row.FoundIn.value_or(source.CurrentFolder), row.Offset);
    const std::optional<QStringList> paths = MountedPathsOf(*FHost.Session().Current(), entries);
    if (!paths) return nullptr;  // extraction refuses or reports what the mount leaves out
    QList<QUrl> urls;
    for (const QString& path : *paths) urls << QUrl::fromLocalFile(mountPoint + '/' + path);
    return std::make_shared<TMountedDragFiles>(urls);
}

bool TDragOutControl::QuickToExtract(const TExtractSource& source) const {
    std::vector<uint32_t> entries;
    for (const TExtractRow& row : source.SelectedRows)
        if (row.IconIndex != 0) entries.push_back(row.Offset);
    const QStorageInfo temp(FHost.TempFolder());
    const uint64_t free = temp.isValid() ? uint64_t(std::max<qint64>(0, temp.bytesAvailable())) : 0;
    try {
        return ExtractAtDragStart(SelectionSize(*FHost.Session().Current(), entries, free, FWayRule), free,
                                  FWayRule);
    } catch (const std::exception&) {
        return false;  // a damaged tree: the mount shows what it can
    }
}

std::shared_ptr<TDragOutRun> TDragOutControl::NewDragOutRun() {
    if (FHost.Session().Status().LayeredNode) return NewLayeredDragOutRun();
    // The rows are taken when the drag starts: the drop extracts what was dragged.
    TExtractSource source = FHost.ExtractSourceNow();
    const QString path = FHost.Session().CurrentPath();
    if (FMountLookup && !QuickToExtract(source))
        if (auto mounted = MountedFiles(path, source))
            return std::make_shared<TDragOutRun>(std::move(mounted));
    // Dragged results land flat where they are dropped, as listed rows do.
    for (TExtractRow& row : source.SelectedRows) row.FoundIn.reset();
    QStringList names;
    for (const TExtractRow& row : source.SelectedRows) names << row.Name;
    // The workers read through a reader of their own: the window may go on
    // reading, or close, its own.
    auto files = std::make_shared<TExtractedDragFiles>(
        FHost.TempFolder(), names, [path, source](const QString& folder, IExtractionClient& client) {
            const std::unique_ptr<TVornFile> archive = OpenVornFile(path);
            ExtractOptions options;
            options.FolderNames = fnRelative;
            options.Overwrite = opYesToAll;
            options.Scope = esSelected;
            TExtractor(*archive, client).ExtractEntries(folder, options, source);
        });
    return StartExtracted(files);
}

std::shared_ptr<TDragOutRun> TDragOutControl::NewLayeredDragOutRun() {
    const TLayeredSelection selection = FLayered ? FLayered->SelectedWinners(false) : TLayeredSelection();
    if (!selection.Plan) return nullptr;
    QStringList names;
    for (const TLayeredPick& row : selection.Rows) names << row.Name;
    // Planned on the worker: a folder row may hold millions of paths. Each
    // archive is opened afresh there.
    auto files = std::make_shared<TExtractedDragFiles>(
        FHost.TempFolder(), names, [plan = selection.Plan](const QString& folder, IExtractionClient& client) {
            ExtractOptions options;
            options.Overwrite = opYesToAll;
            for (const TPlannedArchive& planned : plan(folder)) {
                const std::unique_ptr<TVornFile> archive = OpenVornFile(planned.Path);
                TExtractor(*archive, client).Run(planned.Plan, options);
            }
        });
    return StartExtracted(files);
}

std::shared_ptr<TDragOutRun> TDragOutControl::StartExtracted(const std::shared_ptr<TExtractedDragFiles>& files) {
    connect(files.get(), &TExtractedDragFiles::progressed, this,
            [this](const QString& status, const TExtractProgress& progress) {
                if (FHost.Session().RunState() == TRunState::DraggingOut)
                    FHost.ShowExtractProgress(status, progress, false);
            });
    files->Start();
    return std::make_shared<TDragOutRun>(files);
}

void TDragOutControl::StartDrag() {
    if (!CanStartRunOnNode(FHost.Session().Status()) || !FHost.RowsSelected()) return;
    const std::shared_ptr<TDragOutRun> run = NewDragOutRun();
    if (!run) return;
    const Qt::DropAction offered = run->Files()->Action();
    // Qt deletes the drag, with its data, when it sees fit, which may be
    // before or after the target's last request; the run lives on.
    auto* drag = new QDrag(FHost.HostWindow());
    auto* data = new TDragOutMimeData(run);
    drag->setMimeData(data);
    // Queued: runs inside the drag's loop, after the drag has installed
    // its own filter.
    auto* releaseWatch = new TDragReleaseWatch(run, this);
    if (const auto files = ExtractedFiles(run))
        connect(files.get(), &TExtractedDragFiles::finished, releaseWatch, &TDragReleaseWatch::FilesComplete);
    releaseWatch->SetTargetAccepts(false);
    connect(drag, &QDrag::actionChanged, releaseWatch, [releaseWatch](Qt::DropAction action) {
        releaseWatch->SetTargetAccepts(action != Qt::IgnoreAction);
    });
    QMetaObject::invokeMethod(
        releaseWatch, [releaseWatch] { QCoreApplication::instance()->installEventFilter(releaseWatch); },
        Qt::QueuedConnection);
    Qt::DropAction action = Qt::IgnoreAction;
    {
        // Back to idle however the drag's loop ends.
        FHost.SetRunState(TRunState::DraggingOut);
        FHost.ProgressPanel().Start();
        // The pointer is the drag's: Cancel is Escape.
        FHost.ProgressPanel().CancelButton()->setEnabled(false);
        const auto idleAgain = qScopeGuard([this] {
            FHost.ProgressPanel().Finish();
            FHost.SetRunState(TRunState::Idle);
            FHost.SetStatusText(QString());
            FHost.RestoreStatusText();
        });
        action = drag->exec(offered, offered);
    }
    delete releaseWatch;
    FinishDragOut(run, action == offered);
}

void TDragOutControl::FinishDragOut(const std::shared_ptr<TDragOutRun>& run, bool moved) {
    run->DragReturned();
    if (!moved) {
        // Escape, or a release where nothing took the drop: the work stops
        // and the folder goes now. A target that asked for the files and
        // then refused them leaves the user waiting for nothing: say so.
        if (run->DropRequests() > 0) TellNotArrived();
        run->End();
        return;
    }
    const std::shared_ptr<TExtractedDragFiles> files = ExtractedFiles(run);
    if (files) ShowFailuresWhenDone(files);
    // The folder goes once the target has moved everything out of it, or once
    // nothing has read from it for the delay: a target moving to another file
    // system copies the whole tree before it removes anything.
    auto* keeper = new QObject(this);
    connect(keeper, &QObject::destroyed, [run] { run->End(); });
    const TFolderReads* reads = files ? new TFolderReads(files->Folder(), keeper) : nullptr;
    auto* poll = new QTimer(keeper);
    const int delayMs = FLeftoverDelayMs;
    connect(poll, &QTimer::timeout, keeper, [this, run, keeper, reads, delayMs] {
        const std::shared_ptr<TExtractedDragFiles> left = ExtractedFiles(run);
        const bool itemsLeft = left && !left->ItemsLeft().isEmpty();
        if (itemsLeft && reads && reads->QuietMs() < delayMs) return;
        if (itemsLeft) TellNotArrived();  // the target took the drop but not the items
        keeper->deleteLater();
    });
    poll->start(std::min(delayMs, 1000));
}

void TDragOutControl::ShowFailuresWhenDone(const std::shared_ptr<TExtractedDragFiles>& files) {
    // Weak: the files must not keep themselves alive through their own
    // connection. Taking the failures empties them: one box, whichever call
    // comes first.
    const std::weak_ptr<TExtractedDragFiles> weak = files;
    // The files are let go before the box: the folder may go while it shows.
    const auto show = [weak] {
        QStringList failures;
        if (const std::shared_ptr<TExtractedDragFiles> alive = weak.lock()) failures = alive->TakeFailures();
        if (!failures.isEmpty()) ShowMessageList(failures);
    };
    connect(files.get(), &TExtractedDragFiles::finished, this, show, Qt::QueuedConnection);
    // Queued: the box waits until Qt has finished the call it is in.
    if (files->Finished()) QMetaObject::invokeMethod(this, show, Qt::QueuedConnection);
}

void TDragOutControl::TellNotArrived() {
    QMetaObject::invokeMethod(
        this, [] { ShowErrorBox(NotArrivedText); }, Qt::QueuedConnection);
}
