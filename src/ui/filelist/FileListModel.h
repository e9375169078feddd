// The file list: a table model over the rows of the listed directory, over
// Find's results, which add the column "Folder", or over a layered node's
// folder, which adds "Archive" and "Versions" and whose rows each read their
// own archive (the winner's); a layered row is built when first asked for. Column texts are made
// on request; the detail fields of a row are read from the archive the first
// time a detail column of that row is asked for. A result is held as its
// entry offset and folder: its row is built the first time it is asked for,
// so a million results take about 20 MB until their rows are shown.
#pragma once

#include "app/find/ArchiveSearch.h"
#include "app/find/ResultsSort.h"
#include "app/browse/FileRows.h"
#include "app/browse/SortFunctions.h"
#include "ui/shared/LayeredNodes.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QImage>

#include <array>
#include <deque>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class TVornFile;
class TThumbnailSource;
struct TThumbnailKey;

class TFileListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TFileListModel(QObject* parent = nullptr);

    // Shows `rows` of `vorn` (one reset of the model).
    void SetListing(const TVornFile* vorn, TRows rows);
    // Disposes the rows and shows none.
    void ClearListing();
    // Shows a layered node's folder (one reset of the model).
    void SetLayeredListing(std::shared_ptr<const ILayeredFolder> folder);
    // The layered folder shown; null for an archive's listing or results.
    const ILayeredFolder* Layered() const { return FLayered.get(); }
    // The shown layered folder (Find's results) has more rows now.
    void LayeredRowsAdded();
    // The archive a row's entry lies in.
    const TVornFile* ArchiveOfRow(int row) const;

    // Find: no rows yet, with the column "Folder"; batches are added as they
    // come. `types` gives the results' rows their type text and picture.
    void StartResults(const TVornFile* vorn, TFileTypeLookup types);
    void AppendResults(const TFindBatch& batch);
    bool ShowsResults() const { return FShowsResults; }
    // The folder a result lies in (results only).
    const TFoundFolder& FolderOf(int row) const { return FFoundFolders.at(FFound.at(FShown.at(row)).Folder); }
    // Orders the results by `column` (any column but the detail ones) on a
    // worker: the list keeps its order until resultsSorted(). A newer sort,
    // new results listing or ClearListing() drop the one under way; results
    // added meanwhile stay after the sorted ones.
    void SortResults(int column, bool descending);
    bool SortingResults() const;

    // The listed directory's rows (none while results or a layered folder are shown).
    const TRows& Rows() const { return FRows; }
    // A row of the listing or of the results, index fields read.
    const TVornChildItem& Row(int row) const;
    // Type-ahead over the rows shown: see FindRowByPrefix.
    int FindByPrefix(const QString& text, int start, bool wrap) const;
    const TVornFile* Archive() const { return FVorn; }

    // The Thumbnails style (null: off): each name's picture is a 96-pixel
    // cell holding the row's thumbnail once `thumbnails` has made it, and
    // the row's 32-pixel icon centred until then or for other rows.
    void SetThumbnails(TThumbnailSource* thumbnails);
    // Only rows `first` to `last` are on screen: cancels the others' jobs.
    void KeepThumbnailsFor(int first, int last);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // The results show the order of the last SortResults().
    void resultsSorted();

private:
    TVornChildItem& MutableRow(int row) const;
    const TVornChildItem& Completed(int row) const;
    void ForgetResults();
    void ForgetLayered();
    // Puts the first order.size() rows in that order (positions among those rows).
    void ApplyOrder(const std::vector<uint32_t>& order);
    QVariant Font(const TVornChildItem& row, int rowNumber, int column) const;
    QVariant Decoration(const TVornChildItem& row, int rowNumber) const;
    const QImage& IconCell(int iconIndex) const;
    // The icon cell with a mark of its own: a picture that cannot be shown.
    const QImage& UnshownCell(int iconIndex) const;
    void ThumbnailReady(const TThumbnailKey& key);
    void ForgetThumbnailRows();

    const TVornFile* FVorn = nullptr;
    mutable TRows FRows;  // the listing; detail fields are filled in on first request

    bool FShowsResults = false;
    TFileTypeLookup FTypes;
    // The results in arrival order. Deques: a growing million is never
    // moved as a whole, which would hold the window's thread while typing.
    std::deque<TFoundEntry> FFound;
    // The list's rows as places in FFound: a new order is swapped in whole.
    std::vector<uint32_t> FShown;
    std::vector<TFoundFolder> FFoundFolders;  // numbered as the search sent them
    // FFoundRows[i] holds FFound[i]'s row once it has been asked for.
    mutable std::deque<std::unique_ptr<TVornChildItem>> FFoundRows;
    std::shared_ptr<const ILayeredFolder> FLayered;
    // FLayeredRows[i] holds row i of the layered folder once it has been asked for.
    mutable std::vector<std::unique_ptr<TVornChildItem>> FLayeredRows;
    TResultsSort* FSort;
    TDateTimeFormat FDates;
    QFont FFixedFont;

    TThumbnailSource* FThumbnails = nullptr;
    // Rows waiting for their thumbnail, by archive and entry offset: the ones to repaint.
    mutable std::map<std::pair<const TVornFile*, uint32_t>, int> FAwaitingRows;
    mutable std::vector<QImage> FIconCells;     // by list picture, made when first shown
    mutable std::vector<QImage> FUnshownCells;  // the same with the mark
};

Qt::Alignment FileColumnAlignment(int column);

// The column Find's results add after the listing's columns.
constexpr int ColFolder = FileColumnCount;
// The columns a layered folder adds: the winner's archive and the count of versions.
constexpr int ColLayeredArchive = FileColumnCount;
constexpr int ColLayeredVersions = FileColumnCount + 1;
// Find's results on a layered node add the folder of each.
constexpr int ColLayeredFolder = FileColumnCount + 2;
// "\art\maps": the folder path as the path label writes it below the archive name.
QString FoundFolderText(const TFoundFolder& folder);
// True for the columns the results can be ordered by.
bool ResultsSortable(int column);
