/*
 * Owns the five dialog actions, places them in menus and keys, and enables three of them from the
 * shared command rules. Each action's triggered signal reaches its handler through Guarded. Save
 * PLC, Properties and Options use dialogs made once by CreateDialogs and parented to the window,
 * so CreateDialogs must run before those actions fire. Vorn Info and About build a fresh modal
 * dialog on the stack each time.
 */
#include "ui/dialogs/DialogCommands.h"

#include "app/browse/BrowseSession.h"
#include "app/browse/DialogRules.h"
#include "app/browse/FileRows.h"
#include "app/settings/GenFunctions.h"
#include "ui/dialogs/AboutBox.h"
#include "ui/dialogs/FormOptions.h"
#include "ui/dialogs/FormProperties.h"
#include "ui/dialogs/FormSavePLC.h"
#include "ui/dialogs/FormVornProperties.h"
#include "ui/shared/CommandGuard.h"

#include <QAction>

TDialogCommands::TDialogCommands(TBrowseSession& session, const IListSelection& list, QWidget& window)
    : QObject(&window), FSession(session), FList(list), FWindow(window) {
    // Connects an action to a handler through Guarded, so each of the five hook-ups below is a
    // single line.
    const auto on = [this](QAction* action, auto command) {
        connect(action, &QAction::triggered, this, Guarded(command));
    };
    actSavePLC = MakeAction(this, "actSavePLC", "Save PLC", {}, "Save a list of vorn files for easy access");
    on(actSavePLC, [this] { actSavePLCExecute(); });
    mniVornInfo = MakeAction(this, "mniVornInfo", "Vorn Info", QKeySequence("F1"),
                             "View detailed information about the active vorn");
    on(mniVornInfo, [this] { actVornInfoExecute(); });
    popmniProperties = MakeAction(this, "popmniProperties", "Properties");
    // Ctrl with either the keypad Enter or the main Return key opens Properties.
    popmniProperties->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Enter), QKeySequence(Qt::CTRL | Qt::Key_Return)});
    on(popmniProperties, [this] { popmniPropertiesClick(); });
    mniPreferences = MakeAction(this, "mniPreferences", "Options", {}, "Change various options for this application");
    on(mniPreferences, [this] { mniPreferencesClick(); });
    mniAbout = MakeAction(this, "mniAbout", "About");
    on(mniAbout, [this] { mniAboutClick(); });
}

void TDialogCommands::CreateDialogs(TFolderOptions& options, const QString& settingsFileName) {
    // The options dialog reads the settings file in its constructor, so this must run after the
    // settings file name is known.
    FOptionsDialog = new TfrmOptions(options, settingsFileName, GetAppFolder(), GetGamePath(), &FWindow);
    FSavePLCDialog = new TfrmSavePLC(&FWindow);
    FPropertiesDialog = new TfrmProperties(&FWindow);
}

std::vector<TPlacedCommand> TDialogCommands::Commands() const {
    using M = TCommandMenu;
    // Properties is placed twice, once in the list pop-up and once among the list's keys.
    return {{{M::File, 1, 0}, actSavePLC},         {{M::Actions, 2, 0}, mniVornInfo},
            {{M::View, 1, 0}, mniPreferences},     {{M::Help, 0, 0}, mniAbout},
            {{M::ListPopup, 1, 0}, popmniProperties}, {{M::ListKeys}, popmniProperties}};
}

// Options and About are never disabled here; the other three follow DialogCommandRules.
void TDialogCommands::UpdateCommands(const TCommandContext& context) {
    const TDialogCommandStates states = DialogCommandRules(context);
    actSavePLC->setEnabled(states.SavePLC);
    mniVornInfo->setEnabled(states.VornInfo);
    popmniProperties->setEnabled(states.PopupProperties);
}

// Collection file: save the list of open archives.
void TDialogCommands::actSavePLCExecute() {
    QStringList paths;
    // Paths go in archive index order, not in the tree's node order.
    for (int i = 0; i < FSession.Archives().Count(); ++i) paths << FSession.Archives().PathAt(i);
    FSavePLCDialog->Execute(paths);
}

// Archive info dialog of the current archive.
void TDialogCommands::actVornInfoExecute() {
    // Without a current archive the command does nothing.
    if (!FSession.Current()) return;
    TfrmVornProperties form(*FSession.Current(), &FWindow);
    form.Execute();
}

// File properties dialog of the selected row.
void TDialogCommands::popmniPropertiesClick() {
    const TVornChildItem* row = FList.SingleSelectedRow();
    // Needs both a current archive and a row from SingleSelectedRow; otherwise nothing happens.
    if (!FSession.Current() || !row) return;
    FPropertiesDialog->Execute(*FSession.Current(), row->Offset);
}

// Options dialog: write the "Folders" keys, then show the dialog.
void TDialogCommands::mniPreferencesClick() { FOptionsDialog->Execute(); }

void TDialogCommands::mniAboutClick() {
    TfrmAbout about(&FWindow);
    about.exec();
}
