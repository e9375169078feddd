/*
 * Runs the Save Pellory Collection command in two modal steps. First a file chooser asks for the
 * target name. Then a check list of the given archive paths, all ticked at the start, lets the
 * user untick some. On OK the ticked texts go to WriteCollection. The chooser is kept in
 * FChooseFile: the constructor sets it to ChooseCollectionFile, and SetFileChooser can replace it,
 * so Execute never calls the save dialog directly.
 */
#include "ui/dialogs/FormSavePLC.h"

#include "app/browse/Collection.h"
#include "ui/shared/DialogButtons.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int BorderWidth = 6;
const QSize ListSize(363, 240);
}  // namespace

TfrmSavePLC::TfrmSavePLC(QWidget* parent) : QDialog(parent) {
    setObjectName("frmSavePLC");
    setWindowTitle("Save Pellory Collection");

    CheckListBox1 = new QListWidget;
    CheckListBox1->setObjectName("CheckListBox1");
    CheckListBox1->setMinimumSize(ListSize);
    Button2 = NewDialogButton("&Ok", "Button2");
    Button2->setDefault(true);
    Button1 = NewDialogButton("&Cancel", "Button1");
    connect(Button2, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);

    QHBoxLayout* buttons = DialogButtonRow({Button2, Button1});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(BorderWidth, BorderWidth, BorderWidth, BorderWidth);
    layout->addWidget(CheckListBox1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);  // sized to its contents

    FChooseFile = [this] { return ChooseCollectionFile(this); };
}

void TfrmSavePLC::SetPaths(const QStringList& paths) {
    CheckListBox1->clear();
    for (const QString& path : paths) {
        auto* item = new QListWidgetItem(path, CheckListBox1);
        // Items can be ticked but not edited, so CheckedPaths reads back each path exactly as it
        // was given.
        item->setFlags((item->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
        item->setCheckState(Qt::Checked);
    }
}

QStringList TfrmSavePLC::CheckedPaths() const {
    QStringList paths;
    for (int i = 0; i < CheckListBox1->count(); ++i)
        if (CheckListBox1->item(i)->checkState() == Qt::Checked) paths << CheckListBox1->item(i)->text();
    return paths;
}

bool TfrmSavePLC::Execute(const QStringList& openPaths) {
    const QString fileName = FChooseFile();
    // An empty name means the chooser was cancelled. The list is then neither filled nor shown.
    if (fileName.isEmpty()) return false;
    SetPaths(openPaths);
    if (exec() != QDialog::Accepted) return false;
    // This runs only after OK. If every box was unticked, WriteCollection still runs, with an
    // empty list.
    WriteCollection(fileName, CheckedPaths());
    return true;
}

QString TfrmSavePLC::ChooseCollectionFile(QWidget* parent) {
    QFileDialog dlgSave(parent);
    dlgSave.setObjectName("dlgSave");
    dlgSave.setAcceptMode(QFileDialog::AcceptSave);
    dlgSave.setFileMode(QFileDialog::AnyFile);
    dlgSave.setDefaultSuffix("plc");
    dlgSave.setNameFilters({"*.plc (*.plc)", "All Files (*)"});
    // Turning this option off makes the dialog ask before it replaces an existing file.
    dlgSave.setOption(QFileDialog::DontConfirmOverwrite, false);
    dlgSave.setSizeGripEnabled(true);
    // Cancel, or a dialog that has no selected file, gives an empty string, which Execute treats
    // as a cancel.
    if (dlgSave.exec() != QDialog::Accepted || dlgSave.selectedFiles().isEmpty()) return {};
    return dlgSave.selectedFiles().first();
}
