/*
 * A Find field sits above the file list, and each change of its text goes to SetFindText. When a
 * layered node is current, that hands the text to the layered search; otherwise it starts a search
 * of the session's current archive. Before the first search of a series the current listing is
 * noted. Emptying the field, pressing Escape or calling CloseFind stops the search and puts that
 * folder and its marked rows back. Batches from the session's find run are appended to the list as
 * they arrive, and the status line counts the rows; DropFind ends the search but restores nothing.
 */
#include "ui/find/FindBar.h"

#include "app/browse/BrowseSession.h"
#include "app/find/FindRules.h"
#include "ui/shared/CommandGuard.h"
#include "ui/shared/LayeredFind.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

TFindBar::TFindBar(TBrowseSession& session, IResultsList& list, const TFileTypeLookup& types,
                   std::function<void(uint32_t)> listFolder, QWidget* parent)
    : QWidget(parent), FSession(session), FList(list), FTypes(types), FListFolder(std::move(listFolder)) {
    setObjectName("pnlFind");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(new QLabel(QStringLiteral("Find:"), this));
    edtFind = new QLineEdit(this);
    edtFind->setObjectName("edtFind");
    edtFind->setClearButtonEnabled(true);
    edtFind->setPlaceholderText(QStringLiteral("Name, wildcard (*.raw) or path (art\\*.raw)"));
    edtFind->installEventFilter(this);
    layout->addWidget(edtFind, 1);
    hide();
    connect(edtFind, &QLineEdit::textChanged, this,
            Guarded([this](const QString& text) { SetFindText(text); }));
    connect(&FSession.Find(), &TFindRun::batchFound, this, &TFindBar::FindBatchFound);
    connect(&FSession.Find(), &TFindRun::finished, this, &TFindBar::FindFinished);

    actFind = MakeAction(this, "actFind", "&Find...", QKeySequence::Find,
                         "Find entries by name in every folder of the active vorn");
    actCloseFind = MakeAction(this, "actCloseFind", "Close Find", QKeySequence(Qt::Key_Escape));
    // Escape fires only while focus is in the widget the action is added to, or in one of its
    // children.
    actCloseFind->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    parent->addAction(actCloseFind);  // Escape leaves Find from the field and from the results
    connect(actFind, &QAction::triggered, this, Guarded([this] { ShowFind(); }));
    connect(actCloseFind, &QAction::triggered, this, Guarded([this] { CloseFind(); }));
}

// Only Find is placed in a menu; Close Find works through its shortcut alone.
std::vector<TPlacedCommand> TFindBar::Commands() const { return {{{TCommandMenu::Actions, 1, 0}, actFind}}; }

void TFindBar::UpdateCommands(const TCommandContext& context) {
    const TFindCommandStates states = FindCommandRules(context);
    actFind->setEnabled(states.Find);
    actCloseFind->setEnabled(states.CloseFind);
}

bool TFindBar::Running() const {
    return FSession.Find().Running() || (FLayered && FLayered->LayeredFindRunning());
}

// This is non-null only when a layered search was set and the session's status names a layered
// node.
ILayeredFind* TFindBar::LayeredSearch() const { return FSession.Status().LayeredNode ? FLayered : nullptr; }

void TFindBar::ShowFind() {
    if (!FSession.Current() && !LayeredSearch()) return;
    show();
    edtFind->setFocus();
    edtFind->selectAll();
    emit shownChanged();
}

void TFindBar::SetFindText(const QString& text) {
    // Text from a caller is first put into the field; the field's textChanged then calls back here
    // with equal text, so the search starts only once.
    if (edtFind->text() != text) {
        edtFind->setText(text);  // comes back here through textChanged
        return;
    }
    if (ILayeredFind* layered = LayeredSearch()) {
        if (text.isEmpty()) {
            layered->StopLayeredFind();
            PutListingBack();
            emit statusChanged(QString());
            return;
        }
        // The listing is noted only before the first search of a series, so every later change
        // still returns to the folder that was listed before Find.
        if (!FListingBeforeFind) RememberListing();
        layered->StartLayeredFind(text, [this] { ShowFindStatus(); });
        ShowFindStatus();
        return;
    }
    if (!FSession.Current()) return;
    if (text.isEmpty()) {
        FSession.StopFind();
        PutListingBack();
        emit statusChanged(QString());
        return;
    }
    if (!FListingBeforeFind) RememberListing();
    // The list becomes a results listing before the search starts, so the first batch has
    // somewhere to go.
    FList.StartResults(FSession.Current(), FTypes);
    FSession.StartFind(text);
    ShowFindStatus();
}

void TFindBar::RememberListing() {
    FListingBeforeFind = TListingBefore{FSession.CurrentFolder(), FList.MarkListing()};
}

void TFindBar::PutListingBack() {
    if (!FListingBeforeFind) return;
    // The note is copied and cleared first, so a second call does nothing. The folder is listed
    // before RestoreListing so that the marked offsets are matched against that folder's rows.
    const TListingBefore before = *FListingBeforeFind;
    FListingBeforeFind.reset();
    FListFolder(before.Folder);
    FList.RestoreListing(before.Rows);
}

void TFindBar::FindBatchFound(const TFindBatch& batch) {
    FList.AppendResults(batch);
    ShowFindStatus();
}

void TFindBar::FindFinished(const TFindSummary&) {
    // Rows that came after a header click join the order now.
    const TResultsOrder& order = FSession.ResultsOrder();
    // A negative column leaves the rows in the order they were found.
    if (order.Column >= 0) FList.SortResults(order.Column, order.Descending);
    ShowFindStatus();
}

void TFindBar::ShowFindStatus() {
    const qulonglong count = FList.RowCount();
    // Example: 1 row gives "1 entry matched", and 12 rows while the search still runs give "12
    // entries matched so far...".
    QString text =
        count == 1 ? QStringLiteral("1 entry matched") : QStringLiteral("%1 entries matched").arg(count);
    if (Running()) text += QStringLiteral(" so far...");
    emit statusChanged(text);
}

void TFindBar::RestoreFindStatus() {
    if (FList.ShowsFound()) ShowFindStatus();
}

void TFindBar::CloseFind() {
    if (!Shown()) return;
    // Focus is checked before the field is cleared, since clearing lists the folder again and
    // hiding the field moves focus.
    const bool hadFocus = edtFind->hasFocus() || FList.ListHasFocus();
    edtFind->clear();  // puts the listing back
    hide();
    if (hadFocus) FList.FocusList();
    emit shownChanged();
}

void TFindBar::DropFind() {
    FSession.StopFind();
    if (FLayered) FLayered->StopLayeredFind();
    FListingBeforeFind.reset();
    // The searches are stopped and the note is dropped even when the field is already hidden.
    if (isHidden()) return;
    {
        // Blocking textChanged keeps SetFindText from running, so no listing is put back.
        const QSignalBlocker quiet(edtFind);
        edtFind->clear();
    }
    hide();
    emit statusChanged(QString());
    emit shownChanged();
}

bool TFindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edtFind && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            // Escape is handled here and consumed, so the field never receives it.
            RunCommand([this] { CloseFind(); });
            return true;
        }
        // Down or Tab moves into the first row of the results when there is one; with an empty
        // list, Tab keeps its usual focus move.
        if ((key->key() == Qt::Key_Down || key->key() == Qt::Key_Tab) && FList.RowCount() > 0) {
            FList.FocusFirstRow();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
