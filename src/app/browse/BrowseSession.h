// The browsing state of the main window without the window: the open
// archives, the current one and its listed folder, the sort order of the
// list and of Find's results, the run under way, the open routine (collections, archives
// already open, the recent-files history) and Find over the current archive.
// The window binds its tree and list to it through IBrowseView and to Find's
// signals; tests drive it without a window.
#pragma once

#include "app/browse/Collection.h"
#include "app/browse/CommandContext.h"
#include "app/browse/FileRows.h"
#include "app/find/FindRun.h"
#include "app/browse/OpenArchives.h"
#include "app/browse/SortFunctions.h"

#include <QString>

#include <cstdint>
#include <vector>

class THistory;

// The order of Find's results: a list column, or none (-1) while they come
// in the order found.
struct TResultsOrder {
    int Column = -1;
    bool Descending = false;
};

// What a window does when the session opens or re-selects an archive.
class IBrowseView {
public:
    virtual ~IBrowseView() = default;
    // A new archive, already current: show it. Raising undoes the opening:
    // the session closes the archive, telling its observers.
    virtual void ArchiveOpened(TVornFile& vorn) = 0;
    // An archive that was open already was named again: make it current.
    virtual void ArchiveNamedAgain(TVornFile& vorn) = 0;
};

// The parts that hold something of an archive (a search, rows, a tree
// node, thumbnails, a mount) and let go of it when it closes. The session
// tells them in the order they were added, before the archive goes.
class IArchiveObserver {
public:
    virtual ~IArchiveObserver() = default;
    virtual void ArchiveClosing(const TVornFile& vorn, const QString& path) = 0;
    virtual void AllArchivesClosing(const TOpenArchives& archives) = 0;
    // The close is complete: show what is left (the current archive is none).
    virtual void ArchivesClosed() {}
};

class TBrowseSession {
public:
    explicit TBrowseSession(THistory& history) : FHistory(history) {}

    // Opens `path`: a collection opens what it lists (one being read is
    // skipped) and then tops the history; an archive open already is only
    // selected; anything else is read, shown and put into the history.
    // The first failure raises and ends the routine.
    void OpenFile(const QString& path, IBrowseView& view);

    const TOpenArchives& Archives() const { return FArchives; }
    TVornFile* Current() const { return FCurrent; }
    const QString& CurrentPath() const { return FCurrentPath; }
    // Makes an open archive current (null: none). A search of the archive
    // that was current is stopped.
    void SetCurrent(const TVornFile* vorn);
    // Closes an open archive, stopping a search of it first and telling the
    // observers; the current one becomes none when it goes.
    void Close(const TVornFile* vorn);
    void CloseAll();
    // Told of every close, in the order added; not owned.
    void AddObserver(IArchiveObserver& observer) { FObservers.push_back(&observer); }

    // The listed folder of the current archive.
    uint32_t CurrentFolder() const { return FCurrentFolder; }
    // The rows of `folder` in the list's order; `folder` becomes the listed one.
    TRows ListFolder(uint32_t folder, const TFileTypeLookup& types);
    const TSortOrder& SortOrder() const { return FSortOrder; }
    // A header click: false (nothing changes) for a header that does not sort.
    bool HeaderClicked(int column) { return ApplyHeaderClick(FSortOrder, column); }
    // Find's results: a click on a sortable column orders by it, a second
    // click on the same column turns the order round. A new search forgets it.
    const TResultsOrder& ResultsOrder() const { return FResultsOrder; }
    void ResultsHeaderClicked(int column);

    // Find: searches every folder of the current archive on a worker thread,
    // cancelling the search under way (nothing happens without a current
    // archive), its results unordered. Results arrive through Find()'s signals.
    void StartFind(const QString& pattern);
    void StopFind() { FFind.Stop(); }
    TFindRun& Find() { return FFind; }
    const TFindRun& Find() const { return FFind; }

    TRunState RunState() const { return FRunState; }
    void SetRunState(TRunState state) { FRunState = state; }
    TBrowseStatus Status() const { return {FCurrent != nullptr, FRunState, FLayeredCurrent}; }
    // A layered node is current (no archive is then).
    void SetLayeredCurrent(bool layered) { FLayeredCurrent = layered; }
    bool LayeredCurrent() const { return FLayeredCurrent; }
    bool CanStartRun() const { return ::CanStartRun(Status()); }
    // An extraction is under way (the window does not close meanwhile).
    bool Extracting() const {
        return FRunState == TRunState::Extracting || FRunState == TRunState::OpeningWith;
    }

private:
    THistory& FHistory;
    std::vector<IArchiveObserver*> FObservers;
    TCollectionReader FCollectionReader;
    TOpenArchives FArchives;
    TVornFile* FCurrent = nullptr;
    QString FCurrentPath;
    uint32_t FCurrentFolder = 0;
    TSortOrder FSortOrder;
    TResultsOrder FResultsOrder;
    TRunState FRunState = TRunState::Idle;
    bool FLayeredCurrent = false;
    // After the archives: it goes first, so no search outlives its reader.
    TFindRun FFind;
};
