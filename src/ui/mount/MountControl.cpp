#include "ui/mount/MountControl.h"

#include "app/mount/MountManager.h"
#include "app/settings/GenFunctions.h"
#include "archive/VornFile.h"
#include "ui/extract/ExtractHost.h"
#include "ui/main/ErrorBox.h"

#include <QDesktopServices>
#include <QUrl>

TMountControl::TMountControl(IExtractHost& host, std::unique_ptr<TMountManager> mounts, QObject* parent)
    : QObject(parent), FHost(host), FMounts(std::move(mounts)) {
    FMounts->CleanStale();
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
        return FMounts->MountPointOf(archivePath);
    } catch (const EMountError& e) {
        if (why) *why = QString::fromStdString(e.what());
        return {};
    }
}

void TMountControl::OpenAsFolder() {
    const TVornFile* archive = FHost.Session().Current();
    if (!archive) return;
    QString why;
    const QString mountPoint = MountPointOf(QString::fromStdString(archive->FileName()), &why);
    if (mountPoint.isEmpty()) {
        ShowErrorBox(QStringLiteral("Can't open the archive as a folder: %1").arg(why));
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(mountPoint)))
        ShowErrorBox(QStringLiteral("No file manager is set up to open %1").arg(mountPoint));
}

void TMountControl::ArchiveClosed(const QString& archivePath) { FMounts->Unmount(archivePath); }

void TMountControl::AllArchivesClosed() { FMounts->UnmountAll(); }
