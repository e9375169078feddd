// The browsing widgets around the file list: the path bar above it and the
// folder pane beside it.
#pragma once

#include <QWidget>

class QTreeView;
class TFolderTreeModel;
class TPathLabel;

// The path bar: a strip in the application-workspace colour holding the
// path label in bold white type.
class TPathBar : public QWidget {
    Q_OBJECT
public:
    explicit TPathBar(QWidget* parent);
    TPathLabel* Label() const { return lblVornPath; }

private:
    TPathLabel* lblVornPath;
};

// The folder pane: a "Folders" header with a button that hides the pane,
// above the folder tree of the open archives.
class TFolderPane : public QWidget {
    Q_OBJECT
public:
    explicit TFolderPane(QWidget* parent);
    TFolderTreeModel* Model() const { return FModel; }
    QTreeView* Tree() const { return trvFolders; }

signals:
    void hideRequested();

private:
    TFolderTreeModel* FModel;
    QTreeView* trvFolders;
};
