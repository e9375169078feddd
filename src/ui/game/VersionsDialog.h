// The "Versions" dialog: every archive holding a path, the winner first,
// with its priority, size, time, CRC and whether it equals the winner; View
// (or a double click) shows the chosen version, Extract writes it into a
// folder the user picks.
#pragma once

#include "app/extract/ExtractEngine.h"
#include "app/extract/ExtractOptions.h"
#include "app/game/VersionRows.h"

#include <QDialog>

#include <functional>

class QPushButton;
class QTableWidget;

// What the dialog does with a row (0 = the winner). Extract may be empty:
// the dialog then offers no Extract.
struct TVersionActions {
    std::function<void(int row)> View;
    std::function<void(int row, const QString& folder)> Extract;
};

// One version as a run of the extraction engine takes it: its archive file
// and that archive's entry as the only selected row. Raises
// std::runtime_error when the archive has changed on disk since the view
// read it (the run opens the file afresh; the offsets fit only the old one).
struct TVersionExtraction {
    QString Archive;
    ExtractOptions Options;
    TExtractSource Source;
};
TVersionExtraction VersionExtraction(const TLayeredView& view, uint32_t version);

class TVersionsDialog : public QDialog {
    Q_OBJECT
public:
    TVersionsDialog(const QString& path, const std::vector<TVersionRow>& rows, TVersionActions actions,
                    QWidget* parent);
    // View only.
    TVersionsDialog(const QString& path, const std::vector<TVersionRow>& rows, std::function<void(int)> view,
                    QWidget* parent)
        : TVersionsDialog(path, rows, TVersionActions{std::move(view), {}}, parent) {}

    QTableWidget* Table() const { return FTable; }
    QPushButton* ViewButton() const { return FViewButton; }
    QPushButton* ExtractButton() const { return FExtractButton; }
    // The current row's version into `folder`.
    void ExtractCurrentTo(const QString& folder);

private:
    void ViewCurrent();
    // Asks for a folder without a nested event loop, then extracts there.
    void AskFolderAndExtract();
    void UpdateButtons();

    std::vector<TVersionRow> FRows;
    TVersionActions FActions;
    QTableWidget* FTable;
    QPushButton* FViewButton;
    QPushButton* FExtractButton;
};
