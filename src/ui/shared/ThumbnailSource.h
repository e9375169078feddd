// What the file list (ui/filelist) needs of the Thumbnails style's pictures
// (ui/pictures): a row asks for its thumbnail, never waiting; one not made
// yet is queued, and thumbnailReady() follows once it is.
#pragma once

#include "ui/shared/ThumbnailKey.h"

#include <QImage>
#include <QMetaType>
#include <QObject>

#include <functional>
#include <string>

enum class TThumbnailState { Missing, Ready, Failed };

class TThumbnailSource : public QObject {
    Q_OBJECT
public:
    // Thumbnails fit a square of this many pixels.
    static constexpr int Edge = 96;

    using QObject::QObject;

    // The thumbnail of entry `key` named `name` when made; failed when the
    // entry does not decode; missing (and now asked for) otherwise.
    virtual TThumbnailState Find(const TThumbnailKey& key, const std::string& name, QImage* image) = 0;
    // Cancels the jobs of the keys `keep` refuses.
    virtual void KeepOnly(const std::function<bool(const TThumbnailKey&)>& keep) = 0;
    virtual void CancelAll() = 0;
    // Cancels every job, waits for the workers, and drops the archive's thumbnails.
    virtual void ForgetArchive(const TVornFile* archive) = 0;
    // Cancels every job and waits for the workers.
    virtual void Stop() = 0;

signals:
    // Jobs are about to start: the rows off screen may be cancelled now
    // (a view also paints a few rows it does not show).
    void aboutToStartJobs();
    // The thumbnail of `key` is ready (or the entry proved undecodable).
    void thumbnailReady(const TThumbnailKey& key);
};

Q_DECLARE_METATYPE(TThumbnailKey)
