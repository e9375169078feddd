#include "ui/main/CompareWiring.h"

#include "app/browse/BrowseSession.h"
#include "ui/game/GameControl.h"
#include "ui/game/LayeredTreeModel.h"

#include <QBoxLayout>
#include <QFile>
#include <QWidget>

std::vector<TCompareOperand> TWindowCompareNodes::OpenNodes() const {
    std::vector<TCompareOperand> nodes;
    const TOpenArchives& archives = FSession.Archives();
    for (int position = 0; position < archives.Count(); ++position) {
        const std::string path = QFile::encodeName(archives.PathAt(archives.IndexAtNode(position))).toStdString();
        nodes.push_back({path, path, nullptr});
    }
    if (const std::shared_ptr<TLayeredTree> tree = FGame.Model()->SharedTree())
        nodes.push_back({"Game folder " + tree->Folder, {}, std::shared_ptr<const TLayeredView>(tree, tree->View.get())});
    return nodes;
}

int TWindowCompareNodes::CurrentNode() const {
    const TOpenArchives& archives = FSession.Archives();
    const int index = archives.IndexOf(FSession.Current());
    return index < 0 ? -1 : archives.NodePosition(index);
}

void TWindowCompareListPlace::ShowInsteadOfList(QWidget* differences) {
    auto* column = qobject_cast<QBoxLayout*>(FList.parentWidget()->layout());
    if (column && column->indexOf(differences) < 0) column->insertWidget(column->indexOf(&FList) + 1, differences, 1);
    FList.hide();
    differences->show();
}

void TWindowCompareListPlace::ShowListAgain(QWidget* differences) {
    differences->hide();
    FList.show();
}
