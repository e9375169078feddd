// The dialog commands of the main window: archive info, file properties,
// options and saving a collection file.
#include "ui/main/MainWindow.h"

#include "ui/filelist/FileListModel.h"
#include "ui/dialogs/FormOptions.h"
#include "ui/dialogs/FormProperties.h"
#include "ui/dialogs/FormSavePLC.h"
#include "ui/dialogs/FormVornProperties.h"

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
