/*
 * Presents the window's browsing state to the comparison as a single list of nodes and supplies a
 * place to show its results. OpenNodes lists the open archives in folder tree order and then the
 * game folder views. CurrentNode returns an index into that same list. The list place swaps the
 * file list for the differences widget within the list's box layout, and swaps back.
 */
#include "ui/main/CompareWiring.h"

#include "app/browse/BrowseSession.h"
#include "ui/game/GameControl.h"
#include "ui/browse/Browser.h"

#include <QBoxLayout>
#include <QFile>
#include <QWidget>

std::vector<TCompareOperand> TWindowCompareNodes::OpenNodes() const {
    std::vector<TCompareOperand> nodes;
    const TOpenArchives& archives = FSession.Archives();
    for (int position = 0; position < archives.Count(); ++position) {
        // IndexAtNode turns a tree position into an archive index, which keeps tree order. The
        // encoded path fills both text fields, and an archive has no shared view.
        const std::string path = QFile::encodeName(archives.PathAt(archives.IndexAtNode(position))).toStdString();
        nodes.push_back({path, path, nullptr});
    }
    for (const TLayeredKey view : FGame.Views())
        nodes.push_back({"Game folder " + QFile::encodeName(FGame.FolderPath(view)).toStdString(), {},
                         FGame.SharedView(view)});
    return nodes;
}

int TWindowCompareNodes::CurrentNode() const {
    const TOpenArchives& archives = FSession.Archives();
    if (const TLayeredKey current = FBrowser.CurrentLayered()) {
        const std::vector<TLayeredKey> views = FGame.Views();
        for (size_t i = 0; i < views.size(); ++i)
            if (views[i] == current) return archives.Count() + static_cast<int>(i);
        return -1;
    }
    const int index = archives.IndexOf(FSession.Current());
    return index < 0 ? -1 : archives.NodePosition(index);
}

void TWindowCompareListPlace::ShowInsteadOfList(QWidget* differences) {
    auto* column = qobject_cast<QBoxLayout*>(FList.parentWidget()->layout());
    // The widget is inserted only once, right after the list with stretch 1. Later calls only
    // toggle visibility.
    if (column && column->indexOf(differences) < 0) column->insertWidget(column->indexOf(&FList) + 1, differences, 1);
    FList.hide();
    differences->show();
}

void TWindowCompareListPlace::ShowListAgain(QWidget* differences) {
    differences->hide();
    FList.show();
}
