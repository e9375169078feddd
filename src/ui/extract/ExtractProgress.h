// The status bar's progress display during an extraction run: a bar over
// the entries and bytes done, the counts as text beside it (wide enough for
// the run's totals, so the text never wraps or gets cut), and a Cancel
// button that stops the run after the entry under way.
#pragma once

#include "app/extract/ExtractClient.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

class TExtractProgressPanel : public QWidget {
    Q_OBJECT
public:
    explicit TExtractProgressPanel(QWidget* parent = nullptr);

    // Shows the panel with nothing done and Cancel enabled again.
    void Start();
    void Update(const TExtractProgress& progress);
    void Finish();

    QProgressBar* Bar() const { return FBar; }
    QLabel* CountsLabel() const { return FCounts; }
    QPushButton* CancelButton() const { return FCancel; }

signals:
    // Cancel was clicked (once per run).
    void cancelRequested();

private:
    QProgressBar* FBar = nullptr;
    QLabel* FCounts = nullptr;
    QPushButton* FCancel = nullptr;
};

// Per mille done: bytes weigh as much as entries, so a run of many empty
// files and one of a single large file both move steadily.
int ProgressPerMille(const TExtractProgress& progress);
// "3 of 10 files, 1.2 MB of 4.5 MB".
QString ProgressText(const TExtractProgress& progress);
