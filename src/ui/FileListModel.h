// The file list: a table model over the rows of the listed directory, or
// over Find's results, which add the column "Folder". Column texts are made
// on request; the detail fields of a row are read from the archive the first
// time a detail column of that row is asked for.
#pragma once

#include "app/ArchiveSearch.h"
#include "app/FileRows.h"
#include "app/SortFunctions.h"

#include <QAbstractTableModel>
#include <QFont>

class TVornFile;

class TFileListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TFileListModel(QObject* parent = nullptr);

    // Shows `rows` of `vorn` (one reset of the model).
    void SetListing(const TVornFile* vorn, TRows rows);
    // Disposes the rows and shows none.
    void ClearListing();

    // Find: no rows yet, with the column "Folder"; batches are added as they come.
    void StartResults(const TVornFile* vorn);
    void AppendResults(const TFindBatch& batch);
    bool ShowsResults() const { return FShowsResults; }
    // The folder a result lies in (results only).
    const TFoundFolder& FolderOf(int row) const { return FFolders.at(row); }
    // Orders the results by `column` (any column but the detail ones).
    void SortResults(int column, bool descending);

    const TRows& Rows() const { return FRows; }
    const TVornChildItem& Row(int row) const { return FRows.at(row); }
    const TVornFile* Archive() const { return FVorn; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    const TVornChildItem& Completed(int row) const;
    QVariant Font(const TVornChildItem& row, int column) const;

    const TVornFile* FVorn = nullptr;
    bool FShowsResults = false;
    std::vector<TFoundFolder> FFolders;  // results: FFolders[i] holds FRows[i]
    mutable TRows FRows;  // detail fields are filled in on first request
    TDateTimeFormat FDates;
    QFont FFixedFont;
};

Qt::Alignment FileColumnAlignment(int column);

// The column Find's results add after the listing's columns.
constexpr int ColFolder = FileColumnCount;
// "\art\maps": the folder path as the path label writes it below the archive name.
QString FoundFolderText(const TFoundFolder& folder);
// True for the columns the results can be ordered by.
bool ResultsSortable(int column);
