// "Compare With...": on the current archive or layered node, asks which
// other open node to compare it with, makes the comparison off the
// window's thread (a new one cancels the one under way) and lists what
// differs in place of the file list, until a tree node is selected again.
// The list's pop-up views either side's entry of a row.
#pragma once

#include "app/compare/CompareRules.h"
#include "ui/compare/CompareHost.h"
#include "ui/shared/Commands.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QAbstractItemView;
class QAction;
class QMenu;
class QThread;
class QTreeView;
class QWidget;
class TDifferencesModel;

class TCompareControl : public QObject, public ICommandOwner {
    Q_OBJECT
public:
    // Opens an entry in its viewer.
    using TEntryViewer = std::function<void(const TVornFile& archive, uint32_t offset)>;

    TCompareControl(QWidget* window, std::unique_ptr<const ICompareNodes> nodes, ICompareListPlace& place,
                    TEntryViewer viewEntry);
    ~TCompareControl() override;

    QTreeView* View() const { return FView; }
    TDifferencesModel* Model() const { return FModel; }
    bool Comparing() const { return !FWorkers.empty(); }
    bool Shown() const { return FShown; }

    // Asks which other open node to compare the current one with.
    void CompareWith();
    // The current node (old) against open node `other` (new); differencesShown
    // tells when they are listed.
    void CompareWithNode(int other);
    // The current row's entry on the old or the new side, in its viewer.
    void ViewSide(bool oldSide);
    // The file list back; a comparison under way is cancelled.
    void CloseDifferences();
    // The differences stay in the list's place until a node of `tree` is
    // selected or clicked.
    void CloseWhenSelected(QAbstractItemView& tree);
    TCompareStatus Status() const;

    std::vector<TPlacedCommand> Commands() const override;
    void UpdateCommands(const TCommandContext& context) override;

signals:
    void differencesShown();
    void statusChanged(const QString& text);

private:
    void Finished(unsigned generation, std::shared_ptr<const TComparison> result, const QString& error);
    void CancelRunning();
    void UpdateOwnCommands();

    QWidget* FWindow;
    std::unique_ptr<const ICompareNodes> FNodes;
    ICompareListPlace& FPlace;
    TEntryViewer FViewEntry;
    QTreeView* FView;
    TDifferencesModel* FModel;
    QMenu* FPopup;
    bool FShown = false;
    unsigned FGeneration = 0;
    std::shared_ptr<std::atomic<bool>> FCancel;
    std::vector<QThread*> FWorkers;  // the one under way, and cancelled ones still ending
    QAction* actCompareWith;
    QAction* actViewOld;
    QAction* actViewNew;
};
