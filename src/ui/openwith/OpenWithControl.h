// Open With: the selected file rows are extracted into a folder of this run
// (a drag folder: locked while the program runs, removed at exit, and at the
// next start-up after a crash), each into a sub-folder of its own request so
// names never meet a read-only copy of an earlier one. The copies are made
// read-only (they are not the archive's data) and keep the stored time; each
// is opened through the desktop's handler for its type. An entry that fails
// to decode shows the "Can't extract: " box and is not opened; a copy that
// no application opens is removed, and a box names its type. Boxes name
// entries by their paths in the archive, never by the private copies'.
// On a layered node's folder the winning entries are opened, read from
// their archives as Extract on a layered node reads them.
#pragma once

#include "ui/shared/Commands.h"
#include "ui/shared/ExtractRuns.h"

#include "ui/openwith/OpenWithLauncher.h"

#include <QObject>

#include <memory>

class IExtractHost;
class ILayeredSelection;
class TDragFolder;

class TOpenWithControl : public QObject, public ICommandOwner {
    Q_OBJECT
public:
    TOpenWithControl(IExtractHost& host, IExtractRuns& extraction, QObject* parent);
    ~TOpenWithControl() override;

    void OpenWithDefaultApplication();
    // Replaces the desktop's launcher (tests).
    void SetLauncher(std::unique_ptr<IFileLauncher> launcher);
    // The rows of a listed layered folder (the game room's).
    void SetLayeredSelection(const ILayeredSelection& layered) { FLayered = &layered; }
    // The folder of this run's copies; empty until the first use.
    QString OpenWithFolder() const;

    // In the Actions menu and the list's pop-up.
    std::vector<TPlacedCommand> Commands() const override;
    void UpdateCommands(const TCommandContext& context) override;

private:
    // A new sub-folder of this run's folder for one request.
    QString NewDestination();
    // Each entry straight into the request's folder.
    static ExtractOptions CopyOptions();
    // Once the run into `destination` ends well, opens the copy of each of
    // `names` (by its path in the archive `paths`) that it wrote.
    TExtractWatch LaunchWatch(const QString& destination, const QStringList& names, const QStringList& paths);
    void OpenArchiveRows();
    void OpenLayeredRows();
    // Opens the copy at `path` of the entry at `archivePath`.
    void Launch(const QString& path, const QString& archivePath);

    IExtractHost& FHost;
    IExtractRuns& FExtraction;
    const ILayeredSelection* FLayered = nullptr;
    std::unique_ptr<TDragFolder> FFolder;  // made on first use
    int FRequests = 0;                     // numbers each request's sub-folder
    std::unique_ptr<IFileLauncher> FLauncher;
    QAction* actOpenWith;
};
