// Watches a folder tree for reads (inotify): a file manager that moves a
// dropped folder to another file system copies it whole before it removes
// anything, and the folder must not go while it is still copying.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

class QSocketNotifier;

class TFolderReads : public QObject {
public:
    // Watches `folder` and every folder below it as they are now.
    TFolderReads(const QString& folder, QObject* parent);
    ~TFolderReads() override;

    // Milliseconds since anything under the folder was last opened, read,
    // moved or removed (since this object was made, when nothing was).
    qint64 QuietMs() const { return FSince.elapsed(); }

private:
    void Watch(const QString& folder);
    void Drain();

    int FFd = -1;
    QSocketNotifier* FNotifier = nullptr;
    QElapsedTimer FSince;
};
