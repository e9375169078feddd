/*
 * Compares the current open archive or game folder with another on a worker thread and shows the
 * differences in a tree view that takes the file list's place. CompareWith asks for the other
 * node. CompareWithNode cancels any run, then starts a QThread whose result is posted back to the
 * window's thread. Finished accepts a result only from the newest generation. FCancel and
 * FGeneration link these steps: CancelRunning sets the old run's flag and moves the generation on.
 * CloseDifferences hands the place back to the list.
 */
#include "ui/compare/CompareControl.h"

#include "app/formats/NameDecoding.h"
#include "ui/compare/DifferencesModel.h"
#include "ui/shared/CommandGuard.h"
#include "ui/shared/ErrorBox.h"

#include <QAction>
#include <QHeaderView>
#include <QInputDialog>
#include <QMenu>
#include <QPointer>
#include <QThread>
#include <QTreeView>

#include <algorithm>

namespace {
QString Caption(const TCompareOperand& node) { return DecodeArchiveText(node.Caption); }

QString CountsText(const TDiffCounts& counts) {
    return QString("%1 added, %2 removed, %3 changed, %4 the same")
        .arg(counts.Added)
        .arg(counts.Removed)
        .arg(counts.Changed)
        .arg(counts.Same);
}
}  // namespace

TCompareControl::TCompareControl(QWidget* window, std::unique_ptr<const ICompareNodes> nodes,
                                 ICompareListPlace& place, TEntryViewer viewEntry)
    : QObject(window), FWindow(window), FNodes(std::move(nodes)), FPlace(place), FViewEntry(std::move(viewEntry)) {
    FView = new QTreeView(window);
    FView->setObjectName("lsvDifferences");
    FView->setRootIsDecorated(false);
    FView->setUniformRowHeights(true);
    FView->setAllColumnsShowFocus(true);
    FView->setSelectionBehavior(QAbstractItemView::SelectRows);
    FModel = new TDifferencesModel(this);
    FView->setModel(FModel);
    // Design widths: the path wide, the rest as their usual texts.
    const int widths[TDifferencesModel::ColumnCount] = {240, 70, 70, 80, 110, 70, 80, 110};
    for (int column = 0; column < TDifferencesModel::ColumnCount; ++column)
        FView->header()->resizeSection(column, widths[column]);
    // Stays hidden until the first result is placed by Finished.
    FView->hide();

    actCompareWith = MakeAction(this, "actCompareWith", "Co&mpare With...", {},
                                "List what differs between this archive or game folder and another open one");
    connect(actCompareWith, &QAction::triggered, this, Guarded([this] { CompareWith(); }));
    actViewOld = MakeAction(this, "actViewOld", "View &Old", {}, "View this path's entry on the old side");
    connect(actViewOld, &QAction::triggered, this, Guarded([this] { ViewSide(true); }));
    actViewNew = MakeAction(this, "actViewNew", "View &New", {}, "View this path's entry on the new side");
    connect(actViewNew, &QAction::triggered, this, Guarded([this] { ViewSide(false); }));

    FPopup = new QMenu(FView);
    FPopup->addAction(actViewOld);
    FPopup->addAction(actViewNew);
    FView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FView, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex row = FView->indexAt(at);
        // A right-click on a row makes it current so View Old/New act on it; a click on empty
        // space keeps the current row. The commands are updated before the menu opens.
        if (row.isValid()) FView->setCurrentIndex(row);
        UpdateOwnCommands();
        FPopup->popup(FView->viewport()->mapToGlobal(at));
    });
    // A double click views the new side, else the old one (a removed path).
    connect(FView, &QTreeView::activated, this, Guarded([this](const QModelIndex& row) {
                const TDifference* difference = FModel->DifferenceAt(row);
                // A removed path has no New archive and views its old side; any other difference
                // views its new side.
                if (difference) ViewSide(!difference->New.Vorn);
            }));
    connect(FView->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { UpdateOwnCommands(); });
}

TCompareControl::~TCompareControl() {
    // The workers report to this object: they end before it does.
    CancelRunning();
    for (QThread* worker : FWorkers) {
        worker->wait();
        delete worker;
    }
}

std::vector<TPlacedCommand> TCompareControl::Commands() const {
    return {{{TCommandMenu::File, 0, 3}, actCompareWith}, {{TCommandMenu::ArchivePopup, 2, 0}, actCompareWith}};
}

void TCompareControl::UpdateCommands(const TCommandContext&) { UpdateOwnCommands(); }

TCompareStatus TCompareControl::Status() const {
    TCompareStatus status;
    status.NodeCurrent = FNodes->CurrentNode() >= 0;
    status.OpenNodes = static_cast<int>(FNodes->OpenNodes().size());
    // RowCurrent is only set while the differences are shown.
    const TDifference* difference = FShown ? FModel->DifferenceAt(FView->currentIndex()) : nullptr;
    status.RowCurrent = difference != nullptr;
    status.OldIsFile = difference && difference->Old.Vorn && !difference->Old.IsDirectory();
    status.NewIsFile = difference && difference->New.Vorn && !difference->New.IsDirectory();
    return status;
}

void TCompareControl::UpdateOwnCommands() {
    const TCompareCommandStates states = CompareCommandRules(Status());
    actCompareWith->setEnabled(states.CompareWith);
    actViewOld->setEnabled(states.ViewOld);
    actViewNew->setEnabled(states.ViewNew);
}

void TCompareControl::CompareWith() {
    const std::vector<TCompareOperand> nodes = FNodes->OpenNodes();
    const int current = FNodes->CurrentNode();
    if (current < 0) return;
    QStringList captions;
    std::vector<int> positions;
    // The current node is left out of the choices. positions maps each combo item back to a node
    // index: for nodes [A, B, C] with current 1, captions are [A, C] and positions [0, 2].
    for (int i = 0; i < static_cast<int>(nodes.size()); ++i)
        if (i != current) {
            captions << Caption(nodes[i]);
            positions.push_back(i);
        }
    // With only one open node there is nothing to compare it with.
    if (positions.empty()) return;
    // Window-modal and answered through its signal: no event loop of its own.
    auto* ask = new QInputDialog(FWindow);
    ask->setObjectName("dlgCompareWith");
    ask->setAttribute(Qt::WA_DeleteOnClose);
    ask->setWindowTitle("Compare With");
    ask->setLabelText("Compare " + Caption(nodes[current]) + " (old) with (new):");
    ask->setComboBoxItems(captions);
    ask->setComboBoxEditable(false);
    connect(ask, &QInputDialog::accepted, this, Guarded([this, ask, positions] {
                // The chosen text gives a combo position, and positions turns that into the node
                // index.
                const int chosen = ask->comboBoxItems().indexOf(ask->textValue());
                if (chosen >= 0) CompareWithNode(positions[chosen]);
            }));
    ask->open();
}

void TCompareControl::CompareWithNode(int other) {
    const std::vector<TCompareOperand> nodes = FNodes->OpenNodes();
    const int current = FNodes->CurrentNode();
    // The node list is read again and checked, because it may have changed while the dialog was
    // open.
    if (current < 0 || other < 0 || other >= static_cast<int>(nodes.size()) || other == current) return;
    CancelRunning();
    const TCompareOperand oldSide = nodes[current], newSide = nodes[other];
    emit statusChanged("Comparing " + Caption(oldSide) + " with " + Caption(newSide) + "...");
    // The generation tags this run so that Finished can recognise it.
    const unsigned generation = ++FGeneration;
    FCancel = std::make_shared<std::atomic<bool>>(false);
    // The QPointer lets the posted call find out whether this control still exists when it runs.
    const QPointer<TCompareControl> control(this);
    // The worker holds its own share of the cancel flag, so it stays valid after CancelRunning
    // resets FCancel.
    QThread* worker = QThread::create([control, generation, oldSide, newSide, cancel = FCancel] {
        std::shared_ptr<const TComparison> result;
        QString error;
        try {
            result = Compare(oldSide, newSide, *cancel);
        } catch (const ECompareCancelled&) {
            // A cancelled run posts nothing.
            return;
        } catch (const std::exception& failure) {
            error = DecodeArchiveText(failure.what());
        }
        // Shown by the window's thread once it gets to it.
        QMetaObject::invokeMethod(
            control.data(),
            [control, generation, result, error] {
                if (control) control->Finished(generation, result, error);
            },
            Qt::QueuedConnection);
    });
    FWorkers.push_back(worker);
    // A finished worker removes itself from FWorkers and is deleted later, so the destructor only
    // waits for workers that are still listed.
    connect(worker, &QThread::finished, this, [this, worker] {
        FWorkers.erase(std::remove(FWorkers.begin(), FWorkers.end(), worker), FWorkers.end());
        worker->deleteLater();
    });
    worker->start();
}

void TCompareControl::Finished(unsigned generation, std::shared_ptr<const TComparison> result,
                               const QString& error) {
    // Cancelled runs never reach here; a null result means the comparison failed, and error holds
    // the message.
    if (generation != FGeneration) return;  // a later comparison replaced it
    if (!result) {
        emit statusChanged({});
        ShowErrorBox(error);
        return;
    }
    FModel->SetComparison(result);
    const QString caption = Caption(result->OldOperand()) + " -> " + Caption(result->NewOperand()) + ": ";
    emit statusChanged(caption + CountsText(result->Counts()));
    // The view replaces the list only on the first result; later results reuse the view where it
    // is.
    if (!FShown) FPlace.ShowInsteadOfList(FView);
    FShown = true;
    // The first row is made current so View Old/New have a row to act on.
    if (FModel->rowCount() > 0) FView->setCurrentIndex(FModel->index(0, 0));
    UpdateOwnCommands();
    emit differencesShown();
}

void TCompareControl::CancelRunning() {
    if (FCancel) FCancel->store(true);
    // Resetting drops only this object's reference to the flag; the worker keeps its own copy.
    FCancel.reset();
    ++FGeneration;  // whatever a cancelled run still posts is dropped
}

void TCompareControl::CloseWhenSelected(QAbstractItemView& tree) {
    // Any change of the current node in that tree, or any click on it, closes the differences.
    connect(tree.selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { CloseDifferences(); });
    connect(&tree, &QAbstractItemView::clicked, this, [this] { CloseDifferences(); });
}

void TCompareControl::CloseDifferences() {
    // A comparison still running is cancelled and its "Comparing" status cleared, even when no
    // earlier differences are shown.
    if (Comparing()) {
        CancelRunning();
        emit statusChanged({});
    }
    if (!FShown) return;
    FShown = false;
    emit statusChanged({});  // the counts were the comparison's
    FPlace.ShowListAgain(FView);
    // The model is emptied only after the view has been handed back to the list.
    FModel->SetComparison(nullptr);
    UpdateOwnCommands();
}

void TCompareControl::ViewSide(bool oldSide) {
    const TDifference* difference = FModel->DifferenceAt(FView->currentIndex());
    if (!difference) return;
    const TDiffSide& side = oldSide ? difference->Old : difference->New;
    // A side the path is missing from, or a directory, has nothing to view.
    if (!side.Vorn || side.IsDirectory()) return;
    try {
        FViewEntry(*side.Vorn, side.Offset);
    } catch (const std::exception& error) {
        // As with the file list, a viewer error is reported with the path of the current
        // difference in front of it.
        const QString path = DecodeArchiveText(std::string(FModel->Comparison()->Path(FView->currentIndex().row())));
        throw std::runtime_error((path + ": " + DecodeArchiveText(error.what())).toStdString());
    }
}
