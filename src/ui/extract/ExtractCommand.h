// The Extract command: the extract dialog, then one run of the extraction
// engine on a worker thread with the window answering its questions.
#pragma once

#include "app/browse/BrowseSession.h"
#include "app/extract/ExtractEngine.h"
#include "ui/shared/Commands.h"
#include "ui/shared/ExtractRuns.h"

#include <QObject>

#include <functional>

class IExtractHost;
class TExtractRun;
class TfrmExtractDialog;

// "Can't extract: " + the entry's path in the archive + CR LF + "Error: " +
// message: for runs into a folder of the program's own.
QString CantExtractEntryText(const TExtractFailure& failure);
// "PATH: kept as stored, not converted to PNG: message", a line of the
// run's final report.
QString NotConvertedText(const TExtractFailure& notice);

class TExtractCommand : public QObject, public ICommandOwner, public IExtractRuns {
    Q_OBJECT
public:
    TExtractCommand(IExtractHost& host, QObject* parent);
    // A run under way stops after its entry.
    ~TExtractCommand() override;

    // The dialog, then a run of what it asks for (tbnExtractClick); on a
    // layered node, the extraction the window lends for it.
    void actExtractExecute();
    // What Extract does while a layered node is current (the game room's
    // extraction of the winning entries).
    void SetLayeredExtraction(std::function<void()> extract) { FLayeredExtraction = std::move(extract); }
    // Starts a run on a worker thread with its own reader of the current
    // archive; the window answers its questions, shows its failures and
    // progress, and is in `state` until extractionFinished. `rememberFolder`:
    // the destination becomes the next run's suggestion when the run ends
    // well. `beforeStart` connects the caller's own handlers before the
    // worker starts, so that none of its signals can come before them.
    // Returns the run, or null when none may start.
    TExtractRun* StartExtraction(const QString& destination, const ExtractOptions& options,
                                 const TExtractSource& source, bool rememberFolder = true,
                                 TRunState state = TRunState::Extracting,
                                 const std::function<void(TExtractRun&)>& beforeStart = {});

    // The same for Open With: the watch is connected before the worker starts.
    bool StartExtractRun(const QString& destination, const ExtractOptions& options,
                         const TExtractSource& source, TRunState state, const TExtractWatch& watch) override;
    bool StartPlannedRun(std::function<std::vector<TPlannedArchive>()> planner, const QString& destination,
                         const ExtractOptions& options, TRunState state, const TExtractWatch& watch) override;

    // The same run on an archive the window need not have open (a game
    // folder's winning entry); null while another run is under way.
    TExtractRun* StartExtractionOf(const QString& archivePath, const QString& destination,
                                   const ExtractOptions& options, const TExtractSource& source);
    // A run of plans on several archives (a game folder's winning entries)
    // into `destination`, the plans made on the worker (TExtractRun).
    bool StartPlannedExtract(std::function<std::vector<TPlannedArchive>()> planner,
                             const QString& destination) override;

    // Extract in the Actions menu and on the toolbar, and in the list's pop-up.
    std::vector<TPlacedCommand> Commands() const override;
    void UpdateCommands(const TCommandContext& context) override;

signals:
    // A run has ended, whatever way.
    void extractionFinished();

private:
    // Connects the window to `run` and starts it.
    TExtractRun* Run(TExtractRun* run, const QString& destination, bool rememberFolder, TRunState state,
                     const std::function<void(TExtractRun&)>& beforeStart);

    IExtractHost& FHost;
    TfrmExtractDialog* FDialog;
    TExtractRun* FRun = nullptr;
    std::function<void()> FLayeredExtraction;
    QAction* actExtract;
    QAction* popmniExtract;
};
