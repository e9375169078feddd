// What Open With (ui/openwith) and the game room (ui/game) need of the
// Extract command (ui/extract): a run of the extraction engine into a folder
// of its own, watched to its end, or a run of the Extract command itself.
#pragma once

#include "app/browse/BrowseSession.h"
#include "app/extract/ExtractEngine.h"

#include <QString>

#include <functional>
#include <vector>

class QObject;

// A run's reports; they stop when the watch's context object goes.
struct TExtractWatch {
    QObject* Context = nullptr;
    std::function<void(const TExtractFailure& failure)> EntryFailed;
    // `ok` after a normal end or a cancel.
    std::function<void(bool ok)> Finished;
};

class IExtractRuns {
public:
    // Starts a run of `source` into `destination`, the window in `state`
    // until it ends, without remembering the folder for the Extract dialog.
    // False when no run may start.
    virtual bool StartExtractRun(const QString& destination, const ExtractOptions& options,
                                 const TExtractSource& source, TRunState state,
                                 const TExtractWatch& watch) = 0;
    // The same for plans `planner` makes on the run's worker, on archives
    // the window need not have open (a layered node's winning entries).
    virtual bool StartPlannedRun(std::function<std::vector<TPlannedArchive>()> planner, const QString& destination,
                                 const ExtractOptions& options, TRunState state, const TExtractWatch& watch) = 0;
    // A run of the Extract command on such plans (Extract on a layered
    // node): textures as the folder options say, the destination the next
    // suggestion when it ends well. False when no run may start.
    virtual bool StartPlannedExtract(std::function<std::vector<TPlannedArchive>()> planner,
                                     const QString& destination) = 0;

protected:
    ~IExtractRuns() = default;
};
