// TfrmMain, the main window: the folder tree of the open archives, the file
// list of the selected directory, menus, toolbar and status bar. The window
// assembles the parts; the logic of rows, sorting, settings and the
// browsing session (the archive set, current folder, sort order, busy flag
// and the open routine: TBrowseSession) lives in src/app. Its code is split
// by concern:
//   MainWindow.cpp         start-up, shutdown, layout toggles, About
//   MainWindowActions.cpp  menus, toolbar, pop-up menu, enabling rules
//   MainWindowLayout.cpp   the widgets of the window
//   MainWindowOpen.cpp     opening, the folder tree, closing, dropped files,
//                          recent files
//   MainWindowList.cpp     listing, activation, selection, view styles, sorting
//   MainWindowDialogs.cpp  archive info, properties, options, Save PLC
//   MainWindowExtract.cpp  the Extract command, the run and its questions
//   MainWindowDrag.cpp     dragging rows out to a file manager
//   MainWindowFind.cpp     Find: the search field and its results in the list
//   MainWindowOpenWith.cpp opening entries with the desktop's application
#pragma once

#include "app/browse/BrowseSession.h"
#include "app/browse/Collection.h"
#include "app/extract/ExtractClient.h"
#include "app/extract/ExtractEngine.h"
#include "app/browse/FileRows.h"
#include "app/settings/FolderOptions.h"
#include "app/browse/OpenArchives.h"
#include "app/browse/SortFunctions.h"
#include "ui/browse/PathLabel.h"

#include <QMainWindow>
#include <QPersistentModelIndex>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class QAbstractItemView;
class QActionGroup;
class QLabel;
class QLineEdit;
class QMenu;
class QSplitter;
class QStackedWidget;
class QToolBar;
class QToolButton;
class QTreeView;
class TFileDetailsView;
class TFileIconView;
class TFileListModel;
class TFolderTreeModel;
class THistory;
class TExtractProgressPanel;
class TExtractRun;
struct TFindBatch;
struct TFindSummary;
class TfrmExtractDialog;
class TfrmOptions;
class TfrmProperties;
class TfrmSavePLC;

class QFontMetrics;

// Pixel widths of the window's design grow with the desktop font: the factor
// of its average character width to the 5 pixels of the design font (1 to 2).
double DesignScale(const QFontMetrics& metrics);
int Scaled(int designPixels, double scale);

enum TViewStyle { vsBigIcons = 0, vsSmallIcons = 1, vsList = 2, vsDetails = 3 };

struct TMainWindowOptions {
    QString SettingsFileName;  // empty: the settings file's usual place
    QStringList Arguments;     // command-line paths
    QString PluginFolder;      // empty: "plugins/" beside the program
};

class TfrmMain : public QMainWindow, private IBrowseView {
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
    // Type texts and list pictures of the format registry, for listings and results.
    static const TFileTypeLookup& RegistryTypes();
    void ActivateSelection();
    void GoToParentFolder();
    void SelectAll();
    void InvertSelection();
    void ColumnClick(int column);
    void ViewEntry(uint32_t offset);
    void SetViewStyle(int style);
    void CycleViewStyle();
    int ViewStyle() const { return FViewStyle; }

    // Find (MainWindowFind.cpp). The field above the list; its text searches
    // every folder of the current archive and fills the list with results.
    void ShowFind();
    void SetFindText(const QString& text);
    // Back to the folder listing as it was before the search.
    void CloseFind();
    bool FindShown() const;
    bool ShowsResults() const;
    bool FindRunning() const;
    QLineEdit* FindField() const { return edtFind; }
    // Lists the folder of the selected result with the result selected.
    void OpenContainingFolder();

    // State, for the later commands and for tests.
    TBrowseSession& Session() const { return *FSession; }
    TVornFile* CurrentArchive() const { return FSession->Current(); }
    QModelIndex CurrentRootNode() const { return FCurrentRootNode; }
    uint32_t CurrentFolder() const { return FSession->CurrentFolder(); }
    const TOpenArchives& OpenArchives() const { return FSession->Archives(); }
    TFileListModel* FileModel() const { return FFileModel; }
    TFolderTreeModel* FolderModel() const { return FFolderModel; }
    QTreeView* FolderView() const { return trvFolders; }
    QAbstractItemView* ListView() const;
    THistory* FileHistory() const { return FFileHistory; }
    TFolderOptions& FolderOptions() { return FFolderOptions; }
    const QString& SettingsFileName() const { return FSettingsFileName; }
    const QString& TempFolder() const { return FTempFolder; }
    QString PathLabel() const;
    QList<int> SelectedRows() const;
    bool Extracting() const { return FSession->Busy(); }
    void SetExtracting(bool extracting);
    QMenu* PopupMenu() const { return mnuPopupMain; }
    TfrmExtractDialog* ExtractDialog() const { return FExtractDialog; }
    TExtractProgressPanel* ExtractProgressPanel() const { return FProgressPanel; }

    // Extraction (MainWindowExtract.cpp). The rows to extract, taken now.
    TExtractSource ExtractSourceNow() const;
    // Starts a run of the Extract command on a worker thread with its own
    // reader of the current archive; the window answers its questions,
    // shows its failures and progress, and is busy until extractionFinished.
    // `rememberFolder`: the destination becomes the next run's suggestion
    // when the run ends well. Returns the run, or null when none started.
    TExtractRun* StartExtraction(const QString& destination, const ExtractOptions& options,
                                 const TExtractSource& source, bool rememberFolder = true);

    // Open With (MainWindowOpenWith.cpp): the selected file rows are
    // extracted into a folder of this run, made read-only and opened with
    // the desktop's application for their type. The folder goes at exit.
    void OpenWithDefaultApplication();
    QString OpenWithFolder() const;
    // The progress panel and the status text, painted at once when
    // `paintNow` (inside a drag's data request no event loop paints).
    void ShowExtractProgress(const QString& status, const TExtractProgress& progress, bool paintNow);
    void SetStatusText(const QString& text);
    QString StatusText() const;

    // Dragging rows out (MainWindowDrag.cpp): the state of a drag of the
    // selected rows, and what happens when it ends. A dropped drag's folder
    // is removed `DragLeftoverDelayMs` later (targets move the items after
    // the drag has ended); a cancelled one's at once.
    std::shared_ptr<class TDragOutRun> NewDragOutRun();
    void FinishDragOut(const std::shared_ptr<class TDragOutRun>& run, bool dropped);
    int DragLeftoverDelayMs = 120000;
    // The drag's extraction into `folder`, inside a data request: runs to
    // its end without an event loop or a box; failures are gathered.
    bool dfsMainDrop(const TVornFile* archive, const QString& folder, const TExtractSource& source,
                     QStringList& failures);

    QMenu* ReopenMenu() const { return mniReopen; }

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
    void UpdatePopupActions();
    void mniViewClick();
    void mniAboutClick();
    void mnuViewStylePopup();
    void lsvMainContextPopup(const QPoint& position);
    // tbnExtractClick: the extract dialog, then a run (MainWindowExtract.cpp).
    void actExtractExecute();
    // Dialog commands (MainWindowDialogs.cpp).
    void actSavePLCExecute();
    void actVornInfoExecute();
    void popmniPropertiesClick();
    void mniPreferencesClick();

private:
    // Start-up and shutdown.
    void FormCreate(const TMainWindowOptions& options);
    void FormClose();
    // Building the window.
    void CreateLayout();
    void CreateFolderPane();
    void CreateFileViews();
    void CreateActions();
    void CreateMenus();
    void CreateToolbar();
    void CreatePopupMenu();
    // Opening.
    void AddArchiveNode();
    // IBrowseView: the session opened an archive, or was given one again.
    void ArchiveOpened(TVornFile& vorn) override;
    void ArchiveNamedAgain(TVornFile& vorn) override;
    void SetCurrentArchive(const QModelIndex& rootNode);
    void ShowNoArchive();
    void mniViewHideFolderViewClick(bool fromHeaderButton);
    // Find.
    void CreateFindBar();
    void FindBatchFound(const TFindBatch& batch);
    void FindFinished(const TFindSummary& summary);
    void ShowFindStatus();
    // The listing Find replaces: noted before the first search, put back after the last.
    void RememberListing();
    void PutListingBack();
    // Ends Find without restoring the listing (the caller lists a folder).
    void DropFind();
    // Lists `folder` of the current archive, selecting the row of `entry` when given.
    void ListFolderOf(uint32_t folder, uint32_t entry);
    bool eventFilter(QObject* watched, QEvent* event) override;
    int SelectedRowCountUpTo(int limit) const;
    bool SelectedFileRowExists() const;
    void lsvMainStartDrag();

    // State.
    // The archives, the current one, its listed folder, the sort order and
    // the busy flag; the window shows them.
    std::unique_ptr<TBrowseSession> FSession;
    QPersistentModelIndex FCurrentRootNode;
    bool FDraggingOut = false;
    TExtractRun* FExtractRun = nullptr;
    bool FTreeChangesIgnored = false;
    QString FTempFolder;
    QString FSettingsFileName;
    THistory* FFileHistory = nullptr;
    TFolderOptions FFolderOptions;
    // Dialogs created once at start-up (children of the window).
    TfrmOptions* FOptionsDialog = nullptr;
    TfrmExtractDialog* FExtractDialog = nullptr;
    TExtractProgressPanel* FProgressPanel = nullptr;
    TfrmSavePLC* FSavePLCDialog = nullptr;
    TfrmProperties* FPropertiesDialog = nullptr;
    int FViewStyle = vsDetails;
    QString FOpenFilter;
    // The listing Find replaced, put back when it closes.
    struct TListingMark {
        uint32_t Folder = 0;
        std::vector<uint32_t> Selected;
        uint32_t Current = 0;
        bool HasCurrent = false;
        int Scroll = 0;
    };
    std::optional<TListingMark> FListingBeforeFind;
    std::unique_ptr<class TDragFolder> FOpenWithFolder;  // made on first use
    int FOpenWithRuns = 0;
    bool FResultsDescending = false;
    int FResultsSortColumn = -1;

    // Models and widgets.
    TFolderTreeModel* FFolderModel = nullptr;
    TFileListModel* FFileModel = nullptr;
    QToolBar* tbrMain = nullptr;
    QWidget* pnlOutlookBarBg = nullptr;
    TPathLabel* lblVornPath = nullptr;
    QWidget* pnlFolders = nullptr;
    QToolButton* btnHideFilderView = nullptr;
    QTreeView* trvFolders = nullptr;
    QSplitter* sptMain = nullptr;
    QWidget* pnlList = nullptr;
    QWidget* pnlFind = nullptr;
    QLineEdit* edtFind = nullptr;
    QStackedWidget* lsvMain = nullptr;
    TFileDetailsView* lsvDetails = nullptr;
    TFileIconView* lsvIcons = nullptr;
    QLabel* stbPanel = nullptr;

    // Menus and actions.
    QAction* mniOpenVorn = nullptr;
    QMenu* mniReopen = nullptr;
    QAction* actSavePLC = nullptr;
    QAction* actClose = nullptr;
    QAction* actCloseAll = nullptr;
    QAction* mniExit = nullptr;
    QAction* actExtract = nullptr;
    QAction* actView = nullptr;
    QAction* actOpenWith = nullptr;
    QAction* mniVornInfo = nullptr;
    QAction* mniSelectAll = nullptr;
    QAction* mniInvertSelection = nullptr;
    QAction* actFind = nullptr;
    QAction* actCloseFind = nullptr;
    QMenu* mniView = nullptr;
    QAction* mniViewHideFolderView = nullptr;
    QAction* mniToolbar = nullptr;
    QAction* mniPreferences = nullptr;
    QAction* mniAbout = nullptr;
    QAction* tbnViewStyle = nullptr;
    QMenu* mnuViewStyle = nullptr;
    QActionGroup* FViewStyleGroup = nullptr;
    std::array<QAction*, 4> FViewStyleItems{};
    QMenu* mnuPopupMain = nullptr;
    QAction* popmniView = nullptr;
    QAction* popmniExtract = nullptr;
    QAction* popmniProperties = nullptr;
    QAction* popmniOpenContainingFolder = nullptr;
};
