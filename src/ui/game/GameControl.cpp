/*
 * Runs the game folder commands and keeps the layered views they open. OpenFolder builds a layered
 * tree on a QThread, which posts the result back to Finished. Finished keeps the tree in FViews
 * and adds a node for it to the tree pane; the tree's raw pointer, a TLayeredKey, then names the
 * view in every later call. Listings, the versions dialog, extraction planners and the layered
 * Find each hold a shared_ptr to the tree, so CloseView only drops this object's reference. The
 * layered Find runs on std::async workers that post batches back through queued calls: a
 * generation counter and a shared cancel flag let StopLayeredFind discard anything still on its
 * way, and the destructor waits for every worker.
 */
#include "ui/game/GameControl.h"

#include "app/find/EndedWorkers.h"
#include "app/find/LayeredSearch.h"
#include "app/formats/NameDecoding.h"
#include "app/game/VersionRows.h"
#include "app/settings/GenFunctions.h"
#include "ui/game/LayeredTree.h"
#include "ui/game/VersionsDialog.h"
#include "ui/shared/CommandGuard.h"
#include "ui/shared/ErrorBox.h"
#include "viewers/ViewDispatch.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <map>

TGameControl::TGameControl(QWidget* window, const TBrowseSession& session, ILayeredTree& tree, IBrowsedList& list,
                           IExtractRuns& runs)
    : QObject(window), FWindow(window), FSession(session), FTree(tree), FList(list), FRuns(runs) {
    mniOpenGameFolder = MakeAction(this, "mniOpenGameFolder", "Open &Game Folder...", {},
                                   "Layer every archive of a game folder by priority");
    connect(mniOpenGameFolder, &QAction::triggered, this, Guarded([this] { OpenGameFolder(); }));
    actOnlyConflicts = MakeAction(this, "actOnlyConflicts", "Only &Conflicts", {},
                                  "List only the files more than one archive holds");
    actOnlyConflicts->setCheckable(true);
    connect(actOnlyConflicts, &QAction::toggled, this, Guarded([this](bool on) { SetOnlyConflicts(on); }));
    actVersions = MakeAction(this, "actVersions", "&Versions...", {}, "Every archive's version of this path");
    connect(actVersions, &QAction::triggered, this, Guarded([this] { ShowVersions(); }));
}

TGameControl::~TGameControl() {
    // Find's workers post to this object: they end before it does.
    StopLayeredFind();
    for (std::future<void>& worker : FFindWorkers) worker.wait();
    // The worker reports to this object: it ends before this does.
    if (FWorker) FWorker->wait();
    delete FWorker;
}

std::vector<TPlacedCommand> TGameControl::Commands() const {
    using M = TCommandMenu;
    return {{{M::File, 0, 2}, mniOpenGameFolder},
            {{M::View, 1, 0}, actOnlyConflicts},
            {{M::ListPopup, 0, 5}, actVersions}};
}

void TGameControl::UpdateCommands(const TCommandContext&) { UpdateOwnCommands(); }

// The layered listing belongs to this control only when it is a TLayeredFolderRows; dynamic_cast
// gives null for any other listing and for no listing at all.
const TLayeredFolderRows* TGameControl::Shown() const {
    return dynamic_cast<const TLayeredFolderRows*>(FList.LayeredListing());
}

// SelectedCount is counted only up to two, which tells none, one and several apart; with no
// layered listing it keeps its default.
TGameStatus TGameControl::Status() const {
    TGameStatus status;
    status.Scanning = FWorker != nullptr;
    status.LayeredListed = Shown() != nullptr;
    if (status.LayeredListed) status.SelectedCount = FList.SelectedRowCountUpTo(2);
    status.RunIdle = FSession.RunState() == TRunState::Idle;
    return status;
}

// GameCommandRules decides every state; Versions can be hidden as well as disabled.
void TGameControl::UpdateOwnCommands() {
    const TGameCommandStates states = GameCommandRules(Status());
    mniOpenGameFolder->setEnabled(states.OpenGameFolder);
    actOnlyConflicts->setEnabled(states.OnlyConflicts);
    actVersions->setEnabled(states.Versions);
    actVersions->setVisible(states.VersionsShown);
}

// Returning early on no change means the toggled signal that setChecked raises comes back here and
// stops. FOnlyConflicts is set before the folder is listed again, since ListFolder passes it to
// each new listing.
void TGameControl::SetOnlyConflicts(bool on) {
    if (on == FOnlyConflicts) return;
    FOnlyConflicts = on;
    actOnlyConflicts->setChecked(on);
    FTree.ListLayeredFolder();
}

// The saved game path is used only when it names an existing folder; otherwise the user picks one,
// starting from the home folder, and a cancelled dialog opens nothing.
void TGameControl::OpenGameFolder() {
    QString folder = GetGamePath();
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QFileDialog::getExistingDirectory(FWindow, "Open Game Folder", QDir::homePath());
    if (!folder.isEmpty()) OpenFolder(folder);
}

void TGameControl::OpenFolder(const QString& folder) {
    // Only one scan runs at a time; a request made while FWorker exists is ignored.
    if (FWorker) return;
    emit statusChanged("Reading the archives of " + QDir::toNativeSeparators(folder) + "...");
    const std::string path = QDir::cleanPath(folder).toStdString();
    // The QPointer is checked when the queued call runs, so a result that arrives after this
    // object is gone is not delivered.
    const QPointer<TGameControl> control(this);
    FWorker = QThread::create([control, path] {
        std::shared_ptr<TLayeredTree> tree;
        QString error;
        try {
            // On failure the tree stays null and the exception's text becomes the error, which
            // Finished shows.
            tree = BuildLayeredTree(path);
        } catch (const std::exception& failure) {
            error = DecodeArchiveText(failure.what());
        }
        // Shown by the window's thread once it gets to it.
        QMetaObject::invokeMethod(
            control.data(), [control, tree, error] { if (control) control->Finished(tree, error); },
            Qt::QueuedConnection);
    });
    FWorker->start();
    UpdateOwnCommands();
}

void TGameControl::Finished(std::shared_ptr<TLayeredTree> tree, const QString& error) {
    if (FWorker) FWorker->wait();  // it has posted its result: it ends at once
    delete FWorker;
    // FWorker is cleared before the commands are updated, so Status reports that no scan is
    // running.
    FWorker = nullptr;
    UpdateOwnCommands();
    // A null tree means the scan failed: the status is cleared and only the error box is shown.
    if (!tree) {
        emit statusChanged({});
        ShowErrorBox(error);
        return;
    }
    FViews.push_back(tree);
    // The key is the tree's raw pointer; it stays valid while FViews or any other holder keeps the
    // tree.
    const TLayeredKey key = tree.get();
    // The folder nodes move into the tree pane and are not read here again.
    FTree.AddLayeredNode(key, Caption(key), FolderPath(key), std::move(tree->FolderNodes));
    emit layeredViewReady(key);
    // For a folder of three archives this reads "<folder>: 3 archive(s) layered by priority",
    // followed by the left-out text when there is any.
    QString status = QString("%1: %2 archive(s) layered by priority")
                         .arg(QDir::toNativeSeparators(QString::fromStdString(tree->Folder)))
                         .arg(tree->View->Layers().size());
    const QString leftOut = LeftOutText(key);
    if (!leftOut.isEmpty()) status += ". " + leftOut;
    emit statusChanged(status);
    UpdateOwnCommands();
    emit layeredViewShown();
}

// This is a linear search by pointer; a closed or unknown key gives null.
std::shared_ptr<TLayeredTree> TGameControl::OpenView(TLayeredKey view) const {
    for (const auto& tree : FViews)
        if (tree.get() == view) return tree;
    return nullptr;
}

std::vector<TLayeredKey> TGameControl::Views() const {
    std::vector<TLayeredKey> views;
    for (const auto& tree : FViews) views.push_back(tree.get());
    return views;
}

QString TGameControl::FolderPath(TLayeredKey view) const {
    const auto tree = OpenView(view);
    return tree ? QDir::toNativeSeparators(QString::fromStdString(tree->Folder)) : QString();
}

// The aliasing constructor points at the view but shares ownership of the whole tree, so the view
// lives on after CloseView for as long as it is held.
std::shared_ptr<const TLayeredView> TGameControl::SharedView(TLayeredKey view) const {
    const auto tree = OpenView(view);
    return tree ? std::shared_ptr<const TLayeredView>(tree, tree->View.get()) : nullptr;
}

QString TGameControl::Caption(TLayeredKey view) const {
    const auto tree = OpenView(view);
    if (!tree) return {};
    const QString name = QFileInfo(QString::fromStdString(tree->Folder)).fileName();
    // When the path has no last component, the whole native path is used as the caption.
    return name.isEmpty() ? FolderPath(view) : name;
}

QString TGameControl::LeftOutText(TLayeredKey view) const {
    const auto tree = OpenView(view);
    if (!tree || tree->View->LeftOut().empty()) return {};
    // A few named in full; the rest counted.
    constexpr size_t Named = 5;
    const std::vector<TLeftOut>& leftOut = tree->View->LeftOut();
    QStringList parts;
    for (size_t i = 0; i < leftOut.size() && i < Named; ++i)
        parts << QString::fromStdString(PathBelowFolder(leftOut[i].Path, tree->Folder)) + ": " +
                     DecodeArchiveText(leftOut[i].Reason);
    QString text = QString("Left out %1 file(s): ").arg(leftOut.size()) + parts.join("; ");
    if (leftOut.size() > Named) text += QString("; and %1 more").arg(leftOut.size() - Named);
    return text;
}

std::shared_ptr<const ILayeredFolder> TGameControl::ListFolder(TLayeredKey view, uint32_t node,
                                                               const TSortOrder& order) {
    const auto tree = OpenView(view);
    // A closed view or an out-of-range node gives null; each new listing takes the current
    // FOnlyConflicts setting.
    if (!tree || node >= tree->View->NodeCount()) return nullptr;
    return std::make_shared<TLayeredFolderRows>(tree, node, order, FOnlyConflicts);
}

QString TGameControl::PathLabel(TLayeredKey view, uint32_t node) const {
    const auto tree = OpenView(view);
    if (!tree) return {};
    // As an archive's: the game folder's path in the place of the archive's name.
    QString label = FolderPath(view) + '\\';
    if (node != TLayeredView::Root)
        label += DecodeArchiveText(tree->View->PathOf(node)).replace('/', '\\') + '\\';
    return label;
}

std::vector<const TVornFile*> TGameControl::Archives(TLayeredKey view) const {
    std::vector<const TVornFile*> archives;
    if (const auto tree = OpenView(view))
        for (const TLayer& layer : tree->View->Layers()) archives.push_back(layer.Vorn.get());
    return archives;
}

void TGameControl::CloseView(TLayeredKey view) {
    // A listing or dialog that still holds the tree keeps it until it goes.
    FViews.erase(std::remove_if(FViews.begin(), FViews.end(), [view](const auto& tree) { return tree.get() == view; }),
                 FViews.end());
    UpdateOwnCommands();
}

void TGameControl::ShowVersions() {
    // This acts only on a layered listing with exactly one selected row.
    const TLayeredFolderRows* shown = Shown();
    const int selected = FList.SingleSelectedRowNumber();
    if (!shown || selected < 0) return;
    const TLayeredTree& tree = shown->Tree();
    const uint32_t node = shown->NodeAt(selected);
    // The dialog keeps the view it lists, whatever is closed later.
    const std::shared_ptr<const TLayeredTree> kept = OpenView(&tree);
    if (!kept) return;
    // The dialog's row is mapped to that archive's version; a missing version or a folder opens
    // nothing.
    const auto view = Guarded([kept, node](int row) {
        const uint32_t version = VersionAt(*kept->View, node, static_cast<size_t>(row));
        if (version == TLayeredView::None || kept->View->VornOf(version).IsDirectory(kept->View->OffsetOf(version)))
            return;
        OpenEntryViewer(kept->View->VornOf(version), kept->View->OffsetOf(version));
    });
    const auto extract = Guarded([this, kept, node](int row, const QString& folder) {
        const uint32_t version = VersionAt(*kept->View, node, row);
        // Checked now and planned on the run's worker, as Extract on the node is.
        const TVersionExtraction run = VersionExtraction(*kept->View, version);
        // The planner captures everything by value, and kept holds the tree until the run has
        // planned.
        auto planner = [kept, version, run, folder] {
            return std::vector<TPlannedArchive>{
                {run.Archive, PlanExtraction(kept->View->VornOf(version), folder, run.Options, run.Source)}};
        };
        if (!FRuns.StartPlannedExtract(planner, folder))
            throw std::runtime_error("Another extraction is under way.");
    });
    // The dialog deletes itself when closed; the callbacks it holds keep the tree alive until
    // then.
    auto* dialog = new TVersionsDialog(DecodeArchiveText(tree.View->PathOf(node)),
                                       VersionRows(*tree.View, node, tree.Folder), {view, extract}, FWindow);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}

namespace {
// The plans as a run takes them: by archive path, each archive checked to
// be the file the view read (the run opens it afresh, and the view's offsets
// only fit that file).
std::vector<TPlannedArchive> PlannedArchives(const TLayeredView& view, std::vector<TExtractPlan> plans) {
    std::vector<TPlannedArchive> planned;
    for (uint32_t layer = 0; layer < plans.size(); ++layer) {
        // Layers with nothing to extract and nothing refused are skipped, while plans keep the
        // view's layer indices. Any changed archive fails the whole plan, naming its path and the
        // change.
        if (plans[layer].Jobs.empty() && plans[layer].Refused.empty()) continue;
        const std::string& path = view.Layers()[layer].Path;
        if (const std::optional<std::string> change = view.ChangedOnDisk(layer))
            throw std::runtime_error(path + ": changed since the folder was read (" + *change + ")");
        planned.push_back({QString::fromStdString(path), std::move(plans[layer])});
    }
    return planned;
}

// The winning files below `nodes` into `folder` as below `base`, planned
// when called (on a run's worker: a folder may hold millions of paths).
std::function<std::vector<TPlannedArchive>()> WinnersPlanner(std::shared_ptr<const TLayeredTree> kept,
                                                             std::vector<uint32_t> nodes, QString folder,
                                                             uint32_t base) {
    // Nothing is planned until the returned function runs; the tree, nodes and folder travel with
    // it by value.
    return [kept, nodes, folder, base] {
        const TLayeredView& view = *kept->View;
        return PlannedArchives(view, PlanFolderExtraction(view, folder, nodes, false, base, &kept->Children));
    };
}

// The same with each node straight in the destination, as below its own
// folder: Find's results come from many folders.
std::function<std::vector<TPlannedArchive>(const QString&)> RowsPlanner(std::shared_ptr<const TLayeredTree> kept,
                                                                        std::vector<uint32_t> nodes) {
    // Nodes are grouped by parent and each group is planned below its own parent, so every node
    // lands straight in the destination. Example: nodes a/x and b/y form two groups with bases a
    // and b, and they arrive as x and y.
    return [kept, nodes](const QString& folder) {
        const TLayeredView& view = *kept->View;
        std::map<uint32_t, std::vector<uint32_t>> byFolder;
        for (const uint32_t node : nodes) byFolder[view.Parent(node)].push_back(node);
        std::vector<TExtractPlan> plans(view.Layers().size());
        for (const auto& [parent, group] : byFolder) {
            std::vector<TExtractPlan> part = PlanFolderExtraction(view, folder, group, false, parent, &kept->Children);
            // Each layer's jobs and refusals from every group are merged into one plan per layer,
            // bounded by both sizes.
            for (size_t layer = 0; layer < part.size() && layer < plans.size(); ++layer) {
                auto& into = plans[layer];
                into.Jobs.insert(into.Jobs.end(), part[layer].Jobs.begin(), part[layer].Jobs.end());
                into.Refused.insert(into.Refused.end(), part[layer].Refused.begin(), part[layer].Refused.end());
            }
        }
        return PlannedArchives(view, std::move(plans));
    };
}
}  // namespace

void TGameControl::ExtractSelected(QString folder) {
    const TLayeredFolderRows* shown = Shown();
    if (!shown) return;
    std::vector<uint32_t> nodes;
    for (const int row : FList.SelectedRowNumbers()) nodes.push_back(shown->NodeAt(row));
    // With no rows selected, every row of the listing is extracted.
    if (nodes.empty())
        for (int row = 0; row < shown->Count(); ++row) nodes.push_back(shown->NodeAt(row));
    std::shared_ptr<const TLayeredTree> kept = OpenView(&shown->Tree());
    if (nodes.empty() || !kept) return;
    // An empty folder asks the user for one, and cancelling that dialog extracts nothing.
    if (folder.isEmpty()) folder = QFileDialog::getExistingDirectory(FWindow, "Extract To", QDir::homePath());
    if (folder.isEmpty()) return;
    // The listed folder is the base, so the paths below it keep their structure in the
    // destination.
    if (!FRuns.StartPlannedExtract(WinnersPlanner(kept, nodes, folder, shown->Folder()), folder))
        throw std::runtime_error("Another extraction is under way.");
}

TLayeredSelection TGameControl::SelectedWinners(bool filesOnly) const {
    const TLayeredFolderRows* shown = Shown();
    std::shared_ptr<const TLayeredTree> kept = shown ? OpenView(&shown->Tree()) : nullptr;
    if (!kept) return {};
    const TLayeredView& view = *kept->View;
    TLayeredSelection selection;
    std::vector<uint32_t> nodes;
    for (const int row : FList.SelectedRowNumbers()) {
        const uint32_t node = shown->NodeAt(row);
        const bool folder = view.IsDirectory(node);
        // Folders are skipped when filesOnly is set; Plan stays empty when no node remains.
        if (folder && filesOnly) continue;
        nodes.push_back(node);
        selection.Rows.push_back({DecodeArchiveText(std::string(view.Name(node))),
                                  DecodeArchiveText(view.PathOf(node)), folder});
    }
    if (!nodes.empty()) selection.Plan = RowsPlanner(kept, std::move(nodes));
    return selection;
}

void TGameControl::StartLayeredFind(const QString& pattern, std::function<void()> progressed) {
    // The previous search is stopped and finished futures are dropped before a new one starts. A
    // fresh empty listing is shown at once and fills as batches arrive.
    StopLayeredFind();
    ForgetEndedWorkers(FFindWorkers);
    const std::shared_ptr<const TLayeredTree> kept = OpenView(FTree.CurrentLayered());
    if (!kept) return;
    auto found = std::make_shared<TLayeredFolderRows>(kept);
    FList.SetLayeredListing(found);
    // Each search captures its generation; StopLayeredFind or a later search raises the counter,
    // so deliveries from older searches return early.
    const uint64_t generation = ++FFindGeneration;
    FFindCancel = std::make_shared<std::atomic<bool>>(false);
    FFindRunning = true;
    auto cancel = FFindCancel;
    // A batch or the end of a search cancelled since is dropped on arrival.
    auto deliver = [this, generation, found, progressed](std::vector<uint32_t> nodes) {
        if (generation != FFindGeneration) return;
        // An empty batch marks the end; the worker posts it only when the search was not
        // cancelled.
        if (nodes.empty()) {
            FFindRunning = false;
        } else {
            found->Append(nodes);
            FList.LayeredRowsAdded();
        }
        if (progressed) progressed();
    };
    const TFindPattern compiled(pattern);
    // The worker uses this only to post queued calls, and the destructor waits for every future,
    // so this object outlives each worker.
    FFindWorkers.push_back(std::async(std::launch::async, [this, kept, compiled, cancel, deliver] {
        const auto post = [this, deliver](std::vector<uint32_t>&& nodes) {
            QMetaObject::invokeMethod(
                this, [deliver, batch = std::move(nodes)] { deliver(batch); }, Qt::QueuedConnection);
        };
        SearchLayered(*kept->View, kept->Children, compiled, post, *cancel);
        if (!*cancel) post({});  // the end
    }));
}

void TGameControl::StopLayeredFind() {
    // Setting the flag tells the running search to stop, and raising the generation drops its
    // pending deliveries; FFindRunning is cleared now rather than at the end.
    if (FFindCancel) FFindCancel->store(true);
    ++FFindGeneration;
    FFindRunning = false;
}
