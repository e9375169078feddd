#include "ui/game/GameControl.h"

#include "app/formats/NameDecoding.h"
#include "app/game/VersionRows.h"
#include "app/settings/GenFunctions.h"
#include "app/formats/FormatRegistry.h"
#include "ui/extract/ExtractCommand.h"
#include "ui/game/LayeredTreeModel.h"
#include "ui/game/VersionsDialog.h"
#include "ui/shared/CommandGuard.h"
#include "ui/shared/ErrorBox.h"
#include "viewers/ViewDispatch.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QThread>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Every left-out file and its reason, one a line.
QString AllLeftOut(const TLayeredTree& tree) {
    QStringList lines;
    for (const TLeftOut& file : tree.View->LeftOut())
        lines << QString::fromStdString(PathBelowFolder(file.Path, tree.Folder)) + ": " + DecodeArchiveText(file.Reason);
    return lines.join('\n');
}
}  // namespace

TGameControl::TGameControl(QWidget* window, TExtractCommand& extraction)
    : QObject(window), FWindow(window), FExtraction(extraction) {
    FPane = new QWidget(window);
    FPane->setObjectName("pnlGame");
    auto* column = new QVBoxLayout(FPane);
    column->setContentsMargins(0, 2, 0, 0);
    column->setSpacing(2);
    FHeading = new QLabel(FPane);
    FLeftOut = new QLabel(FPane);
    FLeftOut->setObjectName("lblLeftOut");
    FLeftOut->setWordWrap(true);
    FLeftOut->setStyleSheet("QLabel { background: #fff4c0; border: 1px solid #c0a000; padding: 2px; }");
    FLeftOut->hide();
    FTree = new QTreeView(FPane);
    FTree->setObjectName("trvGame");
    FTree->setUniformRowHeights(true);
    FModel = new TLayeredTreeModel(this);
    FTree->setModel(FModel);
    column->addWidget(FHeading);
    column->addWidget(FLeftOut);
    column->addWidget(FTree, 1);
    FPane->hide();

    mniOpenGameFolder = MakeAction(this, "mniOpenGameFolder", "Open &Game Folder...", {},
                                   "Layer every archive of a game folder by priority");
    connect(mniOpenGameFolder, &QAction::triggered, this, Guarded([this] { OpenGameFolder(); }));
    actOnlyConflicts = MakeAction(this, "actOnlyConflicts", "Only &Conflicts", {},
                                  "Show only the files more than one archive holds");
    actOnlyConflicts->setCheckable(true);
    connect(actOnlyConflicts, &QAction::toggled, this, [this](bool on) {
        FModel->SetOnlyConflicts(on);
        if (on) FTree->expandToDepth(1);  // not all: a game holds millions of paths
    });
    actVersions = MakeAction(this, "actVersions", "&Versions...", {}, "Every archive's version of this path");
    connect(actVersions, &QAction::triggered, this, Guarded([this] { ShowVersions(); }));
    actViewWinner = MakeAction(this, "actViewWinner", "&View", {}, "View the version the game uses");
    connect(actViewWinner, &QAction::triggered, this, Guarded([this] { ViewCurrent(); }));

    actExtractWinner = MakeAction(this, "actExtractWinner", "&Extract...", {}, "Extract the version the game uses");
    connect(actExtractWinner, &QAction::triggered, this, Guarded([this] { ExtractCurrent(); }));

    FPopup = new QMenu(FTree);
    FPopup->addAction(actViewWinner);
    FPopup->addAction(actExtractWinner);
    FPopup->addAction(actVersions);
    FPopup->addSeparator();
    FPopup->addAction(actOnlyConflicts);
    FTree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FTree, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex row = FTree->indexAt(at);
        if (row.isValid()) FTree->setCurrentIndex(row);
        UpdateOwnCommands();
        FPopup->popup(FTree->viewport()->mapToGlobal(at));
    });
    connect(FTree, &QTreeView::activated, this, Guarded([this](const QModelIndex&) { ViewCurrent(); }));
}

TGameControl::~TGameControl() {
    // The worker reports to this object: it ends before this does.
    if (FWorker) FWorker->wait();
    delete FWorker;
}

std::vector<TPlacedCommand> TGameControl::Commands() const {
    return {{{TCommandMenu::File, 0, 2}, mniOpenGameFolder}, {{TCommandMenu::View, 1, 0}, actOnlyConflicts}};
}

void TGameControl::UpdateCommands(const TCommandContext&) { UpdateOwnCommands(); }

TGameStatus TGameControl::Status() const {
    TGameStatus status;
    status.Scanning = FWorker != nullptr;
    status.ViewShown = FModel->Tree() != nullptr;
    const QModelIndex current = FTree->currentIndex();
    status.RowSelected = status.ViewShown && current.isValid();
    status.FileRow = status.RowSelected && !FModel->Tree()->View->IsDirectory(FModel->NodeOf(current));
    return status;
}

void TGameControl::UpdateOwnCommands() {
    const TGameCommandStates states = GameCommandRules(Status());
    mniOpenGameFolder->setEnabled(states.OpenGameFolder);
    actOnlyConflicts->setEnabled(states.OnlyConflicts);
    actVersions->setEnabled(states.Versions);
    actViewWinner->setEnabled(states.View);
    actExtractWinner->setEnabled(states.View);
}

void TGameControl::OpenGameFolder() {
    QString folder = GetGamePath();
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QFileDialog::getExistingDirectory(FWindow, "Open Game Folder", QDir::homePath());
    if (!folder.isEmpty()) OpenFolder(folder);
}

void TGameControl::OpenFolder(const QString& folder) {
    if (FWorker) return;
    emit statusChanged("Reading the archives of " + QDir::toNativeSeparators(folder) + "...");
    const std::string path = QDir::cleanPath(folder).toStdString();
    const QPointer<TGameControl> control(this);
    FWorker = QThread::create([control, path] {
        std::shared_ptr<TLayeredTree> tree;
        QString error;
        try {
            tree = BuildLayeredTree(path);
        } catch (const std::exception& failure) {
            error = DecodeArchiveText(failure.what());
        }
        // Shown by the window's thread once it gets to it.
        QMetaObject::invokeMethod(
            control.data(), [control, tree, error] { if (control) control->Finished(tree, error); },
            Qt::QueuedConnection);
    });
    FWorker->start();
    UpdateOwnCommands();
}

void TGameControl::Finished(std::shared_ptr<TLayeredTree> tree, const QString& error) {
    if (FWorker) FWorker->wait();  // it has posted its result: it ends at once
    delete FWorker;
    FWorker = nullptr;
    UpdateOwnCommands();
    if (!tree) {
        emit statusChanged({});
        ShowErrorBox(error);
        return;
    }
    FModel->SetTree(tree);
    const QString folder = QDir::toNativeSeparators(QString::fromStdString(tree->Folder));
    const size_t archives = tree->View->Layers().size();
    FHeading->setText(QString("Game folder %1: %2 archive(s) layered by priority").arg(folder).arg(archives));
    const QString leftOut = LeftOutText();
    FLeftOut->setText(leftOut);
    FLeftOut->setToolTip(AllLeftOut(*tree));
    FLeftOut->setVisible(!leftOut.isEmpty());
    FPane->show();
    FTree->header()->resizeSection(TLayeredTreeModel::ColName, 200);
    // The Archive column as wide as its longest text, a tie's mark included.
    QFont bold = FTree->font();
    bold.setBold(true);
    int archiveWidth = 0;
    for (const TLayer& layer : tree->View->Layers())
        archiveWidth = std::max(archiveWidth, QFontMetrics(bold).horizontalAdvance(
                                                  QString::fromStdString(PathBelowFolder(layer.Path, tree->Folder))));
    FTree->header()->resizeSection(TLayeredTreeModel::ColArchive,
                                   archiveWidth + QFontMetrics(bold).horizontalAdvance(" (tie)") + 16);
    FTree->expandToDepth(0);
    if (actOnlyConflicts->isChecked()) FTree->expandToDepth(1);
    emit statusChanged(QString("%1: %2 archive(s)").arg(folder).arg(archives));
    UpdateOwnCommands();
    emit layeredViewShown();
}

QString TGameControl::LeftOutText() const {
    const TLayeredTree* tree = FModel->Tree();
    if (!tree || tree->View->LeftOut().empty()) return {};
    // A few named in full; the rest counted (the tooltip names every one).
    constexpr size_t Named = 5;
    const std::vector<TLeftOut>& leftOut = tree->View->LeftOut();
    QStringList parts;
    for (size_t i = 0; i < leftOut.size() && i < Named; ++i)
        parts << QString::fromStdString(PathBelowFolder(leftOut[i].Path, tree->Folder)) + ": " +
                     DecodeArchiveText(leftOut[i].Reason);
    QString text = QString("Left out %1 file(s): ").arg(leftOut.size()) + parts.join("; ");
    if (leftOut.size() > Named) text += QString("; and %1 more").arg(leftOut.size() - Named);
    return text;
}

void TGameControl::ViewCurrent() {
    const TLayeredTree* tree = FModel->Tree();
    const QModelIndex current = FTree->currentIndex();
    if (!tree || !current.isValid()) return;
    const uint32_t node = FModel->NodeOf(current);
    if (tree->View->IsDirectory(node)) {
        FTree->setExpanded(current, !FTree->isExpanded(current));
        return;
    }
    const uint32_t winner = tree->View->FirstVersion(node);
    try {
        OpenEntryViewer(tree->View->VornOf(winner), tree->View->OffsetOf(winner));
    } catch (const std::exception& error) {
        const QString path = DecodeArchiveText(tree->View->PathOf(node));
        throw std::runtime_error((path + ": " + DecodeArchiveText(error.what())).toStdString());
    }
}

void TGameControl::ShowVersions() {
    const TLayeredTree* tree = FModel->Tree();
    const QModelIndex current = FTree->currentIndex();
    if (!tree || !current.isValid()) return;
    const uint32_t node = FModel->NodeOf(current);
    // The dialog keeps the view it lists, whatever the pane shows later.
    const std::shared_ptr<TLayeredTree> kept = FModel->SharedTree();
    const auto view = Guarded([kept, node](int row) {
        uint32_t version = kept->View->FirstVersion(node);
        for (int i = 0; i < row && version != TLayeredView::None; ++i) version = kept->View->NextVersion(version);
        if (version == TLayeredView::None || kept->View->VornOf(version).IsDirectory(kept->View->OffsetOf(version)))
            return;
        OpenEntryViewer(kept->View->VornOf(version), kept->View->OffsetOf(version));
    });
    auto* dialog = new TVersionsDialog(DecodeArchiveText(tree->View->PathOf(node)),
                                       VersionRows(*tree->View, node, tree->Folder), view, FWindow);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}

void TGameControl::ExtractCurrent(QString folder) {
    const TLayeredTree* tree = FModel->Tree();
    const QModelIndex current = FTree->currentIndex();
    if (!tree || !current.isValid()) return;
    const TLayeredView& view = *tree->View;
    const uint32_t node = FModel->NodeOf(current);
    if (view.IsDirectory(node)) return;
    const uint32_t winner = view.FirstVersion(node);
    const uint32_t layer = view.LayerOf(winner);
    const QString archive = QString::fromStdString(view.Layers()[layer].Path);
    // The run opens the archive afresh: the view's offsets only fit the file it read.
    if (const std::optional<std::string> change = view.ChangedOnDisk(layer))
        throw std::runtime_error(archive.toStdString() + ": changed since the folder was read (" + *change + ")");
    if (folder.isEmpty()) folder = QFileDialog::getExistingDirectory(FWindow, "Extract To", QDir::homePath());
    if (folder.isEmpty()) return;
    const TVornFile& vorn = view.VornOf(winner);
    const uint32_t offset = view.OffsetOf(winner);
    const std::string name = vorn.GetName(offset);
    TExtractSource source;
    source.CurrentFolder = vorn.GetParentOffset(offset);
    source.RowCount = 1;
    source.SelectedRows.push_back(
        {offset, static_cast<uint16_t>(GetFileIconIndex(name)), DecodeArchiveText(name), std::nullopt});
    ExtractOptions options;
    options.Scope = esSelected;
    options.FolderNames = fnNone;
    FExtraction.StartExtractionOf(archive, folder, options, source);
}
