/*
 * Opens the selected files with the desktop's default application. It copies them into a numbered
 * sub-folder of a TDragFolder under the host's temp folder, and when the run ends it makes each
 * copy read-only and passes it to FLauncher. Archive rows go through StartExtractRun and layered
 * selections through StartPlannedRun. Both paths share NewDestination, CopyOptions and
 * LaunchWatch, so they differ only in where the names and paths come from. FFolder and FRequests
 * persist across requests, and a launch that fails deletes its copy and shows a message.
 */
#include "ui/openwith/OpenWithControl.h"

#include "app/formats/FormatRegistry.h"
#include "app/openwith/DefaultApplication.h"
#include "app/openwith/OpenWithRules.h"
#include "ui/shared/CommandGuard.h"
#include "ui/shared/DragFolder.h"
#include "ui/shared/ExtractHost.h"
#include "ui/shared/LayeredSelection.h"
#include "ui/shared/ErrorBox.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QPointer>
#include <QUrl>

#include <algorithm>
#include <stdexcept>

TOpenWithControl::TOpenWithControl(IExtractHost& host, IExtractRuns& extraction, QObject* parent)
    : QObject(parent),
      FHost(host),
      FExtraction(extraction),
      FLauncher(std::make_unique<TDesktopLauncher>()) {
    actOpenWith = MakeAction(this, "actOpenWith", "Open &With Default Application", QKeySequence("Shift+Return"),
                             "Open the selected files with the desktop's application for their type");
    // setShortcuts replaces the single shortcut given to MakeAction, so both Return keys trigger
    // the action.
    actOpenWith->setShortcuts({QKeySequence("Shift+Return"), QKeySequence("Shift+Enter")});
    connect(actOpenWith, &QAction::triggered, this, Guarded([this] { OpenWithDefaultApplication(); }));
}

std::vector<TPlacedCommand> TOpenWithControl::Commands() const {
    return {{{TCommandMenu::Actions, 0, 2}, actOpenWith}, {{TCommandMenu::ListPopup, 0, 1}, actOpenWith}};
}

void TOpenWithControl::UpdateCommands(const TCommandContext& context) {
    actOpenWith->setEnabled(OpenWithEnabled(context));
}

void TOpenWithControl::SetLauncher(std::unique_ptr<IFileLauncher> launcher) {
    FLauncher = std::move(launcher);
}

void TOpenWithControl::Launch(const QString& path, const QString& archivePath) {
    const QString mimeType = OpenWithMimeType(path, QMimeDatabase());
    // The launcher may call back after this control is destroyed; the QPointer lets the callback
    // do nothing in that case.
    const QPointer<TOpenWithControl> control(this);
    FLauncher->Open(path, mimeType, [control, path, archivePath, mimeType](TLaunchResult result) {
        if (!control || result == TLaunchResult::Opened) return;
        // A copy nothing will open is of no use to anyone.
        QFile::remove(path);
        ShowMessageBox(CantOpenWithText(result, archivePath, mimeType));
    });
}

TOpenWithControl::~TOpenWithControl() = default;

QString TOpenWithControl::OpenWithFolder() const { return FFolder ? FFolder->Path() : QString(); }

void TOpenWithControl::OpenWithDefaultApplication() {
    const TBrowseStatus status = FHost.Session().Status();
    // A request is ignored while any run is in progress.
    if (status.Run != TRunState::Idle) return;
    // A layered node takes precedence over an archive when both flags are set.
    if (status.LayeredNode)
        OpenLayeredRows();
    else if (status.HaveArchive)
        OpenArchiveRows();
}

QString TOpenWithControl::NewDestination() {
    const QString& temp = FHost.TempFolder();
    // The folder is made on first use and made again if it has become invalid.
    if (!FFolder || !FFolder->IsValid()) FFolder = std::make_unique<TDragFolder>(temp);
    if (!FFolder->IsValid()) throw std::runtime_error("Can't create a folder in " + temp.toStdString());
    // With FRequests at 0, the first request extracts into "<folder>/1" and the next into
    // "<folder>/2", so a new copy never has to overwrite an earlier read-only one.
    const QString destination = FFolder->Path() + "/" + QString::number(++FRequests);
    QDir().mkpath(destination);
    return destination;
}

ExtractOptions TOpenWithControl::CopyOptions() {
    ExtractOptions options;
    options.Scope = esSelected;
    // No folder names are used, so each file lands directly at destination/name, which is the path
    // the Finished handler rebuilds.
    options.FolderNames = fnNone;
    options.Overwrite = opYesToAll;
    return options;
}

TExtractWatch TOpenWithControl::LaunchWatch(const QString& destination, const QStringList& names,
                                            const QStringList& paths) {
    // Shared by both callbacks, so failures recorded during the run are visible when it finishes.
    auto failed = std::make_shared<QStringList>();
    TExtractWatch watch;
    watch.Context = this;
    watch.EntryFailed = [failed](const TExtractFailure& failure) {
        *failed << QDir::cleanPath(failure.TargetPath);
    };
    watch.Finished = [this, destination, names, paths, failed](bool ok) {
        FHost.RestoreStatusText();  // the run's status text is gone; the list's comes back
        if (!ok) return;
        // names and paths are parallel lists: index i gives the copy's file name and the archive
        // path shown in its message.
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QString path = QDir::cleanPath(destination + "/" + names[i]);
            // Entries that failed or were never written are skipped rather than launched.
            if (failed->contains(path) || !QFileInfo::exists(path)) continue;
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadUser |
                                            QFileDevice::ReadGroup | QFileDevice::ReadOther);
            Launch(path, paths[i]);
        }
    };
    return watch;
}

void TOpenWithControl::OpenArchiveRows() {
    TExtractSource source = FHost.ExtractSourceNow();
    auto& rows = source.SelectedRows;
    // Folder rows have no application to open them.
    rows.erase(
        std::remove_if(rows.begin(), rows.end(),
                       [](const TExtractRow& row) { return RowKindOf(row.IconIndex) != TRowKind::File; }),
        rows.end());
    // If only folder rows were selected, nothing is left to open and no destination folder is
    // created.
    if (rows.empty()) return;
    const QString destination = NewDestination();
    // The copies lie in a folder of this run: boxes name them by their paths in the archive.
    QStringList names, paths;
    for (TExtractRow& row : rows) {
        row.FoundIn.reset();
        names << row.Name;
        // Collected before the run starts, while the current archive is still the one the rows
        // belong to.
        paths << ArchivePathOf(*FHost.Session().Current(), row.Offset);
    }
    FExtraction.StartExtractRun(destination, CopyOptions(), source, TRunState::OpeningWith,
                                LaunchWatch(destination, names, paths));
}

void TOpenWithControl::OpenLayeredRows() {
    if (!FLayered) return;
    const TLayeredSelection selection = FLayered->SelectedWinners(true);
    if (!selection.Plan) return;
    const QString destination = NewDestination();
    QStringList names, paths;
    for (const TLayeredPick& row : selection.Rows) {
        names << row.Name;
        paths << row.Path;
    }
    // The plan is only called with the destination when the run executes it, not here.
    auto planner = [plan = selection.Plan, destination] { return plan(destination); };
    FExtraction.StartPlannedRun(planner, destination, CopyOptions(), TRunState::OpeningWith,
                                LaunchWatch(destination, names, paths));
}
