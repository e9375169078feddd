// The window's use of mounts: "Open as Folder" shows the current archive,
// mounted, in the desktop's file manager, and drags copy from the same
// mount. Each archive is mounted when first needed; when it is closed or
// the window goes, the mount goes once nothing is copied from it any more.
// Mounts of ended runs are cleaned when the control is made. A layered node
// (a game folder) opens as the union mount of its archives.
#pragma once

#include "app/browse/BrowseSession.h"
#include "ui/shared/Commands.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class IExtractHost;
class TMountManager;

class TMountControl : public QObject, public ICommandOwner, public IArchiveObserver {
    Q_OBJECT
public:
    TMountControl(IExtractHost& host, std::unique_ptr<TMountManager> mounts, QObject* parent);
    ~TMountControl() override;

    // The manager of this user's runtime folder, mounting with the
    // pellory-cli beside this program.
    static std::unique_ptr<TMountManager> DefaultMounts();

    void OpenAsFolder();
    // The game folder of the current layered node; empty when none is current.
    void SetLayeredFolderLookup(std::function<QString()> lookup) { FLayeredFolder = std::move(lookup); }
    // A layered node's union mount goes once nothing is copied from it any more.
    void LayeredClosing(const QString& folder);
    // Where `archivePath` is mounted, mounting it now (the mount answers
    // within a moment); empty, with the reason in `why`, when it can't be.
    QString MountPointOf(const QString& archivePath, QString* why = nullptr);
    // An archive's mount goes once nothing is copied from it any more.
    void ArchiveClosing(const TVornFile& vorn, const QString& path) override;
    void AllArchivesClosing(const TOpenArchives& archives) override;

    // Open as Folder in the Actions menu and the archive node's pop-up.
    std::vector<TPlacedCommand> Commands() const override;
    void UpdateCommands(const TCommandContext& context) override;

private:
    IExtractHost& FHost;
    std::unique_ptr<TMountManager> FMounts;
    QAction* actOpenAsFolder;
    std::function<QString()> FLayeredFolder;
};
