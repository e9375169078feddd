// The path label of the main window's path bar: one line of text that is
// elided to the width it is given and never asks the window to grow.
#pragma once

#include <QString>
#include <QWidget>

class QFontMetrics;

// `path` ("archive.kvres\A\B\") fitted into `width` pixels: whole when it
// fits; else the archive name and as many of the last folders as fit, with
// "…" for the folders left out; else elided in the middle.
QString ElidePathLabel(const QString& path, const QFontMetrics& metrics, int width);

class TPathLabel : public QWidget {
    Q_OBJECT

public:
    explicit TPathLabel(QWidget* parent = nullptr);

    // The whole path; also the tool tip.
    QString text() const { return FText; }
    void setText(const QString& text);
    // What is painted at the current width.
    QString ShownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString FText;
};
