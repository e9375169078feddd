// Open With: the selected file rows are extracted into a folder of this run
// (a drag folder: locked while the program runs, removed at exit, and at the
// next start-up after a crash), each into a sub-folder of its own request so
// names never meet a read-only copy of an earlier one. The copies are made
// read-only (they are not the archive's data) and keep the stored time; each
// is opened through the desktop's handler for its type. An entry that fails
// to decode shows the "Can't extract: " box and is not opened.
#include "ui/main/MainWindow.h"

#include "app/formats/FormatRegistry.h"
#include "app/formats/NameDecoding.h"
#include "ui/extract/DragOut.h"
#include "ui/extract/ExtractRun.h"
#include "ui/filelist/FileListModel.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <stdexcept>

QString TfrmMain::OpenWithFolder() const { return FOpenWithFolder ? FOpenWithFolder->Path() : QString(); }

void TfrmMain::OpenWithDefaultApplication() {
    if (!FSession->Current() || FSession->Busy() || FDraggingOut) return;
    TExtractSource source = ExtractSourceNow();
    auto& rows = source.SelectedRows;
    // Folder rows have no application to open them.
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [](const TExtractRow& row) { return RowKindOf(row.IconIndex) != TRowKind::File; }),
               rows.end());
    if (rows.empty()) return;
    if (!FOpenWithFolder || !FOpenWithFolder->IsValid())
        FOpenWithFolder = std::make_unique<TDragFolder>(FTempFolder);
    if (!FOpenWithFolder->IsValid())
        throw std::runtime_error("Can't create a folder in " + FTempFolder.toStdString());
    const QString destination = FOpenWithFolder->Path() + "/" + QString::number(++FOpenWithRuns);
    QDir().mkpath(destination);

    ExtractOptions options;
    options.Scope = esSelected;
    options.FolderNames = fnNone;
    options.Overwrite = opYesToAll;
    for (TExtractRow& row : rows) row.FoundIn.reset();
    TExtractRun* run = StartExtraction(destination, options, source, false);
    if (!run) return;
    auto failed = std::make_shared<QStringList>();
    connect(run, &TExtractRun::entryFailed, this,
            [failed](const TExtractFailure& failure) { *failed << QDir::cleanPath(failure.TargetPath); });
    connect(run, &TExtractRun::finished, this, [this, destination, rows, failed](bool ok, const QString&) {
        if (ShowsResults()) ShowFindStatus();  // the run's status text is gone; the count comes back
        if (!ok) return;
        for (const TExtractRow& row : rows) {
            const QString path = QDir::cleanPath(destination + "/" + row.Name);
            if (failed->contains(path) || !QFileInfo::exists(path)) continue;
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadUser |
                                            QFileDevice::ReadGroup | QFileDevice::ReadOther);
            QDesktopServices::openUrl(QUrl::fromLocalFile(path));
        }
    });
}
