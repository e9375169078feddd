#include "ui/game/VersionsDialog.h"

#include "archive/VornFunctions.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
QString Hex(uint32_t value) { return QString("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper(); }

QString Verdict(const TVersionRow& row) {
    if (row.Winner) return row.Tied ? "winner (tie)" : "winner";
    QString text = row.SameAsWinner ? "same" : "different";
    if (row.Tied) text += " (tie)";
    return text;
}
}  // namespace

TVersionsDialog::TVersionsDialog(const QString& path, const std::vector<TVersionRow>& rows,
                                 std::function<void(int)> view, QWidget* parent)
    : QDialog(parent) {
    setObjectName("frmVersions");
    setWindowTitle("Versions of " + path);
    auto* column = new QVBoxLayout(this);
    auto* caption = new QLabel(path + QString(": %1 versions, the winner first").arg(rows.size()), this);
    caption->setWordWrap(true);
    column->addWidget(caption);
    FTable = new QTableWidget(static_cast<int>(rows.size()), 6, this);
    FTable->setHorizontalHeaderLabels({"Archive", "Priority", "Size", "Time", "CRC", "Against winner"});
    FTable->verticalHeader()->hide();
    FTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const TVersionRow& row = rows[r];
        const QStringList texts = {QString::fromStdString(row.Archive),
                                   QString::fromStdString(row.Priority),
                                   row.Directory ? "folder" : QString::number(row.Size),
                                   QString::fromStdString(FileTimeToIsoStr(row.Time)).replace('T', ' '),
                                   row.Directory ? QString() : Hex(row.CRC),
                                   Verdict(row)};
        for (int c = 0; c < texts.size(); ++c) FTable->setItem(r, c, new QTableWidgetItem(texts[c]));
    }
    FTable->resizeColumnsToContents();
    FTable->horizontalHeader()->setStretchLastSection(true);
    column->addWidget(FTable, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* viewButton = buttons->addButton("&View", QDialogButtonBox::ActionRole);
    const auto viewCurrent = [this, view] {
        if (FTable->currentRow() >= 0) view(FTable->currentRow());
    };
    connect(viewButton, &QPushButton::clicked, this, viewCurrent);
    connect(FTable, &QTableWidget::cellDoubleClicked, this, viewCurrent);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
    int width = 40;
    for (int c = 0; c < FTable->columnCount(); ++c) width += FTable->columnWidth(c);
    resize(qMax(width, 480), 220);
}
