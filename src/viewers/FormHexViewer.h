// The hex viewer window: a dump of any entry, 16 bytes per row, painting only
// the rows on screen so that an entry of any size opens and scrolls at once.
#pragma once

#include "archive/VornFile.h"

#include <memory>

#include <QColor>
#include <QWidget>

class QFrame;
class QLabel;
class QScrollBar;
class QWheelEvent;
class TByteSource;
class TSourceGrowth;

class TfrmViewerHex : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor Color1 READ Color1 WRITE SetColor1)
    Q_PROPERTY(QColor Color2 READ Color2 WRITE SetColor2)

public:
    // Row height of the dump in pixels.
    static constexpr int kLineHeight = 13;

    explicit TfrmViewerHex(QWidget* parent = nullptr);
    ~TfrmViewerHex() override;

    // Takes the entry's buffer (releasing any held before), sets the caption
    // and shows the dump from its first row.
    void SetData(TDataBuffer buffer, const QString& name);
    // The same for bytes read a screen at a time as the dump is painted.
    void SetSource(std::shared_ptr<TByteSource> source, const QString& name);
    // The first read error met while painting, shown below the dump; empty when none.
    QString ErrorText() const;
    // The decoding's progress, shown below the dump while the entry decodes
    // (rows not decoded yet show their offset only); empty when not shown.
    QString ProgressText() const;

    // Background of even rows and of the header; odd rows use Color2.
    QColor Color1() const { return FColor1; }
    void SetColor1(const QColor& color);
    QColor Color2() const { return FColor2; }
    void SetColor2(const QColor& color);

    int ScrollPosition() const;
    QScrollBar* ScrollBar() const { return sbrMain; }
    // Full rows that fit in the dump area.
    int VisibleRows() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void RecomputeScrollBar();
    void pbxHexPaint();
    void ScrollByWheel(QWheelEvent* event);
    void ShowError(const QString& message);
    void Grown(qint64 ready);
    bool ReadRows(uint64_t offset, uint8_t* out, size_t count, int* rowCounts);

    std::shared_ptr<TByteSource> FSource;
    uint32_t FSize = 0;
    uint64_t FReady = 0;  // bytes read without waiting for the decoding
    TSourceGrowth* FGrowth = nullptr;
    QColor FColor1;
    QColor FColor2;
    int FWheelRemainder = 0;

    QFrame* pnlMain;
    QLabel* lblHeader;
    QFrame* shpTopLine;
    QWidget* pbxHex;
    QScrollBar* sbrMain;
    QLabel* lblError;
    QLabel* lblProgress;
};
