// Thumbnails of the file list's picture rows, made on worker threads: a row
// asks with Find(), which never decodes or waits; a missing thumbnail is
// queued and thumbnailReady() follows on this object's thread once it is
// made. At most one job per worker runs at once, the rest wait in the
// order asked, so the rows painted first are made first; KeepOnly() cancels
// the rows that scrolled away or were painted without being on screen. Results stay in a bounded cache per
// archive.
//
// An archive must stay open until ForgetArchive() for it has returned.
#pragma once

#include "ui/pictures/ThumbnailCache.h"
#include "ui/pictures/ThumbnailQueue.h"

#include <QObject>
#include <QThreadPool>

#include <string>

class TThumbnails : public QObject {
    Q_OBJECT
public:
    static constexpr int Edge = 96;

    // `workers`: threads making thumbnails (0 queues jobs without starting them).
    explicit TThumbnails(int workers, size_t cacheLimit = TThumbnailCache::DefaultLimit,
                         QObject* parent = nullptr);
    ~TThumbnails() override;

    // The thumbnail of entry `key` named `name` when made; failed when the
    // entry does not decode; missing (and now asked for) otherwise.
    TThumbnailCache::TState Find(const TThumbnailKey& key, const std::string& name, QImage* image);
    // Cancels the jobs of the keys `keep` refuses.
    void KeepOnly(const std::function<bool(const TThumbnailKey&)>& keep);
    void CancelAll();
    // Cancels every job, waits for the workers, and drops the archive's thumbnails.
    void ForgetArchive(const TVornFile* archive);
    // Cancels every job and waits for the workers.
    void Stop();

    const TThumbnailQueue& Queue() const { return FQueue; }
    const TThumbnailCache& Cache() const { return FCache; }

signals:
    // Jobs are about to start: the rows off screen may be cancelled now
    // (a view also paints a few rows it does not show).
    void aboutToStartJobs();
    // The thumbnail of `key` is in the cache (or the entry proved undecodable).
    void thumbnailReady(const TThumbnailKey& key);

private:
    void SchedulePump();
    void Pump();
    void Start(const TThumbnailQueue::TJob& job);
    void Done(const TThumbnailKey& key, const QImage& image, bool failed, unsigned epoch);

    QThreadPool FPool;
    TThumbnailQueue FQueue;
    TThumbnailCache FCache;
    std::unordered_map<TThumbnailKey, std::string, TThumbnailKeyHash>
        FNames;  // of the keys waiting or running
    bool FPumpScheduled = false;
    unsigned FEpoch = 0;  // advanced when the workers are waited for; older results are dropped
};

Q_DECLARE_METATYPE(TThumbnailKey)
