// What Find (ui/find) needs of the file list (ui/filelist): showing the
// results as they come, and the folder listing noted before and put back
// after, with its selection, focus mark and scroll position.
#pragma once

#include <cstdint>
#include <vector>

class TVornFile;
struct TFileTypeLookup;
struct TFindBatch;

// The rows marked in a listing, by entry offset.
struct TListingMark {
    std::vector<uint32_t> Selected;  // ascending
    uint32_t Current = 0;
    bool HasCurrent = false;
    int Scroll = 0;
};

class IResultsList {
public:
    // No rows yet, with the column "Folder"; `types` names and pictures the rows.
    virtual void StartResults(const TVornFile* vorn, const TFileTypeLookup& types) = 0;
    virtual void AppendResults(const TFindBatch& batch) = 0;
    virtual void SortResults(int column, bool descending) = 0;
    virtual int RowCount() const = 0;
    virtual TListingMark MarkListing() const = 0;
    // Selects the marked rows of the listing shown now, at once.
    virtual void RestoreListing(const TListingMark& mark) = 0;
    virtual bool ListHasFocus() const = 0;
    virtual void FocusList() = 0;
    // The focus and the selection on the first row.
    virtual void FocusFirstRow() = 0;
    // Find's results are shown, of an archive or of a layered node.
    virtual bool ShowsFound() const = 0;

protected:
    ~IResultsList() = default;
};
