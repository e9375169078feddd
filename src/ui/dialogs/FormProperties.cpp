/*
 * Shows one archive entry's properties in a fixed-size dialog that holds a key and value grid and
 * a single Close button. The dialog is built once and refilled on each call: Execute fills the
 * grid through Fill, puts the focus on Close and runs the dialog modally.
 */
#include "ui/dialogs/FormProperties.h"

#include "app/browse/InfoRows.h"
#include "ui/shared/DialogButtons.h"
#include "ui/dialogs/KeyValueGrid.h"
#include "viewers/BuiltinViewers.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
constexpr int BorderWidth = 6;
const QSize ClientSize(319, 325);
const QSize GridSize(319, 292);
}  // namespace

TfrmProperties::TfrmProperties(QWidget* parent) : QDialog(parent) {
    setObjectName("frmProperties");
    setWindowTitle("Properties");

    // Created first, so the close button comes first in tab order.
    btnClose = NewDialogButton("&Close", "btnClose", TButtonSizing::Exactly);
    btnClose->setParent(this);
    btnClose->setAutoDefault(false);
    // Close rejects, so exec, and with it Execute, returns QDialog::Rejected when the dialog is
    // closed this way.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    // Values can be edited, as in any such grid, but nothing reads them back.
    vleProperties = CreateKeyValueGrid(150, 163, true);
    vleProperties->setParent(this);
    vleProperties->setObjectName("vleProperties");
    vleProperties->setMinimumSize(GridSize);

    QHBoxLayout* buttons = DialogButtonRow({btnClose});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(BorderWidth, BorderWidth, BorderWidth, BorderWidth);
    layout->setSpacing(8);
    layout->addWidget(vleProperties, 1);
    layout->addLayout(buttons);

    const QSize border(2 * BorderWidth, 2 * BorderWidth);
    // With a 6 pixel border this is 319+12 by 325+12, so 331 by 337. It is enlarged to the
    // layout's size hint when that is bigger, for example with a large font.
    setFixedSize((ClientSize + border).expandedTo(sizeHint()));
}

void TfrmProperties::Fill(const TVornFile& vorn, uint32_t offset) {
    // The grid is emptied in its own step, so if EntryPropertyRows raises, the grid is left empty
    // and does not show the previous entry's rows.
    SetKeyValueRows(vleProperties, {});
    SetKeyValueRows(vleProperties, EntryPropertyRows(vorn, offset, GetFileTypeDescription));
}

int TfrmProperties::Execute(const TVornFile& vorn, uint32_t offset) {
    Fill(vorn, offset);
    // The dialog is reused, so the focus is set again on every showing instead of staying where
    // the last showing left it.
    btnClose->setFocus();
    return exec();
}
