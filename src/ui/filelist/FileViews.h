// The two views of the file list, sharing one model and one selection model:
// a table for the Details style and an icon/list view for the other three.
// Both do type-ahead with the list's own match rule, report Enter and
// Backspace to the window and drag rows out (TFileViewBehaviour).
#pragma once

#include <QElapsedTimer>
#include <QListView>
#include <QTreeView>

#include <optional>

class TFileListModel;

// Type-ahead for one view: typed characters within the keyboard interval
// extend the search text and may stay on the current row; a new search
// starts after it, wrapping round at the end.
class TTypeAhead {
public:
    void Search(QAbstractItemView* view, const QString& typed);

private:
    QString FText;
    QElapsedTimer FTimer;
};

// The pointer side of dragging rows out, shared by both views: where the
// last button went down, and a pop-up menu held back while the right button
// is down, so that a right-button drag can start before the menu would open.
class TDragOutTracker {
public:
    // `onSelectedRow`: the press hit a selected row without a modifier key,
    // so it may become a drag of the whole selection.
    void Press(const QMouseEvent* event, bool onSelectedRow = false);
    // True while such a press is pending: moves below the drag distance must
    // not reach the view, whose drag-selecting would shrink the selection to
    // the row under the pointer before the drag starts.
    bool HoldsMove(const QMouseEvent* event) const;
    // True when the move starts a drag (the held-back menu is dropped then).
    bool Move(const QAbstractItemView* view, const QMouseEvent* event);
    // A menu asked for by the mouse while the right button is down waits
    // for the release; true when it was held back.
    bool HoldBackMenu(const QEvent* event);
    // The position of a held-back menu to show now, if any.
    std::optional<QPoint> Release(const QMouseEvent* event);

private:
    QPoint FPressedAt;
    bool FRightHeld = false;
    bool FOnSelectedRow = false;
    std::optional<QPoint> FMenuAt;
};

// Whether a press on `view` hits a selected row without a modifier key.
bool PressHitsSelection(const QAbstractItemView* view, const QMouseEvent* event);

// The requests a list view makes of the window, one object per view.
class TFileViewRequests : public QObject {
    Q_OBJECT
signals:
    void activateRequested();
    void parentRequested();
    // A button was held past the drag threshold over selected rows.
    void dragOutRequested();
};

// What both list views add to their Qt view: type-ahead, Enter and
// Backspace reported as requests, rows dragged out, and the pop-up menu
// held back while the right button may still start a drag.
template <class TQtView>
class TFileViewBehaviour : public TQtView {
public:
    explicit TFileViewBehaviour(QWidget* parent);
    void keyboardSearch(const QString& search) override;
    TFileViewRequests* Requests() { return &FRequests; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    TFileViewRequests FRequests;
    TTypeAhead FTypeAhead;
    TDragOutTracker FDragOut;
};

class TFileDetailsView : public TFileViewBehaviour<QTreeView> {
    Q_OBJECT
public:
    explicit TFileDetailsView(QWidget* parent = nullptr);
};

class TFileIconView : public TFileViewBehaviour<QListView> {
    Q_OBJECT
public:
    explicit TFileIconView(QWidget* parent = nullptr);

    enum TStyle { BigIcons, SmallIcons, List, Thumbnails };
    // Big icons: 32-pixel icons in cells, captions centred under them on up
    // to two lines; thumbnails the same with 96-pixel pictures. Small icons
    // and list: 16-pixel icons, captions beside them on one line. `scale`
    // widens the cells for larger fonts.
    void SetStyle(TStyle style, double scale);
    // The first and last rows on screen in the icon styles ({0, -1}: none,
    // or not laid out yet).
    std::pair<int, int> VisibleRows() const;
    // The option a row's caption is drawn with, as the view draws it.
    QStyleOptionViewItem CaptionOption(const QModelIndex& index) const;

signals:
    // Scrolled or resized: other rows may be on screen.
    void visibleRowsChanged();

protected:
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;
    // Keeps the vertical step at one row, so a wheel notch moves the
    // desktop's lines-per-notch as rows in every style.
    void updateGeometries() override;
};

// True when a move with the left or right button held, `pressedAt` being
// where the last button went down, should start dragging rows out.
bool StartsDragOut(const QAbstractItemView* view, const QMouseEvent* event, const QPoint& pressedAt);

enum class TListKey { None, Activate, Parent };
// What a key press in the file list asks the window for.
TListKey ClassifyListKey(const QKeyEvent* event);
