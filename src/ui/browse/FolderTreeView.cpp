/*
 * Lets a valid index replace the selection and ignores selection commands that have no index.
 */
#include "ui/browse/FolderTreeView.h"

QItemSelectionModel::SelectionFlags TFolderTreeView::selectionCommand(const QModelIndex& index,
                                                                      const QEvent*) const {
    return index.isValid() ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::NoUpdate;
}
