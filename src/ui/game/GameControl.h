// The game room: "Open Game Folder..." builds the layered view of a game
// folder on a worker thread and hands it to the folder tree as a layered
// node (ILayeredNodes: its folders, listings and path texts come from here).
// "Only Conflicts" lists just the paths more than one archive holds; a
// layered row's "Versions..." lists every version of its path, and Extract
// writes the winning entries through the Extract command's run.
#pragma once

#include "ui/shared/BrowsedList.h"
#include "ui/shared/Commands.h"
#include "ui/shared/ExtractRuns.h"
#include "ui/shared/LayeredNodes.h"
#include "ui/shared/LayeredFind.h"
#include "ui/shared/LayeredSelection.h"

#include "app/extract/ExtractEngine.h"
#include "app/game/GameRules.h"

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

class TGameControl : public QObject, public ICommandOwner, public ILayeredNodes, public ILayeredSelection,
                     public ILayeredFind {
    Q_OBJECT
public:
    // `tree` takes the built views as nodes; `list` shows their folders and
    // Find's results; `runs` writes the winning entries out.
    TGameControl(QWidget* window, const TBrowseSession& session, ILayeredTree& tree, IBrowsedList& list,
                 IExtractRuns& runs);
    ~TGameControl() override;

    // Opens the game folder the Options dialog knows, else asks for one.
    void OpenGameFolder();
    // Builds the view of `folder` off the window's thread and adds its node
    // to the tree; layeredViewReady, then layeredViewShown tell of it.
    void OpenFolder(const QString& folder);
    // The text naming the files a view's scan left out; empty when none.
    QString LeftOutText(TLayeredKey view) const;
    QString Caption(TLayeredKey view) const;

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
    std::vector<TLayeredKey> Views() const override;
    QString FolderPath(TLayeredKey view) const override;
    std::shared_ptr<const TLayeredView> SharedView(TLayeredKey view) const override;

    // ILayeredSelection.
    TLayeredSelection SelectedWinners(bool filesOnly) const override;

    // ILayeredFind.
    void StartLayeredFind(const QString& pattern, std::function<void()> progressed) override;
    void StopLayeredFind() override;
    bool LayeredFindRunning() const override { return FFindRunning; }

    std::vector<TPlacedCommand> Commands() const override;
    void UpdateCommands(const TCommandContext& context) override;

signals:
    // A view is ready and its node added; layeredViewShown once its status shows.
    void layeredViewReady(TLayeredKey view);
    void layeredViewShown();
    void statusChanged(const QString& text);

private:
    void Finished(std::shared_ptr<TLayeredTree> tree, const QString& error);
    void UpdateOwnCommands();
    // The open view `view` (or a listing's tree), kept alive by the holder;
    // null when closed.
    std::shared_ptr<TLayeredTree> OpenView(TLayeredKey view) const;
    // The shown layered folder when it is one of this room's, else null.
    const TLayeredFolderRows* Shown() const;

    QWidget* FWindow;
    const TBrowseSession& FSession;
    ILayeredTree& FTree;
    IBrowsedList& FList;
    IExtractRuns& FRuns;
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
