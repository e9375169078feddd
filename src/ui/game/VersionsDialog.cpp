/*
 * Turns one version of a layered path into an extraction request and shows the Versions table.
 * VersionExtraction gives the version's archive path plus that archive's entry as the only
 * selected row, refusing when the archive changed on disk since the view read it. TVersionsDialog
 * copies the rows, fills a read-only single-selection table and routes View, a double click and
 * Extract to the caller's TVersionActions by row index. Extract first asks for a folder through a
 * window-modal file dialog and extracts only when that dialog answers with one.
 */
#include "ui/game/VersionsDialog.h"

#include "app/formats/FormatRegistry.h"
#include "app/formats/ListPictures.h"
#include "app/formats/NameDecoding.h"
#include "archive/VornFunctions.h"
#include "ui/shared/CommandGuard.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace {
// Eight hex digits, zero padded and upper case: 0x1a2b gives "00001A2B".
QString Hex(uint32_t value) { return QString("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper(); }

// The winner reads "winner" or "winner (tie)"; any other row "same" or "different" by
// SameAsWinner, with " (tie)" added when Tied.
QString Verdict(const TVersionRow& row) {
    if (row.Winner) return row.Tied ? "winner (tie)" : "winner";
    QString text = row.SameAsWinner ? "same" : "different";
    if (row.Tied) text += " (tie)";
    return text;
}
}  // namespace

TVersionExtraction VersionExtraction(const TLayeredView& view, uint32_t version) {
    const uint32_t layer = view.LayerOf(version);
    TVersionExtraction extraction;
    extraction.Archive = QString::fromStdString(view.Layers()[layer].Path);
    // Checked before any offset is read, since the offsets fit only the file the view read.
    if (const std::optional<std::string> change = view.ChangedOnDisk(layer))
        throw std::runtime_error(view.Layers()[layer].Path + ": changed since the folder was read (" + *change + ")");
    const TVornFile& vorn = view.VornOf(version);
    const uint32_t offset = view.OffsetOf(version);
    const std::string name = vorn.GetName(offset);
    // Directory entries take the folder icon; files get one by their name.
    const int32_t icon = vorn.IsDirectory(offset) ? ListIconIndex::Folder : GetFileIconIndex(name);
    // The entry's parent is the current folder, so the one selected row lies inside it.
    extraction.Source.CurrentFolder = vorn.GetParentOffset(offset);
    extraction.Source.RowCount = 1;
    extraction.Source.SelectedRows.push_back(
        {offset, static_cast<uint16_t>(icon), DecodeArchiveText(name), std::nullopt});
    extraction.Options.Scope = esSelected;
    extraction.Options.FolderNames = fnNone;
    return extraction;
}

TVersionsDialog::TVersionsDialog(const QString& path, const std::vector<TVersionRow>& rows, TVersionActions actions,
                                 QWidget* parent)
    : QDialog(parent), FRows(rows), FActions(std::move(actions)) {
    setObjectName("frmVersions");
    setWindowTitle("Versions of " + path);
    auto* column = new QVBoxLayout(this);
    auto* caption = new QLabel(path + QString(": %1 versions, the winner first").arg(rows.size()), this);
    caption->setWordWrap(true);
    column->addWidget(caption);
    // Six columns, matching the six labels and the six texts built per row.
    FTable = new QTableWidget(static_cast<int>(rows.size()), 6, this);
    FTable->setHorizontalHeaderLabels({"Archive", "Priority", "Size", "Time", "CRC", "Against winner"});
    FTable->verticalHeader()->hide();
    FTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    FTable->setSelectionMode(QAbstractItemView::SingleSelection);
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
    FViewButton = buttons->addButton("&View", QDialogButtonBox::ActionRole);
    FViewButton->setObjectName("btnViewVersion");
    FExtractButton = buttons->addButton("&Extract...", QDialogButtonBox::ActionRole);
    FExtractButton->setObjectName("btnExtractVersion");
    // With no Extract action the button is hidden, not just disabled.
    FExtractButton->setVisible(static_cast<bool>(FActions.Extract));
    connect(FViewButton, &QPushButton::clicked, this, [this] { ViewCurrent(); });
    connect(FTable, &QTableWidget::cellDoubleClicked, this, [this] { ViewCurrent(); });
    connect(FExtractButton, &QPushButton::clicked, this, [this] { AskFolderAndExtract(); });
    connect(FTable, &QTableWidget::currentCellChanged, this, [this] { UpdateButtons(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
    // The first row, the winner, starts as current; an empty table has no current row and both
    // buttons stay off.
    if (!rows.empty()) FTable->setCurrentCell(0, 0);
    UpdateButtons();
    int width = 40;
    // The dialog is as wide as its columns plus 40, at least 480, and 220 high.
    for (int c = 0; c < FTable->columnCount(); ++c) width += FTable->columnWidth(c);
    resize(qMax(width, 480), 220);
}

void TVersionsDialog::UpdateButtons() {
    const int row = FTable->currentRow();
    const bool chosen = row >= 0 && row < static_cast<int>(FRows.size());
    // View is off for folders; Extract is on for any chosen row when the action exists.
    FViewButton->setEnabled(chosen && !FRows[row].Directory);
    FExtractButton->setEnabled(chosen && FActions.Extract);
}

void TVersionsDialog::ViewCurrent() {
    const int row = FTable->currentRow();
    if (row < 0 || row >= static_cast<int>(FRows.size()) || FRows[row].Directory || !FActions.View) return;
    RunCommand([&] { FActions.View(row); });
}

void TVersionsDialog::AskFolderAndExtract() {
    const int row = FTable->currentRow();
    // Only a negative row is refused here; ExtractCurrentTo checks the full range once a folder
    // comes.
    if (row < 0 || !FActions.Extract) return;
    // Window-modal and answered through its signal: no event loop of its own.
    auto* ask = new QFileDialog(this, "Extract To", QDir::homePath());
    ask->setFileMode(QFileDialog::Directory);
    ask->setOption(QFileDialog::ShowDirsOnly);
    // The file dialog deletes itself when closed, answered or not.
    ask->setAttribute(Qt::WA_DeleteOnClose);
    connect(ask, &QFileDialog::fileSelected, this, [this, row](const QString& folder) {
        // The row current when asked is made current again, since ExtractCurrentTo reads the
        // current row.
        FTable->setCurrentCell(row, FTable->currentColumn());
        ExtractCurrentTo(folder);
    });
    ask->open();
}

void TVersionsDialog::ExtractCurrentTo(const QString& folder) {
    const int row = FTable->currentRow();
    // An empty folder or a row out of range does nothing.
    if (row < 0 || row >= static_cast<int>(FRows.size()) || folder.isEmpty() || !FActions.Extract) return;
    RunCommand([&] { FActions.Extract(row, folder); });
}
