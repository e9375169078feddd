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

class TThumbnails : public TThumbnailSource {
    Q_OBJECT
public:
    // `workers`: threads making thumbnails (0 queues jobs without starting them).
    explicit TThumbnails(int workers, size_t cacheLimit = TThumbnailCache::DefaultLimit,
                         QObject* parent = nullptr);
    ~TThumbnails() override;

    // The thumbnail of entry `key` named `name` when made; failed when the
    // entry does not decode; missing (and now asked for) otherwise.
    TThumbnailState Find(const TThumbnailKey& key, const std::string& name, QImage* image) override;
    // Cancels the jobs of the keys `keep` refuses.
    void KeepOnly(const std::function<bool(const TThumbnailKey&)>& keep) override;
    void CancelAll() override;
    // Cancels every job, waits for the workers, and drops the archive's thumbnails.
    void ForgetArchive(const TVornFile* archive) override;
    // Cancels every job and waits for the workers.
    void Stop() override;

    const TThumbnailQueue& Queue() const { return FQueue; }
    const TThumbnailCache& Cache() const { return FCache; }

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
