// Browsing in the window: opening archives (the Open dialog, the Reopen
// menu, dropped files, the command line), the folder tree and the file list
// kept in step with the session, going into folders and up, header clicks,
// closing, and the start-up and shut-down of the settings the session keeps.
// The session tells every part of a close (IArchiveObserver); this is the
// part that owns the tree, the list's rows and the path bar. Layered nodes
// (a game folder's merged archives) sit in the tree beside the archives;
// what they list comes through ILayeredNodes.
#pragma once

#include "app/browse/BrowseSession.h"
#include "app/browse/FolderTree.h"
#include "app/settings/FolderOptions.h"
#include "ui/shared/BrowsedList.h"
#include "ui/shared/Commands.h"
#include "ui/shared/LayeredNodes.h"
#include "ui/shared/FindDrop.h"

#include <QObject>
#include <QPersistentModelIndex>
#include <QStringList>

class QMenu;
class QTreeView;
class QWidget;
class THistory;
class TFolderPane;
class TFolderTreeModel;
class TPathLabel;

struct TBrowserStart {
    QString SettingsFileName;  // empty: the settings file's usual place
    QStringList Arguments;     // command-line paths
    QString PluginFolder;      // empty: "plugins/" beside the program
};

class TBrowser : public QObject,
                 private IBrowseView,
                 public IArchiveObserver,
                 public ICommandOwner,
                 public ILayeredTree {
    Q_OBJECT
public:
    // `window`: parent of the dialogs and whose title names the current archive.
    TBrowser(TBrowseSession& session, THistory& history, TFolderPane& folders, TPathLabel& pathLabel,
             IBrowsedList& list, QWidget& window);

    // Reads the history and the folder options, loads the plug-ins, cleans
    // the drag folders of ended runs and opens the command line's files.
    // (The main form's FormCreate and FormClose steps, done for it.)
    void FormCreate(const TBrowserStart& start);
    // Closes every archive and writes the history and the options; false,
    // with nothing done, while an extraction runs (the window stays open).
    bool FormClose();
    // Find, told of listings it replaces and of folder changes.
    void SetFind(IFindDrop& find) { FFind = &find; }
    // What lists the layered nodes' folders.
    void SetLayeredNodes(ILayeredNodes& nodes) { FLayeredNodes = &nodes; }

    // ILayeredTree.
    void AddLayeredNode(TLayeredKey view, const QString& caption, const QString& folderPath,
                        std::vector<TFolderNode> nodes) override;
    TLayeredKey CurrentLayered() const override { return FLayeredCurrent; }
    void ListLayeredFolder() override;
    // The game folder of the current layered node; empty when none is current.
    QString CurrentLayeredFolder() const;
    // Removes a layered node and releases its view.
    void CloseLayered(TLayeredKey view);

    // Opening and closing archives.
    void OpenFile(const QString& path);
    void OpenFiles(const QStringList& paths);
    bool FindOpenArchive(const QString& path, bool select);
    void CloseCurrentArchive();
    void CloseAllArchives();
    void DropFiles(const QStringList& paths);

    // Folders and the file list.
    void SelectFolder(uint32_t offset, const QModelIndex& startNode);
    void FillFileList(uint32_t folder);
    // The listing Find replaced, back: the current layered folder's, else
    // `folder` of the current archive.
    void ListFolderAgain(uint32_t folder);
    void ActivateSelection();
    void GoToParentFolder();
    void ColumnClick(int column);
    void ViewEntry(uint32_t offset);
    // Lists the folder of the selected result with the result selected.
    void OpenContainingFolder();

    QModelIndex CurrentRootNode() const { return FCurrentRootNode; }
    TFolderOptions& FolderOptions() { return FFolderOptions; }
    const QString& SettingsFileName() const { return FSettingsFileName; }
    const QString& TempFolder() const { return FTempFolder; }
    QMenu* ReopenMenu() const { return mniReopen; }
    // The pop-up menu of a top-level node, for the archive or layered node it is.
    void SetNodePopup(QMenu* popup);

    // Open, Reopen, Close, Close All, View, Open Containing Folder and the
    // folder tree's toggle.
    std::vector<TPlacedCommand> Commands() const override;
    void UpdateCommands(const TCommandContext& context) override;

    void ArchiveClosing(const TVornFile& vorn, const QString& path) override;
    void AllArchivesClosing(const TOpenArchives& archives) override;
    void ArchivesClosed() override;

signals:
    // The current archive or the archive set changed: the commands' states may change.
    void currentChanged();
    // A layered node of game folder `folder` goes: what holds the folder
    // lets go (its view is still open).
    void layeredClosing(const QString& folder);

private:
    void CreateCommands();
    void mniOpenVornClick();
    // The Reopen menu follows the history.
    void FileHistoryChange();
    void mniViewHideFolderViewClick(bool fromHeaderButton);
    void trvFoldersChange();
    void ArchiveOpened(TVornFile& vorn) override;
    void ArchiveNamedAgain(TVornFile& vorn) override;
    void AddArchiveNode();
    void SetCurrentArchive(const QModelIndex& rootNode);
    void ShowNoArchive();
    // Lists `folder` of the current archive, selecting the row of `entry` when given.
    void ListFolderOf(uint32_t folder, uint32_t entry);
    bool ShowsResults() const;
    void ShowLayeredFolder(TLayeredKey view, const QModelIndex& node);
    void ViewEntryOf(const TVornFile& vorn, uint32_t offset);

    TBrowseSession& FSession;
    THistory& FHistory;
    TFolderPane& FFolders;
    TFolderTreeModel& FFolderModel;
    QTreeView& trvFolders;
    TPathLabel& lblVornPath;
    IBrowsedList& FList;
    QWidget& FWindow;
    IFindDrop* FFind = nullptr;
    ILayeredNodes* FLayeredNodes = nullptr;
    TLayeredKey FLayeredCurrent = nullptr;
    uint32_t FLayeredFolder = 0;  // the listed node of the current layered view
    QPersistentModelIndex FCurrentRootNode;
    bool FTreeChangesIgnored = false;
    QString FTempFolder;
    QString FSettingsFileName;
    QString FOpenFilter;
    TFolderOptions FFolderOptions;

    QAction* mniOpenVorn;
    QMenu* mniReopen;
    QAction* actClose;
    QAction* actCloseAll;
    QAction* actView;
    QAction* popmniView;
    QAction* popmniOpenContainingFolder;
    QAction* mniViewHideFolderView;
};
