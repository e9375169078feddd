/*
 * Keeps thumbnails least recently used first out, bounded in bytes. FItems holds the items, most
 * recently shown first, and FByKey maps each key to its list node, so Find moves a hit to the
 * front in constant time. Insert adds the new item's cost and evicts from the back. Drop is the
 * one place that removes an item from both containers and from FBytes.
 */
#include "ui/pictures/ThumbnailCache.h"

TThumbnailCache::TState TThumbnailCache::Find(const TThumbnailKey& key, QImage* image) {
    const auto found = FByKey.find(key);
    if (found == FByKey.end()) return TState::Missing;
    // splice keeps the node's iterator valid, so FByKey needs no update; failed items are
    // refreshed like ready ones.
    FItems.splice(FItems.begin(), FItems, found->second);
    if (found->second->Image.isNull()) return TState::Failed;
    if (image) *image = found->second->Image;
    return TState::Ready;
}

void TThumbnailCache::Insert(const TThumbnailKey& key, const QImage& image) {
    if (const auto found = FByKey.find(key); found != FByKey.end()) Drop(found->second);
    // For example, a 64×64 ARGB32 image costs 16384 bytes, and a failed one costs FailedCost.
    const size_t cost = image.isNull() ? FailedCost : size_t(image.sizeInBytes());
    FItems.push_front({key, image, cost});
    FByKey.emplace(key, FItems.begin());
    FBytes += cost;
    while (FBytes > FLimit && !FItems.empty()) Drop(std::prev(FItems.end()));
}

void TThumbnailCache::ForgetArchive(const TVornFile* archive) {
    for (auto item = FItems.begin(); item != FItems.end();) {
        // The next node is taken before Drop erases `item`.
        const auto next = std::next(item);
        if (item->Key.Archive == archive) Drop(item);
        item = next;
    }
}

void TThumbnailCache::Drop(std::list<TItem>::iterator item) {
    FBytes -= item->Cost;
    FByKey.erase(item->Key);
    FItems.erase(item);
}
