// The file list as browsing, Find, the game room, the comparison and the
// one-row commands see it: the pane's side of the interfaces in ui/shared,
// for the window to hand out.
#pragma once

#include "ui/shared/BrowsedList.h"
#include "ui/shared/ListPlace.h"
#include "ui/shared/ResultsList.h"

class TFileListPane;

class TFileListPorts final : public IBrowsedList, public IResultsList, public ICompareListPlace {
public:
    explicit TFileListPorts(TFileListPane& pane) : FPane(pane) {}

    const TVornChildItem* SingleSelectedRow() const override;

    QWidget* ListWidget() const override;
    void SetListing(const TVornFile* vorn, TRows rows) override;
    void ClearListing() override;
    void SetLayeredListing(std::shared_ptr<const ILayeredFolder> folder) override;
    const ILayeredFolder* LayeredListing() const override;
    void LayeredRowsAdded() override;
    QList<int> SelectedRowNumbers() const override;
    int SelectedRowCountUpTo(int limit) const override;
    int SingleSelectedRowNumber() const override;
    bool ShowsResults() const override;
    std::optional<uint32_t> SelectedResultFolder() const override;
    bool ResultsSortable(int column) const override;
    void SortResults(int column, bool descending) override;
    void MarkFirstRow() override;
    bool SelectEntry(uint32_t entry) override;
    void FocusList() override;
    void ForgetArchive(const TVornFile* archive) override;

    void StartResults(const TVornFile* vorn, const TFileTypeLookup& types) override;
    void AppendResults(const TFindBatch& batch) override;
    int RowCount() const override;
    TListingMark MarkListing() const override;
    void RestoreListing(const TListingMark& mark) override;
    bool ListHasFocus() const override;
    void FocusFirstRow() override;
    bool ShowsFound() const override;

    // The list's place in its column (below Find's field).
    void ShowInsteadOfList(QWidget* differences) override;
    void ShowListAgain(QWidget* differences) override;

private:
    TFileListPane& FPane;
};
