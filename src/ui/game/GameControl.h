// The game room: "Open Game Folder..." builds the layered view of a game
// folder on a worker thread and shows its merged tree in the game pane below
// the archive panes; "Only Conflicts" shows just the paths more than one
// archive holds; a row's "Versions..." lists every version of its path; View
// (or a double click) opens the winning entry in its viewer, and Extract
// writes it through the Extract command's run on its archive.
#pragma once

#include "ui/shared/Commands.h"

#include "app/game/GameRules.h"

#include <QObject>
#include <QString>

#include <memory>

class QLabel;
class QMenu;
class QThread;
class QTreeView;
class QWidget;
struct TLayeredTree;
class TLayeredTreeModel;
class TExtractCommand;

class TGameControl : public QObject, public ICommandOwner {
    Q_OBJECT
public:
    TGameControl(QWidget* window, TExtractCommand& extraction);
    ~TGameControl() override;

    // The pane the window lays out; hidden until a folder is opened.
    QWidget* Pane() const { return FPane; }
    QTreeView* Tree() const { return FTree; }
    TLayeredTreeModel* Model() const { return FModel; }
    // The message naming the files the scan left out; empty when none.
    QString LeftOutText() const;

    // Opens the game folder the Options dialog knows, else asks for one.
    void OpenGameFolder();
    // Builds the view of `folder` off the window's thread; layeredViewShown
    // tells when it is shown.
    void OpenFolder(const QString& folder);
    // The current row's winning entry in its viewer.
    void ViewCurrent();
    void ShowVersions();
    // The current file row's winning entry into `folder` (asked for when empty).
    void ExtractCurrent(QString folder = {});
    TGameStatus Status() const;

    std::vector<TPlacedCommand> Commands() const override;
    void UpdateCommands(const TCommandContext& context) override;

signals:
    void layeredViewShown();
    void statusChanged(const QString& text);

private:
    void Finished(std::shared_ptr<TLayeredTree> tree, const QString& error);
    void UpdateOwnCommands();

    QWidget* FWindow;
    TExtractCommand& FExtraction;
    QWidget* FPane;
    QLabel* FHeading;
    QLabel* FLeftOut;
    QTreeView* FTree;
    TLayeredTreeModel* FModel;
    QMenu* FPopup;
    QThread* FWorker = nullptr;
    QAction* mniOpenGameFolder;
    QAction* actOnlyConflicts;
    QAction* actVersions;
    QAction* actViewWinner;
    QAction* actExtractWinner;
};
