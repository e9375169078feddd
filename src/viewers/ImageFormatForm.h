// The image window: a picture at its natural size in a scrolling area, with
// Save Picture As (Ctrl+S), Copy (Ctrl+C) and zoom (Ctrl+plus, Ctrl+minus,
// Ctrl+0, Ctrl+wheel), also on its pop-up menu.
#pragma once

#include <QWidget>

#include <functional>

class QAction;
class QImage;
class QLabel;
class QScrollArea;
class TZoomedPicture;

class TForm1 : public QWidget {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);

    // Shows `picture` at the top-left, sizes the window for it (within the
    // screen) and sets the caption from the entry name.
    void SetPicture(QImage picture, const QString& name);
    QLabel* Image() const;

    // The folder Save Picture As proposes (the options' extract folder).
    static void SetSaveFolderSource(std::function<QString()> source);

    int Zoom() const { return FZoom; }
    void SetZoom(int percent);
    // Writes the picture at its natural size to `path` (PNG, or BMP for a
    // ".bmp" name); false with `error` set when it cannot.
    bool SavePictureTo(const QString& path, QString* error) const;
    void CopyPicture() const;

    QAction* actSavePicture;
    QAction* actCopy;
    QAction* actZoomIn;
    QAction* actZoomOut;
    QAction* actActualSize;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateActions();
    void SavePictureAs();

    QScrollArea* ScrollBox1;
    TZoomedPicture* Image1;
    QString FName;
    int FZoom = 100;
};
