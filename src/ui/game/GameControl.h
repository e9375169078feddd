// The game room: "Open Game Folder..." builds the layered view of a game
// folder on a worker thread and hands it to the folder tree as a layered
// node (ILayeredNodes: its folders, listings and path texts come from here).
// "Only Conflicts" lists just the paths more than one archive holds; a
// layered row's "Versions..." lists every version of its path, and Extract
// writes the winning entries through the Extract command's run, which the
// window lends as a function.
#pragma once

#include "ui/shared/Commands.h"
#include "ui/shared/LayeredNodes.h"
#include "ui/shared/LayeredFind.h"
#include "ui/shared/LayeredSelection.h"

#include "app/extract/ExtractEngine.h"
#include "app/browse/FolderTree.h"
#include "app/game/GameRules.h"

#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <vector>

class QThread;
class QWidget;
struct TLayeredTree;
class TLayeredView;
class TLayeredFolderRows;

// What the game room uses of the window's other rooms, lent by the window.
struct TGameServices {
    // The file list's layered folder (null when it lists something else)
    // and its selected rows.
    std::function<const ILayeredFolder*()> ShownFolder;
    std::function<QList<int>()> SelectedRows;
    // A run of the Extract command on plans `planner` makes on its worker,
    // over archives the window need not have open; false while another run
    // is under way.
    std::function<bool(std::function<std::vector<TPlannedArchive>()> planner, const QString& destination)>
        StartExtraction;
    // Whether a run (extraction, drag) is under way.
    std::function<bool()> RunIdle;
    // The layered node current in the tree (null when none); Find's results
    // shown in the file list, and more of them shown.
    std::function<TLayeredKey()> CurrentView;
    std::function<void(std::shared_ptr<const ILayeredFolder> found)> ShowFound;
    std::function<void()> FoundAdded;
};

class TGameControl : public QObject, public ICommandOwner, public ILayeredNodes, public ILayeredSelection,
                     public ILayeredFind {
    Q_OBJECT
public:
    TGameControl(QWidget* window, TGameServices services);
    ~TGameControl() override;

    // Opens the game folder the Options dialog knows, else asks for one.
    void OpenGameFolder();
    // Builds the view of `folder` off the window's thread; layeredViewReady
    // hands it to the tree, layeredViewShown tells when that is done.
    void OpenFolder(const QString& folder);
    // The text naming the files a view's scan left out; empty when none.
    QString LeftOutText(TLayeredKey view) const;
    // The views open, oldest first.
    std::vector<TLayeredKey> Views() const;
    // The folder tree's nodes of a view, handed over once.
    std::vector<TFolderNode> TakeFolderNodes(TLayeredKey view);
    QString Caption(TLayeredKey view) const;
    QString FolderPath(TLayeredKey view) const;
    // The view itself, kept alive by whoever holds it (a comparison).
    std::shared_ptr<const TLayeredView> SharedView(TLayeredKey view) const;

    void ShowVersions();
    // The winning entries of the selected layered rows (every listed row when
    // none is selected), files and all below folders, into `folder` (asked
    // for when empty), below it as below the listed folder. Extract on a
    // layered node.
    void ExtractSelected(QString folder = {});
    void SetOnlyConflicts(bool on);
    TGameStatus Status() const;

    // ILayeredNodes.
    std::shared_ptr<const ILayeredFolder> ListFolder(TLayeredKey view, uint32_t node,
                                                     const TSortOrder& order) override;
    QString PathLabel(TLayeredKey view, uint32_t node) const override;
    std::vector<const TVornFile*> Archives(TLayeredKey view) const override;
    void CloseView(TLayeredKey view) override;

    // ILayeredSelection.
    TLayeredSelection SelectedWinners(bool filesOnly) const override;

    // ILayeredFind.
    void StartLayeredFind(const QString& pattern, std::function<void()> progressed) override;
    void StopLayeredFind() override;
    bool LayeredFindRunning() const override { return FFindRunning; }

    std::vector<TPlacedCommand> Commands() const override;
    void UpdateCommands(const TCommandContext& context) override;

signals:
    // A view is ready: the window adds its node (TakeFolderNodes, Caption, FolderPath).
    void layeredViewReady(TLayeredKey view);
    void layeredViewShown();
    // Only Conflicts changed: the listed layered folder is listed again.
    void listingChanged();
    void statusChanged(const QString& text);

private:
    void Finished(std::shared_ptr<TLayeredTree> tree, const QString& error);
    void UpdateOwnCommands();
    const TLayeredTree* TreeOf(TLayeredKey view) const;
    // The shown layered folder when it is one of this room's, else null.
    const TLayeredFolderRows* Shown() const;
    // The open view `shown` lists, kept alive by the holder; null when closed.
    std::shared_ptr<const TLayeredTree> Kept(const TLayeredFolderRows& shown) const;

    QWidget* FWindow;
    TGameServices FServices;
    std::vector<std::shared_ptr<TLayeredTree>> FViews;
    bool FOnlyConflicts = false;
    QThread* FWorker = nullptr;
    // Find: the current search's number (older ones' batches are dropped),
    // its cancel flag, and the workers not yet seen to end.
    uint64_t FFindGeneration = 0;
    std::shared_ptr<std::atomic<bool>> FFindCancel;
    std::vector<std::future<void>> FFindWorkers;
    bool FFindRunning = false;
    QAction* mniOpenGameFolder;
    QAction* actOnlyConflicts;
    QAction* actVersions;
};
