// What browsing (ui/browse) needs of the file list (ui/filelist): listing a
// folder's rows (an archive's or a layered node's), the results' order and folders, the selection and focus.
#pragma once

#include "app/browse/FileRows.h"
#include "ui/shared/LayeredNodes.h"
#include "ui/shared/ListSelection.h"

#include <QList>

#include <cstdint>
#include <memory>
#include <optional>

class QWidget;
class TVornFile;

class IBrowsedList : public IListSelection {
public:
    // The list's widget (its updates are held while a folder is listed).
    virtual QWidget* ListWidget() const = 0;
    // Shows `rows` of `vorn`, or none.
    virtual void SetListing(const TVornFile* vorn, TRows rows) = 0;
    virtual void ClearListing() = 0;
    // Shows a layered folder's rows, with the columns "Archive" and "Versions".
    virtual void SetLayeredListing(std::shared_ptr<const ILayeredFolder> folder) = 0;
    // The layered folder shown; null when the list shows something else.
    virtual const ILayeredFolder* LayeredListing() const = 0;
    // The shown layered folder has more rows (Find's results as they come).
    virtual void LayeredRowsAdded() = 0;
    // The numbers of the selected rows, in display order.
    virtual QList<int> SelectedRowNumbers() const = 0;
    // How many rows are selected, counted up to `limit` (cheap however many are).
    virtual int SelectedRowCountUpTo(int limit) const = 0;
    // The number of the one selected row; -1 unless exactly one is selected.
    virtual int SingleSelectedRowNumber() const = 0;
    // Find's results are shown instead of a folder.
    virtual bool ShowsResults() const = 0;
    // The folder of the one selected result; none when not exactly one
    // result is selected.
    virtual std::optional<uint32_t> SelectedResultFolder() const = 0;
    // True for the columns the results can be ordered by.
    virtual bool ResultsSortable(int column) const = 0;
    virtual void SortResults(int column, bool descending) = 0;
    // The focus mark on the first row, nothing selected.
    virtual void MarkFirstRow() = 0;
    // Selects the row of `entry` and scrolls to it; false when not listed.
    virtual bool SelectEntry(uint32_t entry) = 0;
    virtual void FocusList() = 0;
    // No thumbnail worker reads `archive` once this returns.
    virtual void ForgetArchive(const TVornFile* archive) = 0;

protected:
    ~IBrowsedList() = default;
};
