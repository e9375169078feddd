// The rows of a comparison: each path that differs, its change ("Added",
// "Removed", "Changed"), and the size, CRC and archive of either side.
// Rows come in the comparison's order; their texts are made when shown.
#pragma once

#include "app/compare/Comparison.h"

#include <QAbstractTableModel>

#include <memory>

class TDifferencesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum TColumn { ColPath, ColChange, ColOldSize, ColOldCRC, ColOldArchive, ColNewSize, ColNewCRC, ColNewArchive,
                   ColumnCount };

    explicit TDifferencesModel(QObject* parent = nullptr);

    void SetComparison(std::shared_ptr<const TComparison> comparison);
    const TComparison* Comparison() const { return FComparison.get(); }
    std::shared_ptr<const TComparison> SharedComparison() const { return FComparison; }
    // The difference of a row; null for an invalid index.
    const TDifference* DifferenceAt(const QModelIndex& index) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QString SideText(const TDiffSide& side, bool oldSide, int what) const;

    std::shared_ptr<const TComparison> FComparison;
};

// "Added", "Removed", "Changed" or "Same".
QString ChangeText(TDiffKind kind);
