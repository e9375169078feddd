// A one-line label that never cuts a glyph: narrower than its text, it shows
// the text's start followed by "…". text() stays the whole text. It asks for
// the whole text's width (or the reserved width, when wider) and can shrink
// to a few letters, so that it gives way in a crowded status bar.
#pragma once

#include <QLabel>

class TElidingLabel : public QLabel {
    Q_OBJECT
public:
    explicit TElidingLabel(QWidget* parent = nullptr);

    // The width asked for at least, whatever the text (0: the text's own).
    void SetReservedWidth(int width);
    // The text as drawn at the present width.
    QString ShownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int FReservedWidth = 0;
};
