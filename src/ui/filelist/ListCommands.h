// The file list's own commands: Select All, Invert Selection, Copy Path
// and the view style (the toolbar's Style button with its drop-down of the
// five styles).
#pragma once

#include "ui/shared/Commands.h"

#include <QObject>

#include <array>
#include <cstdint>

class TVornFile;

// The path below the archive's root of each entry, as the path bar shows
// paths ("art\ui\splash.bmp"), one per line.
QString PathsBelowArchive(const TVornFile& vorn, const QList<uint32_t>& entries);

class QMenu;
class TFileListPane;

class TListCommands : public QObject, public ICommandOwner {
    Q_OBJECT
public:
    // `menuParent`: the window, parent of the style drop-down.
    TListCommands(TFileListPane& list, QWidget* menuParent);

    std::vector<TPlacedCommand> Commands() const override;
    void UpdateCommands(const TCommandContext& context) override;

private:
    TFileListPane& FList;
    QAction* mniSelectAll;
    QAction* mniInvertSelection;
    QAction* popmniCopyPath;
    QAction* tbnViewStyle;
    QMenu* mnuViewStyle;
    std::array<QAction*, 5> FViewStyleItems{};
};
