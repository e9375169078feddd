#include "ui/openwith/OpenWithControl.h"

#include "app/formats/FormatRegistry.h"
#include "app/openwith/DefaultApplication.h"
#include "app/openwith/OpenWithRules.h"
#include "ui/shared/CommandGuard.h"
#include "ui/shared/DragFolder.h"
#include "ui/shared/ExtractHost.h"
#include "ui/shared/ErrorBox.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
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
    if (!FHost.Session().CanStartRun()) return;
    TExtractSource source = FHost.ExtractSourceNow();
    auto& rows = source.SelectedRows;
    // Folder rows have no application to open them.
    rows.erase(
        std::remove_if(rows.begin(), rows.end(),
                       [](const TExtractRow& row) { return RowKindOf(row.IconIndex) != TRowKind::File; }),
        rows.end());
    if (rows.empty()) return;
    const QString& temp = FHost.TempFolder();
    if (!FFolder || !FFolder->IsValid()) FFolder = std::make_unique<TDragFolder>(temp);
    if (!FFolder->IsValid()) throw std::runtime_error("Can't create a folder in " + temp.toStdString());
    const QString destination = FFolder->Path() + "/" + QString::number(++FRequests);
    QDir().mkpath(destination);

    ExtractOptions options;
    options.Scope = esSelected;
    options.FolderNames = fnNone;
    options.Overwrite = opYesToAll;
    // The copies lie in a folder of this run: boxes name them by their paths in the archive.
    auto archivePaths = std::make_shared<QMap<QString, QString>>();
    for (TExtractRow& row : rows) {
        row.FoundIn.reset();
        archivePaths->insert(row.Name, ArchivePathOf(*FHost.Session().Current(), row.Offset));
    }
    auto failed = std::make_shared<QStringList>();
    TExtractWatch watch;
    watch.Context = this;
    watch.EntryFailed = [failed](const TExtractFailure& failure) {
        *failed << QDir::cleanPath(failure.TargetPath);
    };
    watch.Finished = [this, destination, rows, failed, archivePaths](bool ok) {
        FHost.RestoreStatusText();  // the run's status text is gone; the list's comes back
        if (!ok) return;
        for (const TExtractRow& row : rows) {
            const QString path = QDir::cleanPath(destination + "/" + row.Name);
            if (failed->contains(path) || !QFileInfo::exists(path)) continue;
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadUser |
                                            QFileDevice::ReadGroup | QFileDevice::ReadOther);
            Launch(path, archivePaths->value(row.Name, row.Name));
        }
    };
    FExtraction.StartExtractRun(destination, options, source, TRunState::OpeningWith, watch);
}
