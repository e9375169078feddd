// Find: the search field above the file list. Each change of its text starts
// a search of every folder of the current archive on a worker thread (the
// one under way is cancelled); its rows fill the list as they come, with the
// column "Folder". Escape or an empty field puts the folder listing back as
// it was: folder, selection, focus mark and scroll position. On a layered
// node the game room searches its merged tree (ILayeredFind).
#pragma once

#include "app/browse/BrowseSession.h"
#include "ui/shared/Commands.h"
#include "ui/shared/FindDrop.h"
#include "ui/shared/ResultsList.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class ILayeredFind;
class QLineEdit;
class TBrowseSession;
struct TFileTypeLookup;
struct TFindBatch;
struct TFindSummary;

class TFindBar : public QWidget, public ICommandOwner, public IArchiveObserver, public IFindDrop {
    Q_OBJECT
public:
    // `types` names and pictures the results' rows; `listFolder` lists a
    // folder of the current archive in the pane.
    TFindBar(TBrowseSession& session, IResultsList& list, const TFileTypeLookup& types,
             std::function<void(uint32_t)> listFolder, QWidget* parent);

    QLineEdit* Field() const { return edtFind; }
    // The search of a layered node (the game room's).
    void SetLayeredFind(ILayeredFind& layered) { FLayered = &layered; }
    bool Shown() const { return !isHidden(); }
    bool Running() const;
    // Opens the field with its text selected (needs a current archive).
    void ShowFind();
    // Searches for `text`; empty: the listing comes back.
    void SetFindText(const QString& text);
    // Back to the folder listing as it was before the search.
    void CloseFind();
    // Ends Find without restoring the listing (the caller lists a folder).
    void DropFind() override;
    // "n entries matched", with " so far..." while the search runs.
    void ShowFindStatus();
    // The same when Find's results are shown (after a run's status went).
    void RestoreFindStatus();

    // Find in the Actions menu; Close Find (Escape) from the field and the
    // results, which are in the field's parent.
    std::vector<TPlacedCommand> Commands() const override;
    void UpdateCommands(const TCommandContext& context) override;
    // No search may read an archive being closed.
    void ArchiveClosing(const TVornFile&, const QString&) override { DropFind(); }
    void AllArchivesClosing(const TOpenArchives&) override { DropFind(); }

signals:
    void statusChanged(const QString& text);
    // The field was opened or closed.
    void shownChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FindBatchFound(const TFindBatch& batch);
    void FindFinished(const TFindSummary& summary);
    // The listing Find replaces: noted before the first search, put back after the last.
    void RememberListing();
    void PutListingBack();
    // The layered node's search when one is current, else null.
    ILayeredFind* LayeredSearch() const;

    struct TListingBefore {
        uint32_t Folder = 0;
        TListingMark Rows;
    };
    TBrowseSession& FSession;
    IResultsList& FList;
    const TFileTypeLookup& FTypes;
    std::function<void(uint32_t)> FListFolder;
    ILayeredFind* FLayered = nullptr;
    QLineEdit* edtFind;
    std::optional<TListingBefore> FListingBeforeFind;
    QAction* actFind;
    QAction* actCloseFind;
};
