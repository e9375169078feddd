// Window tests on a game folder: its two usual layers, opening it as a
// layered node of the window and listing the node's first folder.
#pragma once

#include "ui/browse/FolderTreeModel.h"
#include "ui/game/GameControl.h"
#include "ui/main/MainWindow.h"

#include "VornWriter.h"

#include <QSignalSpy>
#include <QTreeView>

// The layers most of these tests start from, each adding its own entries: a
// factory archive with art/logo.txt, and a patch above it with ART/Logo.txt.
inline TVornPlan FactoryLayer() {
    TVornPlan plan;
    plan.Header.Priority = 0x00010000;  // Factory 1
    plan.Root.Add("art/logo.txt", "factory logo");
    return plan;
}

inline TVornPlan LogoPatchLayer() {
    TVornPlan plan;
    plan.Header.Priority = 0x00013000;  // Patch 1
    plan.Root.Add("ART/Logo.txt", "patched logo");
    return plan;
}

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
