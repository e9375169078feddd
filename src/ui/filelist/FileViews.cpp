#include "ui/filelist/FileViews.h"

#include "ui/shared/DragThreshold.h"
#include "ui/filelist/FileListModel.h"

#include <QApplication>
#include <QHeaderView>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

void TTypeAhead::Search(QAbstractItemView* view, const QString& typed) {
    const auto* model = qobject_cast<const TFileListModel*>(view->model());
    if (!model || typed.isEmpty()) return;
    const bool continuing = FTimer.isValid() && FTimer.elapsed() < QApplication::keyboardInputInterval();
    FText = continuing ? FText + typed : typed;
    FTimer.start();

    const QModelIndex current = view->currentIndex();
    const int start = !current.isValid() ? 0 : continuing ? current.row() : current.row() + 1;
    const int row = model->FindByPrefix(FText, start, true);
    if (row < 0) return;
    const QModelIndex found = model->index(row, 0);
    view->selectionModel()->setCurrentIndex(found,
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view->scrollTo(found);
}

TListKey ClassifyListKey(const QKeyEvent* event) {
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier) return TListKey::None;
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return TListKey::Activate;
        case Qt::Key_Backspace:
            return TListKey::Parent;
        default:
            return TListKey::None;
    }
}

bool StartsDragOut(const QAbstractItemView* view, const QMouseEvent* event, const QPoint& pressedAt) {
    if (!(event->buttons() & (Qt::LeftButton | Qt::RightButton))) return false;
    if (!DragThresholdPassed(pressedAt, event->position().toPoint())) return false;
    return view->selectionModel() && view->selectionModel()->hasSelection();
}

bool PressHitsSelection(const QAbstractItemView* view, const QMouseEvent* event) {
    if (event->modifiers() != Qt::NoModifier || !view->selectionModel()) return false;
    const QModelIndex index = view->indexAt(event->position().toPoint());
    return index.isValid() && view->selectionModel()->isSelected(index);
}

void TDragOutTracker::Press(const QMouseEvent* event, bool onSelectedRow) {
    FPressedAt = event->position().toPoint();
    FRightHeld = event->button() == Qt::RightButton;
    FOnSelectedRow = onSelectedRow && (event->button() == Qt::LeftButton || FRightHeld);
    FMenuAt.reset();
}

bool TDragOutTracker::HoldsMove(const QMouseEvent* event) const {
    return FOnSelectedRow && (event->buttons() & (Qt::LeftButton | Qt::RightButton));
}

bool TDragOutTracker::Move(const QAbstractItemView* view, const QMouseEvent* event) {
    if (!StartsDragOut(view, event, FPressedAt)) return false;
    FMenuAt.reset();
    FRightHeld = false;
    FOnSelectedRow = false;
    return true;
}

bool TDragOutTracker::HoldBackMenu(const QEvent* event) {
    if (event->type() != QEvent::ContextMenu || !FRightHeld) return false;
    const auto* menu = static_cast<const QContextMenuEvent*>(event);
    if (menu->reason() != QContextMenuEvent::Mouse) return false;
    FMenuAt = menu->pos();
    return true;
}

std::optional<QPoint> TDragOutTracker::Release(const QMouseEvent* event) {
    if (!(event->buttons() & (Qt::LeftButton | Qt::RightButton))) FOnSelectedRow = false;
    if (event->button() != Qt::RightButton) return std::nullopt;
    FRightHeld = false;
    return std::exchange(FMenuAt, std::nullopt);
}

namespace {
// Measuring a row must not read the detail fields of rows nobody looks at,
// so the detail columns are measured on a sample text instead of the row.
class TDetailsDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (index.column() < ColRatio) return QStyledItemDelegate::sizeHint(option, index);
        const QFontMetrics metrics(option.font);
        return {metrics.horizontalAdvance(QStringLiteral("DEADBEEF")) + 8, metrics.height() + 2};
    }
};

// With uniform sizes every item takes the size of one item measured once; it
// is made the grid cell's width, so names are cut at the cell and not at the
// width of whichever name was measured. In the big-icon style the caption is
// centred under the icon and wraps to a second line before it is elided.
class TIconDelegate : public QStyledItemDelegate {
public:
    explicit TIconDelegate(QListView* view) : QStyledItemDelegate(view), FView(view) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (FView->gridSize().isValid()) {
            size.setWidth(FView->gridSize().width() - 6);
            if (FView->viewMode() == QListView::IconMode) size.setHeight(FView->gridSize().height() - 4);
        }
        return size;
    }
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (FView->viewMode() != QListView::IconMode) return;
        option->displayAlignment = Qt::AlignHCenter | Qt::AlignTop;
        option->features |= QStyleOptionViewItem::WrapText;
        option->textElideMode = Qt::ElideRight;
        option->text = CaptionLines(option->text, option->fontMetrics, CaptionWidth());
    }

    // The caption on at most two lines, broken anywhere when a word is too
    // long for the cell (the style would break at spaces only), the second
    // line elided when the name needs more.
    static QString CaptionLines(const QString& text, const QFontMetrics& metrics, int width) {
        if (metrics.horizontalAdvance(text) <= width) return text;
        qsizetype end = 1;  // the first line: as many characters as fit
        while (end < text.size() && metrics.horizontalAdvance(text.left(end + 1)) <= width) ++end;
        if (end > 1 && text.at(end - 1).isHighSurrogate()) --end;
        if (text.at(end) != QLatin1Char(' ')) {
            // After the last space that fits, when there is one.
            const qsizetype space = text.lastIndexOf(QLatin1Char(' '), end - 1);
            if (space > 0) end = space + 1;
        }
        return text.left(end).trimmed() + QLatin1Char('\n') +
               metrics.elidedText(text.mid(end).trimmed(), Qt::ElideRight, width);
    }

    // The width the style gives the caption inside the cell.
    int CaptionWidth() const {
        const int margin = FView->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, FView) + 1;
        return std::max(1, FView->gridSize().width() - 6 - 2 * margin - 2);
    }

private:
    QListView* FView;
};

// Across the whole width: past the last column the header goes on as an
// empty section instead of leaving the view's background.
class TFillingHeader : public QHeaderView {
public:
    using QHeaderView::QHeaderView;

protected:
    void paintEvent(QPaintEvent* event) override {
        QHeaderView::paintEvent(event);
        const int end = length() - offset();
        if (end >= viewport()->width()) return;
        QPainter painter(viewport());
        QStyleOptionHeader option;
        initStyleOption(&option);
        option.rect = QRect(end, 0, viewport()->width() - end, viewport()->height());
        option.section = count();
        option.position = QStyleOptionHeader::End;
        option.state = QStyle::State_Raised | (isEnabled() ? QStyle::State_Enabled : QStyle::State_None);
        style()->drawControl(QStyle::CE_Header, &option, &painter, this);
    }
};
}  // namespace

template <class TQtView>
TFileViewBehaviour<TQtView>::TFileViewBehaviour(QWidget* parent) : TQtView(parent) {
    this->setSelectionMode(QAbstractItemView::ExtendedSelection);
    this->setEditTriggers(QAbstractItemView::NoEditTriggers);
    this->setContextMenuPolicy(Qt::CustomContextMenu);
}

template <class TQtView>
void TFileViewBehaviour<TQtView>::keyboardSearch(const QString& search) {
    FTypeAhead.Search(this, search);
}

template <class TQtView>
void TFileViewBehaviour<TQtView>::keyPressEvent(QKeyEvent* event) {
    switch (ClassifyListKey(event)) {
        case TListKey::Activate:
            emit FRequests.activateRequested();
            return;
        case TListKey::Parent:
            emit FRequests.parentRequested();
            return;
        case TListKey::None:
            TQtView::keyPressEvent(event);
            return;
    }
}

template <class TQtView>
void TFileViewBehaviour<TQtView>::mousePressEvent(QMouseEvent* event) {
    FDragOut.Press(event, PressHitsSelection(this, event));
    TQtView::mousePressEvent(event);
}

template <class TQtView>
void TFileViewBehaviour<TQtView>::mouseMoveEvent(QMouseEvent* event) {
    if (FDragOut.Move(this, event)) {
        emit FRequests.dragOutRequested();
        return;
    }
    if (FDragOut.HoldsMove(event)) return;
    TQtView::mouseMoveEvent(event);
}

template <class TQtView>
void TFileViewBehaviour<TQtView>::mouseReleaseEvent(QMouseEvent* event) {
    TQtView::mouseReleaseEvent(event);
    if (const std::optional<QPoint> menuAt = FDragOut.Release(event))
        emit this->customContextMenuRequested(*menuAt);
}

template <class TQtView>
bool TFileViewBehaviour<TQtView>::viewportEvent(QEvent* event) {
    if (FDragOut.HoldBackMenu(event)) return true;
    return TQtView::viewportEvent(event);
}

template class TFileViewBehaviour<QTreeView>;
template class TFileViewBehaviour<QListView>;

TFileDetailsView::TFileDetailsView(QWidget* parent) : TFileViewBehaviour<QTreeView>(parent) {
    setHeader(new TFillingHeader(Qt::Horizontal, this));
    setItemDelegate(new TDetailsDelegate(this));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(false);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
}

TFileIconView::TFileIconView(QWidget* parent) : TFileViewBehaviour<QListView>(parent) {
    // Uniform sizes keep the layout from asking every row for its size.
    setUniformItemSizes(true);
    // Whole rows, as in Details: the commands read the selected rows, which
    // a selection of the name cell alone would leave empty.
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setItemDelegate(new TIconDelegate(this));
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
}

void TFileIconView::SetStyle(TStyle style, double scale) {
    const bool big = style == BigIcons || style == Thumbnails;
    const int picture = style == Thumbnails ? 96 : big ? 32 : 16;
    setViewMode(big ? QListView::IconMode : QListView::ListMode);
    setIconSize(QSize(picture, picture));
    setFlow(style == List ? QListView::TopToBottom : QListView::LeftToRight);
    setWrapping(true);
    const int designWidth = style == Thumbnails ? 116 : big ? 80 : style == List ? 160 : 130;
    const int width = std::max(int(designWidth * scale + 0.5), style == Thumbnails ? 116 : 0);
    // Big icons: the picture, two caption lines and the focus frame's margins.
    setGridSize(big ? QSize(width, picture + 2 * fontMetrics().lineSpacing() + 14) : QSize(width, 20));
    setWordWrap(big);
    setTextElideMode(Qt::ElideRight);
}

QStyleOptionViewItem TFileIconView::CaptionOption(const QModelIndex& index) const {
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    static_cast<TIconDelegate*>(itemDelegate())->initStyleOption(&option, index);
    return option;
}

std::pair<int, int> TFileIconView::VisibleRows() const {
    const int rows = model() ? model()->rowCount() : 0;
    if (rows == 0 || !visualRect(model()->index(0, 0)).isValid()) return {0, -1};
    // Left-to-right flow: a row's cell never lies above an earlier row's.
    const auto firstBelow = [&](auto isBelow) {
        int low = 0, high = rows;
        while (low < high) {
            const int middle = low + (high - low) / 2;
            if (isBelow(visualRect(model()->index(middle, 0))))
                high = middle;
            else
                low = middle + 1;
        }
        return low;
    };
    const int first = firstBelow([](const QRect& cell) { return cell.bottom() >= 0; });
    const int height = viewport()->height();
    const int end = firstBelow([height](const QRect& cell) { return cell.top() >= height; });
    return {first, end - 1};
}

void TFileIconView::scrollContentsBy(int dx, int dy) {
    TFileViewBehaviour<QListView>::scrollContentsBy(dx, dy);
    emit visibleRowsChanged();
}

void TFileIconView::resizeEvent(QResizeEvent* event) {
    TFileViewBehaviour<QListView>::resizeEvent(event);
    emit visibleRowsChanged();
}

// Runs after every layout (resize, style, zoom, new rows). The icon styles
// scroll by pixels, where the list view's own step is tiny: a row of cells
// there; the list styles scroll by rows already.
void TFileIconView::updateGeometries() {
    TFileViewBehaviour<QListView>::updateGeometries();
    const bool byPixels = viewMode() == QListView::IconMode || verticalScrollMode() == ScrollPerPixel;
    verticalScrollBar()->setSingleStep(byPixels ? std::max(1, gridSize().height() + spacing()) : 1);
}
