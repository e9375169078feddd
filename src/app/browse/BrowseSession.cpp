/*
 * Carries out the session's open, select, close and list steps over the set of open archives,
 * keeping the current archive, its path and Find in step. A search is stopped when its archive
 * stops being current or is closed. Observers hear of each close before the archive leaves the set
 * and again after it.
 */
#include "app/browse/BrowseSession.h"

#include "app/browse/History.h"

void TBrowseSession::OpenFile(const QString& path, IBrowseView& view) {
    if (IsCollectionFile(path)) {
        // Each listed path goes back through OpenFile, so listed collections nest. The collection
        // enters the history only when Read returns true, which is false for one already being
        // read.
        if (FCollectionReader.Read(path, [&](const QString& listed) { OpenFile(listed, view); }))
            FHistory.Add(path);
        return;
    }
    if (const int index = FArchives.Find(path); index >= 0) {
        SetCurrent(&FArchives.At(index));
        view.ArchiveNamedAgain(FArchives.At(index));
        return;
    }
    // A raise here comes before Add, so a failed read leaves the archive set and the history
    // unchanged.
    std::unique_ptr<TVornFile> vorn = OpenVornFile(path);
    TVornFile& opened = FArchives.At(FArchives.Add(std::move(vorn), path));
    SetCurrent(&opened);
    try {
        view.ArchiveOpened(opened);
    } catch (...) {
        // If the view raises, the archive is closed again, with observers told, and the exception
        // passes on before the history is touched.
        Close(&opened);
        throw;
    }
    FHistory.Add(path);
}

void TBrowseSession::SetCurrent(const TVornFile* vorn) {
    const int index = FArchives.IndexOf(vorn);
    // The pointer is resolved through the set, so null or a pointer not in it makes no archive
    // current and gives an empty path.
    TVornFile* const current = index < 0 ? nullptr : &FArchives.At(index);
    // Only a search of another archive stops; re-selecting the searched archive keeps its search
    // running.
    if (FFind.Searched() && FFind.Searched() != current) FFind.Stop();
    FCurrent = current;
    FCurrentPath = index < 0 ? QString() : FArchives.PathAt(index);
}

void TBrowseSession::Close(const TVornFile* vorn) {
    const int index = FArchives.IndexOf(vorn);
    if (index < 0) return;
    if (vorn == FFind.Searched()) FFind.Stop();
    for (IArchiveObserver* observer : FObservers) observer->ArchiveClosing(*vorn, FArchives.PathAt(index));
    // Clearing the current archive before Remove keeps FCurrent and FCurrentPath from referring to
    // the removed entry.
    if (vorn == FCurrent) SetCurrent(nullptr);
    FArchives.Remove(index);
    for (IArchiveObserver* observer : FObservers) observer->ArchivesClosed();
}

void TBrowseSession::CloseAll() {
    // With no archives open this returns at once, and observers hear nothing.
    if (FArchives.Count() == 0) return;
    FFind.Stop();
    SetCurrent(nullptr);
    for (IArchiveObserver* observer : FObservers) observer->AllArchivesClosing(FArchives);
    FArchives.Clear();
    for (IArchiveObserver* observer : FObservers) observer->ArchivesClosed();
}

TRows TBrowseSession::ListFolder(uint32_t folder, const TFileTypeLookup& types) {
    TRows rows;
    if (!FCurrent) return rows;
    BuildRows(*FCurrent, folder, types, rows);
    // The first listing with no sort key falls back to Name, ascending.
    if (FSortOrder.Key == TSortKey::None) FSortOrder = TSortOrder{TSortKey::Name, false};
    SortRows(rows, FSortOrder);
    FCurrentFolder = folder;
    return rows;
}

void TBrowseSession::StartFind(const QString& pattern) {
    if (!FCurrent) return;
    FResultsOrder = TResultsOrder();
    FFind.Start(FCurrent, pattern);
}

void TBrowseSession::ResultsHeaderClicked(int column) {
    // The same column flips the direction; a new column starts ascending. Example: from -1, clicks
    // on 2, 2, 2, 3 give 2 ascending, 2 descending, 2 ascending, 3 ascending.
    FResultsOrder.Descending = column == FResultsOrder.Column && !FResultsOrder.Descending;
    FResultsOrder.Column = column;
}
