// The folder tree's view. Its selection is the current folder, so a click on
// empty space or a Ctrl+click on the selected node leaves it as it is: only
// closing archives clears it.
#pragma once

#include <QTreeView>

class TFolderTreeView : public QTreeView {
    Q_OBJECT
public:
    using QTreeView::QTreeView;

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
};
