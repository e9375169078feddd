// A read-only text box for entries of any size: lines wrap at the right edge,
// and only the rows on screen are laid out and painted. The scroll bar counts
// bytes, like a position in the file, so it never needs the whole layout.
#pragma once

#include "viewers/TextRows.h"

#include <QAbstractScrollArea>
#include <QStringList>

#include <memory>

class TSourceGrowth;
class TTextCheck;

class TTextView : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit TTextView(QWidget* parent = nullptr);

    // Takes the entry's bytes and shows them from the first row.
    void SetText(TDataBuffer buffer);
    // The same for bytes read as the rows on screen need them; a large text
    // is checked (its end, its encoding) off the window's thread. A source
    // still decoding shows what is ready and grows as it decodes.
    void SetSource(std::shared_ptr<TByteSource> source);
    // Whether the source is still decoding.
    bool Loading() const { return FGrowth != nullptr; }
    // Whether a check of the text is still running.
    bool Checking() const { return FCheck != nullptr; }
    const TTextRows& Rows() const { return FRows; }

    // Byte offset of the row at the top of the view.
    int64_t TopRow() const { return FTop; }
    // Full rows that fit in the view.
    int VisibleRows() const;
    // The rows on screen, one per line, as painted.
    QStringList VisibleTexts() const;

    void SelectAll();
    QString SelectedText() const;
    // The offset of the character under a point of the view.
    int64_t OffsetAt(const QPoint& point) const;

signals:
    // A read failed (reported once, after the paint that met it).
    void ReadFailed(const QString& message);
    // The source decoded this far; `ready` equals `size` at the end.
    void LoadProgress(qint64 ready, qint64 size);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void UpdateLayout();
    void Checked(qint64 length, bool utf8, const QString& error);
    void Grown(qint64 ready);
    void FitScrollShift();
    void ReportReadError();
    void OnScrollAction(int action);
    int64_t StepRows(int64_t row, int count) const;
    void ScrollToRow(int64_t row);
    int ScrollValue(int64_t offset) const { return int(offset >> FScrollShift); }

    TTextRows FRows;
    int64_t FTop = 0;
    int64_t FScrollMax = 0;
    int FScrollShift = 0;  // scroll bar values are offsets shifted down to fit an int
    int64_t FAnchor = 0;   // selection: from the anchor to the cursor
    int64_t FCursor = 0;
    qreal FCellWidth = 1;
    int FLineHeight = 1;
    int FWheelRemainder = 0;
    TTextCheck* FCheck = nullptr;
    TSourceGrowth* FGrowth = nullptr;
    bool FErrorReported = false;
};
