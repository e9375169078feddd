// The files of a drag as they are in the archive's mount: there already,
// so every request is answered at once, and offered as a copy. The target
// copies them with its own progress; a damaged entry fails its read there.
#pragma once

#include "ui/dragout/DragOut.h"

class TMountedDragFiles : public IDraggedFiles {
public:
    explicit TMountedDragFiles(QList<QUrl> urls) : FUrls(std::move(urls)) {}
    QList<QUrl> Urls(bool) override { return FUrls; }
    bool Complete() const override { return true; }
    Qt::DropAction Action() const override { return Qt::CopyAction; }

private:
    QList<QUrl> FUrls;
};
