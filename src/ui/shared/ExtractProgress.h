// The status bar's progress display during an extraction run: a bar over
// the entries and bytes done, the counts as text beside it (asking for the
// width of the run's totals, so the text does not make the panel jump; in a
// narrow window the bar gives way, then the text ends in "…"), and a Cancel
// button that stops the run after the entry under way.
#pragma once

#include "app/extract/ExtractClient.h"

#include <QWidget>

class QProgressBar;
class QPushButton;
class TElidingLabel;

class TExtractProgressPanel : public QWidget {
    Q_OBJECT
public:
    explicit TExtractProgressPanel(QWidget* parent = nullptr);

    // Shows the panel with nothing done and Cancel enabled again.
    void Start();
    void Update(const TExtractProgress& progress);
    void Finish();
    // Lays out and paints the panel and the bar it sits in now: inside a
    // drag's data request no event loop does.
    void PaintNow();

    QProgressBar* Bar() const { return FBar; }
    TElidingLabel* CountsLabel() const { return FCounts; }
    QPushButton* CancelButton() const { return FCancel; }
    QSize sizeHint() const override;

signals:
    // Cancel was clicked (once per run).
    void cancelRequested();

private:
    QProgressBar* FBar = nullptr;
    TElidingLabel* FCounts = nullptr;
    QPushButton* FCancel = nullptr;
};

// Per mille done: bytes weigh as much as entries, so a run of many empty
// files and one of a single large file both move steadily.
int ProgressPerMille(const TExtractProgress& progress);
// "3 of 10 files, 1.2 MB of 4.5 MB".
QString ProgressText(const TExtractProgress& progress);
