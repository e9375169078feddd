/*
 * Find answers from the cache; for a missing key it queues the key, stores its name in FNames and
 * schedules Pump. Pump runs as a queued call and starts as many jobs as the queue allows on FPool.
 * Each worker reads the entry, makes the thumbnail and posts Done back to this thread. Done
 * updates the queue and the cache, emits thumbnailReady and pumps again. Stop waits for the
 * workers and advances FEpoch, so that results posted before it are ignored.
 */
#include "ui/pictures/Thumbnails.h"

#include "archive/VornFile.h"
#include "ui/pictures/ThumbnailMaker.h"

#include <QMetaObject>
#include <QThread>

TThumbnails::TThumbnails(int workers, size_t cacheLimit, QObject* parent)
    : TThumbnailSource(parent), FQueue(workers), FCache(cacheLimit) {
    // The pool needs at least one thread; with 0 workers the queue's limit keeps any job from
    // starting.
    FPool.setMaxThreadCount(std::max(1, workers));
    // Below the window's thread: scrolling stays smooth while the cores are busy.
    FPool.setThreadPriority(QThread::LowPriority);
}

TThumbnails::~TThumbnails() { Stop(); }

TThumbnailState TThumbnails::Find(const TThumbnailKey& key, const std::string& name, QImage* image) {
    const TThumbnailCache::TState state = FCache.Find(key, image);
    if (state != TThumbnailCache::TState::Missing) return state;
    FQueue.Want(key);
    // emplace keeps the name stored first when the key is asked for again.
    FNames.emplace(key, name);
    SchedulePump();
    return state;
}

void TThumbnails::KeepOnly(const std::function<bool(const TThumbnailKey&)>& keep) {
    FQueue.KeepOnly(keep);
    // Names are kept only for keys the queue still waits on or runs.
    for (auto named = FNames.begin(); named != FNames.end();)
        named = FQueue.Holds(named->first) ? std::next(named) : FNames.erase(named);
}

void TThumbnails::CancelAll() {
    KeepOnly([](const TThumbnailKey&) { return false; });
}

void TThumbnails::SchedulePump() {
    // Jobs start after the paint that asked for them, once the rows that
    // scrolled away have been cancelled.
    if (FPumpScheduled) return;
    FPumpScheduled = true;
    QMetaObject::invokeMethod(this, &TThumbnails::Pump, Qt::QueuedConnection);
}

void TThumbnails::Pump() {
    // The flag is cleared first, so a Find during the signal can schedule another pump.
    FPumpScheduled = false;
    // Lets listeners cancel the rows that scrolled away before new jobs take the workers.
    emit aboutToStartJobs();
    while (const std::optional<TThumbnailQueue::TJob> job = FQueue.Next()) Start(*job);
}

void TThumbnails::Start(const TThumbnailQueue::TJob& job) {
    const auto named = FNames.find(job.Key);
    const std::string name = named != FNames.end() ? named->second : std::string();
    const unsigned epoch = FEpoch;
    FPool.start([this, job, name, epoch] {
        QImage image;
        bool failed = false;
        // The flag is checked before the read and again before decoding, so a cancelled job skips
        // the costly work but still posts Done, which frees its place in the queue.
        if (!*job.Cancel) {
            try {
                TDataBuffer data;
                job.Key.Archive->ReadFileData(job.Key.Offset, data);
                if (!*job.Cancel) {
                    image = MakeThumbnail(name, data.Data.get(), data.Size, Edge);
                    failed = image.isNull();
                }
            } catch (const std::exception&) {
                failed = true;  // a damaged entry keeps its icon
            }
        }
        QMetaObject::invokeMethod(
            this, [this, key = job.Key, image, failed, epoch] { Done(key, image, failed, epoch); },
            Qt::QueuedConnection);
    });
}

void TThumbnails::Done(const TThumbnailKey& key, const QImage& image, bool failed, unsigned epoch) {
    if (epoch != FEpoch) return;  // its archive may be closed
    // A cancelled job has a null image and is not failed, so it counts as not produced and may be
    // queued again.
    const bool produced = !image.isNull() || failed;
    FQueue.Finished(key, produced);
    if (produced) {
        FNames.erase(key);
        // A failed result stores a null image, which the cache keeps as failed.
        FCache.Insert(key, image);
        emit thumbnailReady(key);
    }
    SchedulePump();
}

void TThumbnails::Stop() {
    FQueue.CancelAll();
    // After waitForDone no worker still reads an archive.
    FPool.waitForDone();
    // The running entries are dropped here because their pending Done calls will fail the epoch
    // check.
    FQueue.ForgetRunning();
    FNames.clear();
    ++FEpoch;
}

void TThumbnails::ForgetArchive(const TVornFile* archive) {
    Stop();
    // Stop comes first, so no worker reads the archive while its thumbnails are dropped.
    FCache.ForgetArchive(archive);
}
