// The "Versions" dialog: every archive holding a path, the winner first,
// with its priority, size, time, CRC and whether it equals the winner.
#pragma once

#include "app/game/VersionRows.h"

#include <QDialog>

class QTableWidget;

class TVersionsDialog : public QDialog {
    Q_OBJECT
public:
    TVersionsDialog(const QString& path, const std::vector<TVersionRow>& rows, QWidget* parent);
    QTableWidget* Table() const { return FTable; }

private:
    QTableWidget* FTable;
};
