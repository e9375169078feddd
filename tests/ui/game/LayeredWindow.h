// Window tests on a game folder: opening it as a layered node of the window
// and listing the node's first folder.
#pragma once

#include "ui/browse/FolderTreeModel.h"
#include "ui/game/GameControl.h"
#include "ui/main/MainWindow.h"

#include <QSignalSpy>
#include <QTreeView>

// Opens `folder` as a layered node of `w`; false when it is not shown in time.
inline bool OpenLayeredNode(TfrmMain& w, const QString& folder) {
    QSignalSpy shown(&w.Game(), &TGameControl::layeredViewShown);
    w.Game().OpenFolder(folder);
    return shown.wait(10000);
}

// Lists the first folder below the tree's first (layered) node.
inline void ListFirstLayeredFolder(TfrmMain& w) {
    const QModelIndex node = w.FolderModel()->index(0, 0);
    w.FolderView()->setCurrentIndex(w.FolderModel()->index(0, 0, node));
}
