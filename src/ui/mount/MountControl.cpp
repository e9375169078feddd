/*
 * Runs the window's "Open as Folder" command and its archive-closing hooks, handing all mounting
 * and unmounting to the owned TMountManager. The constructor clears stale mounts, then builds the
 * action and routes its trigger through Guarded. OpenAsFolder takes the current archive's file
 * name, or else the layered folder from the lookup, asks MountPointOf for a mount point and opens
 * that in the desktop's file manager. The three closing callbacks unmount one archive, one layered
 * folder or everything.
 */
#include "ui/mount/MountControl.h"

#include "app/mount/MountManager.h"
#include "app/mount/MountRules.h"
#include "app/settings/GenFunctions.h"
#include "archive/VornFile.h"
#include "ui/shared/ExtractHost.h"
#include "ui/shared/CommandGuard.h"
#include "ui/shared/ErrorBox.h"

#include <QAction>
#include <QDesktopServices>
#include <QUrl>

TMountControl::TMountControl(IExtractHost& host, std::unique_ptr<TMountManager> mounts, QObject* parent)
    : QObject(parent), FHost(host), FMounts(std::move(mounts)) {
    // Runs once, before this control has mounted anything, so only mounts left behind by earlier
    // runs can be cleaned.
    FMounts->CleanStale();
    actOpenAsFolder = MakeAction(this, "actOpenAsFolder", "Open as &Folder", {},
                                 "Show the active vorn as a read-only folder in the file manager");
    connect(actOpenAsFolder, &QAction::triggered, this, Guarded([this] { OpenAsFolder(); }));
}

TMountControl::~TMountControl() = default;

std::unique_ptr<TMountManager> TMountControl::DefaultMounts() {
    TMountManager::TConfig config;
    config.CliProgram = GetAppFolder() + QStringLiteral("pellory-cli");
    config.Root = DefaultMountRoot();
    return std::make_unique<TMountManager>(config);
}

QString TMountControl::MountPointOf(const QString& archivePath, QString* why) {
    try {
        // Only EMountError becomes an empty result with its text in `why`; any other exception
        // passes on to the caller.
        return FMounts->MountPointOf(archivePath);
    } catch (const EMountError& e) {
        if (why) *why = QString::fromStdString(e.what());
        return {};
    }
}

void TMountControl::OpenAsFolder() {
    const TVornFile* archive = FHost.Session().Current();
    const QString layered = FLayeredFolder ? FLayeredFolder() : QString();
    if (!archive && layered.isEmpty()) return;
    QString why;
    // When an archive is current, its file is mounted even if a layered folder is also available.
    const QString mountPoint = MountPointOf(archive ? QString::fromStdString(archive->FileName()) : layered, &why);
    if (mountPoint.isEmpty()) {
        ShowErrorBox(QStringLiteral("Can't open the archive as a folder: %1").arg(why));
        return;
    }
    // openUrl returns false when the desktop has no handler, and that case gets its own box.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(mountPoint)))
        ShowErrorBox(QStringLiteral("No file manager is set up to open %1").arg(mountPoint));
}

void TMountControl::ArchiveClosing(const TVornFile& vorn, const QString&) {
    FMounts->Unmount(QString::fromStdString(vorn.FileName()));
}

void TMountControl::LayeredClosing(const QString& folder) { FMounts->Unmount(folder); }

void TMountControl::AllArchivesClosing(const TOpenArchives&) { FMounts->UnmountAll(); }

std::vector<TPlacedCommand> TMountControl::Commands() const {
    // The same action sits in two places: third in the Actions menu and first in the archive
    // pop-up.
    return {{{TCommandMenu::Actions, 0, 3}, actOpenAsFolder}, {{TCommandMenu::ArchivePopup, 0, 0}, actOpenAsFolder}};
}

void TMountControl::UpdateCommands(const TCommandContext& context) {
    actOpenAsFolder->setEnabled(OpenAsFolderEnabled(context));
}
