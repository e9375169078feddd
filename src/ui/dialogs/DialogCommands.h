// The commands that open the dialogs: Save PLC, Vorn Info, an entry's
// Properties, Options and About. The dialogs kept for the program's life
// are made once the settings have been read (CreateDialogs).
#pragma once

#include "ui/shared/Commands.h"
#include "ui/shared/ListSelection.h"

#include <QObject>

class QWidget;
class TBrowseSession;
class TFolderOptions;
class TfrmOptions;
class TfrmProperties;
class TfrmSavePLC;

class TDialogCommands : public QObject, public ICommandOwner {
    Q_OBJECT
public:
    TDialogCommands(TBrowseSession& session, const IListSelection& list, QWidget& window);
    // The options dialog reads the "Folders" keys and looks up the game folder.
    void CreateDialogs(TFolderOptions& options, const QString& settingsFileName);

    std::vector<TPlacedCommand> Commands() const override;
    void UpdateCommands(const TCommandContext& context) override;

private:
    void actSavePLCExecute();
    void actVornInfoExecute();
    void popmniPropertiesClick();
    void mniPreferencesClick();
    void mniAboutClick();

    TBrowseSession& FSession;
    const IListSelection& FList;
    QWidget& FWindow;
    TfrmOptions* FOptionsDialog = nullptr;
    TfrmSavePLC* FSavePLCDialog = nullptr;
    TfrmProperties* FPropertiesDialog = nullptr;
    QAction* actSavePLC;
    QAction* mniVornInfo;
    QAction* popmniProperties;
    QAction* mniPreferences;
    QAction* mniAbout;
};
