// TfrmMain, the main window: the folder tree of the open archives, the file
// list of the selected directory, menus, toolbar and status bar. The window
// assembles the parts and wires their signals; the browsing session (the
// archive set, current folder, sort orders, run state and the open routine:
// TBrowseSession) and the enabling rules (ComputeActions) live in src/app.
// The parts:
//   TMainActions      actions, menus, toolbar, pop-up menu (ui/main)
//   TFileListPane     the two list views, view style, selection (ui/filelist)
//   TFindBar          Find's field and the listing it replaces (ui/find)
//   TExtractCommand   the Extract command and its runs (ui/extract)
//   TDragOutControl   dragging rows out (ui/extract)
//   TOpenWithControl  Open With (ui/extract)
//   TMountControl     Open as Folder and the archives' mounts (ui/mount)
// The window's own code:
//   MainWindow.cpp         start-up, shutdown, wiring, enabling, status bar
//   MainWindowLayout.cpp   the widgets of the window
//   MainWindowOpen.cpp     opening, the folder tree, closing, dropped files
//   MainWindowList.cpp     listing, activation, sorting, dialog commands
#pragma once

#include "app/browse/BrowseSession.h"
#include "app/settings/FolderOptions.h"
#include "ui/extract/ExtractHost.h"
#include "ui/filelist/FileListPane.h"

#include <QMainWindow>
#include <QPersistentModelIndex>
#include <QStringList>

#include <memory>

class QAbstractItemView;
class QLabel;
class QLineEdit;
class QMenu;
class QSplitter;
class QToolButton;
class QTreeView;
class TDragOutControl;
class TExtractCommand;
class TExtractProgressPanel;
class TFileListModel;
class TFindBar;
class TFolderPane;
class TFolderTreeModel;
class THistory;
class TMainActions;
class TOpenWithControl;
class TMountControl;
class TPathLabel;
class TfrmExtractDialog;
class TfrmOptions;
class TfrmProperties;
class TfrmSavePLC;
class QFontMetrics;

// Pixel widths of the window's design grow with the desktop font: the factor
// of its average character width to the 5 pixels of the design font (1 to 2).
double DesignScale(const QFontMetrics& metrics);
int Scaled(int designPixels, double scale);

struct TMainWindowOptions {
    QString SettingsFileName;  // empty: the settings file's usual place
    QStringList Arguments;     // command-line paths
    QString PluginFolder;      // empty: "plugins/" beside the program
};

class TfrmMain : public QMainWindow, private IBrowseView, public IExtractHost {
    Q_OBJECT
public:
    explicit TfrmMain(const TMainWindowOptions& options = {}, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // Opening and closing archives.
    void OpenFile(const QString& path);
    void OpenFiles(const QStringList& paths);
    bool FindOpenArchive(const QString& path, bool select);
    void CloseCurrentArchive();
    void CloseAllArchives();
    void SelectFolder(uint32_t offset, const QModelIndex& startNode);
    void DropFiles(const QStringList& paths);

    // The file list.
    void FillFileList(uint32_t folder);
    void ActivateSelection();
    void GoToParentFolder();
    void ColumnClick(int column);
    void ViewEntry(uint32_t offset);
    // Lists the folder of the selected result with the result selected.
    void OpenContainingFolder();

    // The parts.
    TFileListPane& List() const { return *FList; }
    TFindBar& Find() const { return *FFind; }
    TMainActions& Actions() const { return *FActions; }
    TExtractCommand& Extraction() const { return *FExtract; }
    TDragOutControl& DragOut() const { return *FDragOut; }
    TOpenWithControl& OpenWith() const { return *FOpenWith; }

    // State, for the later commands and for tests.
    TBrowseSession& Session() const override { return *FSession; }
    TVornFile* CurrentArchive() const { return FSession->Current(); }
    QModelIndex CurrentRootNode() const { return FCurrentRootNode; }
    uint32_t CurrentFolder() const { return FSession->CurrentFolder(); }
    const TOpenArchives& OpenArchives() const { return FSession->Archives(); }
    TFileListModel* FileModel() const { return FList->Model(); }
    QAbstractItemView* ListView() const { return FList->View(); }
    QList<int> SelectedRows() const { return FList->SelectedRows(); }
    bool ShowsResults() const;
    TFolderTreeModel* FolderModel() const { return FFolderModel; }
    QTreeView* FolderView() const { return trvFolders; }
    THistory* FileHistory() const { return FFileHistory; }
    TFolderOptions& FolderOptions() override { return FFolderOptions; }
    const QString& SettingsFileName() const { return FSettingsFileName; }
    const QString& TempFolder() const override { return FTempFolder; }
    QString PathLabel() const;
    QString StatusText() const;
    QMenu* PopupMenu() const;
    QMenu* ReopenMenu() const;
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
    void mniOpenVornClick();
    void trvFoldersChange();
    void FileHistoryChange();
    void UpdateActions();
    void mniAboutClick();
    void actSavePLCExecute();
    void actVornInfoExecute();
    void popmniPropertiesClick();
    void mniPreferencesClick();

private:
    // Start-up and shutdown.
    void FormCreate(const TMainWindowOptions& options);
    void FormClose();
    // Building the window and wiring its parts.
    void CreateLayout();
    void CreateParts();
    void WireActions();
    // IBrowseView: the session opened an archive, or was given one again.
    void ArchiveOpened(TVornFile& vorn) override;
    void ArchiveNamedAgain(TVornFile& vorn) override;
    void AddArchiveNode();
    void SetCurrentArchive(const QModelIndex& rootNode);
    void ShowNoArchive();
    void mniViewHideFolderViewClick(bool fromHeaderButton);
    // Lists `folder` of the current archive, selecting the row of `entry` when given.
    void ListFolderOf(uint32_t folder, uint32_t entry);

    // State: the archives, the current one, its listed folder, the sort
    // orders and the run under way; the window shows them.
    std::unique_ptr<TBrowseSession> FSession;
    QPersistentModelIndex FCurrentRootNode;
    bool FTreeChangesIgnored = false;
    QString FTempFolder;
    QString FSettingsFileName;
    QString FOpenFilter;
    THistory* FFileHistory = nullptr;
    TFolderOptions FFolderOptions;
    // Dialogs created once at start-up (children of the window).
    TfrmOptions* FOptionsDialog = nullptr;
    TfrmSavePLC* FSavePLCDialog = nullptr;
    TfrmProperties* FPropertiesDialog = nullptr;

    // The parts.
    TMainActions* FActions = nullptr;
    TFileListPane* FList = nullptr;
    TFindBar* FFind = nullptr;
    TExtractCommand* FExtract = nullptr;
    TDragOutControl* FDragOut = nullptr;
    TOpenWithControl* FOpenWith = nullptr;
    TMountControl* FMount = nullptr;

    // Widgets.
    TFolderTreeModel* FFolderModel = nullptr;
    TPathLabel* lblVornPath = nullptr;
    TFolderPane* pnlFolders = nullptr;
    QTreeView* trvFolders = nullptr;
    QSplitter* sptMain = nullptr;
    QWidget* pnlList = nullptr;
    QLabel* stbPanel = nullptr;
    TExtractProgressPanel* FProgressPanel = nullptr;
};
