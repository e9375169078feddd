// The "Versions" dialog: every archive holding a path, the winner first,
// with its priority, size, time, CRC and whether it equals the winner; View
// (or a double click) shows the chosen version.
#pragma once

#include "app/game/VersionRows.h"

#include <QDialog>

#include <functional>

class QTableWidget;

class TVersionsDialog : public QDialog {
    Q_OBJECT
public:
    // `view` shows the version of a row (0 = the winner).
    TVersionsDialog(const QString& path, const std::vector<TVersionRow>& rows, std::function<void(int)> view,
                    QWidget* parent);
    QTableWidget* Table() const { return FTable; }

private:
    QTableWidget* FTable;
};
