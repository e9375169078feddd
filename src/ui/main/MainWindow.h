// TfrmMain, the main window: the folder tree of the open archives, the file
// list of the selected directory, menus, toolbar and status bar. The window
// creates the rooms' parts, lays them out and puts each room's commands at
// the place the room states (ICommandOwner); it holds no rule. The parts:
//   TBrowser          opening, the folder tree, navigation, closing (ui/browse)
//   TFileListPane     the two list views, view style, selection (ui/filelist)
//   TListCommands     Select All, Invert Selection, the view style (ui/filelist)
//   TFindBar          Find's field and the listing it replaces (ui/find)
//   TExtractCommand   the Extract command and its runs (ui/extract)
//   TDragOutControl   dragging rows out (ui/dragout)
//   TOpenWithControl  Open With (ui/openwith)
//   TMountControl     Open as Folder and the archives' mounts (ui/mount)
//   TDialogCommands   the dialogs' commands (ui/dialogs)
//   TGameControl      a game folder's layered view, a node of the folder tree (ui/game)
//   TCompareControl   Compare With..., the differences in the list's place (ui/compare)
// The browsing session (src/app/browse) tells the parts of every close.
// The window's own code:
//   MainWindow.cpp         the parts, enabling, the status bar, closing, drops
//   MainWindowLayout.cpp   the widgets of the window and the commands' places
#pragma once

#include "app/browse/BrowseSession.h"
#include "ui/browse/Browser.h"
#include "ui/filelist/FileListPane.h"
#include "ui/game/GameControl.h"
#include "ui/filelist/ListPorts.h"
#include "ui/shared/ExtractHost.h"

#include <QMainWindow>
#include <QStringList>

#include <memory>
#include <vector>

class QAbstractItemView;
class QLabel;
class QMenu;
class QSplitter;
class QToolBar;
class QTreeView;
class ICommandOwner;
class TCompareControl;
class TDialogCommands;
class TDragOutControl;
class TExtractCommand;
class TExtractProgressPanel;
class TFileListModel;
class TFindBar;
class TGameControl;
class TFolderPane;
class TFolderTreeModel;
class THistory;
class TListCommands;
class TOpenWithControl;
class TMountControl;
class TPathLabel;
class QFontMetrics;

// Pixel widths of the window's design grow with the desktop font: the factor
// of its average character width to the 5 pixels of the design font (1 to 2).
double DesignScale(const QFontMetrics& metrics);
int Scaled(int designPixels, double scale);

using TMainWindowOptions = TBrowserStart;

class TfrmMain : public QMainWindow, public IExtractHost {
    Q_OBJECT
public:
    explicit TfrmMain(const TMainWindowOptions& options = {}, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // Browsing (TBrowser), for the tests and the benchmarks.
    TBrowser& Browser() const { return *FBrowser; }
    void OpenFile(const QString& path) { FBrowser->OpenFile(path); }
    void OpenFiles(const QStringList& paths) { FBrowser->OpenFiles(paths); }
    bool FindOpenArchive(const QString& path, bool select) { return FBrowser->FindOpenArchive(path, select); }
    void CloseCurrentArchive() { FBrowser->CloseCurrentArchive(); }
    void CloseAllArchives() { FBrowser->CloseAllArchives(); }
    void SelectFolder(uint32_t offset, const QModelIndex& startNode) { FBrowser->SelectFolder(offset, startNode); }
    void DropFiles(const QStringList& paths) { FBrowser->DropFiles(paths); }
    void FillFileList(uint32_t folder) { FBrowser->FillFileList(folder); }
    void ActivateSelection() { FBrowser->ActivateSelection(); }
    void GoToParentFolder() { FBrowser->GoToParentFolder(); }
    void ColumnClick(int column) { FBrowser->ColumnClick(column); }
    void ViewEntry(uint32_t offset) { FBrowser->ViewEntry(offset); }
    void OpenContainingFolder() { FBrowser->OpenContainingFolder(); }

    // The parts.
    TFileListPane& List() const { return *FList; }
    TFindBar& Find() const { return *FFind; }
    TExtractCommand& Extraction() const { return *FExtract; }
    TDragOutControl& DragOut() const { return *FDragOut; }
    TOpenWithControl& OpenWith() const { return *FOpenWith; }
    TGameControl& Game() const { return *FGame; }
    TCompareControl& Comparison() const { return *FCompare; }

    // State, for the tests.
    TBrowseSession& Session() const override { return *FSession; }
    TVornFile* CurrentArchive() const { return FSession->Current(); }
    QModelIndex CurrentRootNode() const { return FBrowser->CurrentRootNode(); }
    uint32_t CurrentFolder() const { return FSession->CurrentFolder(); }
    const TOpenArchives& OpenArchives() const { return FSession->Archives(); }
    TFileListModel* FileModel() const { return FList->Model(); }
    QAbstractItemView* ListView() const { return FList->View(); }
    QList<int> SelectedRows() const { return FList->SelectedRows(); }
    bool ShowsResults() const;
    TFolderTreeModel* FolderModel() const { return FFolderModel; }
    QTreeView* FolderView() const { return trvFolders; }
    THistory* FileHistory() const { return FFileHistory; }
    TFolderOptions& FolderOptions() override { return FBrowser->FolderOptions(); }
    const QString& SettingsFileName() const { return FBrowser->SettingsFileName(); }
    const QString& TempFolder() const override { return FBrowser->TempFolder(); }
    QString PathLabel() const;
    QString StatusText() const;
    QMenu* PopupMenu() const { return mnuPopupMain; }
    QMenu* ReopenMenu() const { return FBrowser->ReopenMenu(); }
    TExtractProgressPanel* ExtractProgressPanel() const { return FProgressPanel; }
    // An extraction is under way: the window does not close.
    bool Extracting() const { return FSession->Extracting(); }
    void SetExtracting(bool extracting);

    // IExtractHost: what the extraction parts use of the window.
    TExtractSource ExtractSourceNow() const override;
    bool RowsSelected() const override;
    void SetRunState(TRunState state) override;
    void SetStatusText(const QString& text) override;
    void RestoreStatusText() override;
    void ShowExtractProgress(const QString& status, const TExtractProgress& progress, bool paintNow) override;
    TExtractProgressPanel& ProgressPanel() const override { return *FProgressPanel; }
    QWidget* HostWindow() override { return this; }

signals:
    // A run of the Extract command has ended, whatever way.
    void extractionFinished();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private slots:
    void UpdateActions();

private:
    void CreateLayout();
    void CreateParts();
    void ConnectParts();
    // The menus, the toolbar and the pop-up menus, filled from the commands' places.
    void PlaceCommands();

    // State: the archives, the current one, its listed folder, the sort
    // orders and the run under way; the window shows them.
    std::unique_ptr<TBrowseSession> FSession;
    THistory* FFileHistory = nullptr;

    // The parts, and the ones that own commands in the order they are enabled.
    TBrowser* FBrowser = nullptr;
    TFileListPane* FList = nullptr;
    std::unique_ptr<TFileListPorts> FListPorts;  // the list as browsing, Find and the dialogs see it
    TListCommands* FListCommands = nullptr;
    TFindBar* FFind = nullptr;
    TExtractCommand* FExtract = nullptr;
    TDragOutControl* FDragOut = nullptr;
    TOpenWithControl* FOpenWith = nullptr;
    TMountControl* FMount = nullptr;
    TDialogCommands* FDialogs = nullptr;
    TGameControl* FGame = nullptr;
    TCompareControl* FCompare = nullptr;
    std::vector<ICommandOwner*> FCommandOwners;

    // Widgets.
    TFolderTreeModel* FFolderModel = nullptr;
    TPathLabel* lblVornPath = nullptr;
    TFolderPane* pnlFolders = nullptr;
    QTreeView* trvFolders = nullptr;
    QSplitter* sptMain = nullptr;
    QWidget* pnlList = nullptr;
    QLabel* stbPanel = nullptr;
    TExtractProgressPanel* FProgressPanel = nullptr;
    QToolBar* tbrMain = nullptr;
    QAction* mniExit = nullptr;
    QAction* mniToolbar = nullptr;
    QMenu* mnuPopupMain = nullptr;
    QMenu* mnuPopupArchive = nullptr;
};
