// The dialog commands of the main window: archive info, file properties,
// options and saving a collection file.
#include "ui/MainWindow.h"

#include "ui/FileListModel.h"
#include "ui/FormOptions.h"
#include "ui/FormProperties.h"
#include "ui/FormSavePLC.h"
#include "ui/FormVornProperties.h"

// Collection file: save the list of open archives (actSavePLC).
void TfrmMain::actSavePLCExecute() {
    QStringList paths;
    for (int i = 0; i < FSession->Archives().Count(); ++i) paths << FSession->Archives().PathAt(i);
    FSavePLCDialog->Execute(paths);
}

// Archive info dialog of the current archive ("Vorn Info").
void TfrmMain::actVornInfoExecute() {
    if (!FSession->Current()) return;
    TfrmVornProperties form(*FSession->Current(), this);
    form.Execute();
}

// File properties dialog of the selected row (pop-up "Properties").
void TfrmMain::popmniPropertiesClick() {
    if (!FSession->Current() || SelectedRowCountUpTo(2) != 1) return;
    FPropertiesDialog->Execute(*FSession->Current(), FFileModel->Row(SelectedRows().first()).Offset);
}

// Options dialog: write the "Folders" keys, then show the dialog ("Options").
void TfrmMain::mniPreferencesClick() { FOptionsDialog->Execute(); }
