// What the extraction parts of the window (the Extract command, drag-out,
// Open With) need of the window that holds them.
#pragma once

#include "app/browse/BrowseSession.h"
#include "app/extract/ExtractEngine.h"

class QWidget;
class TExtractProgressPanel;
class TFolderOptions;
struct TExtractProgress;

class IExtractHost {
public:
    virtual ~IExtractHost() = default;
    virtual TBrowseSession& Session() const = 0;
    // The selected rows and the listed folder, taken now.
    virtual TExtractSource ExtractSourceNow() const = 0;
    virtual bool RowsSelected() const = 0;
    // A run starts or ends: the commands are enabled again by the new state.
    virtual void SetRunState(TRunState state) = 0;
    virtual void SetStatusText(const QString& text) = 0;
    // The list's own status text, after a run's has gone.
    virtual void RestoreStatusText() = 0;
    // The progress panel and the status text, painted at once when
    // `paintNow` (inside a drag's data request no event loop paints).
    virtual void ShowExtractProgress(const QString& status, const TExtractProgress& progress,
                                     bool paintNow) = 0;
    virtual TExtractProgressPanel& ProgressPanel() const = 0;
    virtual TFolderOptions& FolderOptions() = 0;
    virtual const QString& TempFolder() const = 0;
    // The window, parent of the boxes and dialogs.
    virtual QWidget* HostWindow() = 0;
};
