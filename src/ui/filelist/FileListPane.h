// The file list of the main window: one model shown by two views in a stack
// (Details, and the icon view for the other three styles) sharing one
// selection. It owns the view style, reads the selection for the commands
// and lays out the columns of the listing and of Find's results.
#pragma once

#include "app/browse/CommandContext.h"
#include "app/extract/ExtractEngine.h"

#include <QList>
#include <QStackedWidget>

#include <array>
#include <cstdint>

class QAbstractItemView;
class TFileDetailsView;
class TFileIconView;
class TFileListModel;
class TThumbnailSource;
class TVornFile;

enum TViewStyle { vsBigIcons = 0, vsSmallIcons = 1, vsList = 2, vsDetails = 3, vsThumbnails = 4 };

class TFileListPane : public QStackedWidget {
    Q_OBJECT
public:
    // `scale`: the design widths' factor for the desktop font (DesignScale).
    // `thumbnails` makes the Thumbnails style's pictures; the pane owns it.
    TFileListPane(double scale, TThumbnailSource* thumbnails, QWidget* parent);

    TFileListModel* Model() const { return FModel; }
    // The view of the current style.
    QAbstractItemView* View() const;
    std::array<QAbstractItemView*, 2> Views() const;
    int ViewStyle() const { return FViewStyle; }
    void SetViewStyle(int style);
    // The toolbar button: the first four styles in turn; Thumbnails goes
    // back to Big Icons.
    void CycleViewStyle() { SetViewStyle(FViewStyle >= vsDetails ? vsBigIcons : FViewStyle + 1); }
    // Makes the Thumbnails style's pictures.
    TThumbnailSource& Thumbnails() const { return *FThumbnails; }
    // No thumbnail worker reads `archive` once this returns.
    void ForgetArchive(const TVornFile* archive);

    // The selected rows, in ascending order.
    QList<int> SelectedRows() const;
    // Counts selected rows up to `limit`, without listing a large selection.
    int SelectedRowCountUpTo(int limit) const;
    bool SelectedFileRowExists() const;
    TSelectionSummary Summary(bool findShown) const;
    // The selected rows of the list and the folder it shows, for extraction.
    TExtractSource ExtractSource(uint32_t currentFolder) const;

    // Selection commands; they act only while the list has the focus.
    void SelectAll();
    void InvertSelection();
    // The focus mark on the first row, nothing selected.
    void MarkFirstRow();
    // Selects the row of `entry` and scrolls to it; false when not listed.
    bool SelectEntry(uint32_t entry);
    // Find's results: the column "Folder" right after the name, twice its width.
    void ShowFolderColumn();
    // A layered folder: its columns "Archive" and "Versions" right after the name.
    void ShowLayeredColumns();

signals:
    void activateRequested();
    void parentRequested();
    void dragOutRequested();
    void contextMenuRequested(const QPoint& globalPosition);
    void columnClicked(int column);
    // The selection or the rows changed: the commands' states may change.
    void selectionChanged();

private:
    double FScale;
    int FViewStyle = vsDetails;
    TFileListModel* FModel;
    TFileDetailsView* lsvDetails;
    TFileIconView* lsvIcons;
    TThumbnailSource* FThumbnails;

    void KeepVisibleThumbnails();
};
