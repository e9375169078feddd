// Thumbnails kept for the archives open, bounded in bytes: the least
// recently shown are dropped first. An entry that did not decode is kept as
// failed (costing a nominal few bytes), so it is not tried again.
#pragma once

#include "ui/shared/ThumbnailSource.h"

#include <QImage>

#include <list>
#include <unordered_map>

class TThumbnailCache {
public:
    static constexpr size_t DefaultLimit = size_t(64) << 20;
    static constexpr size_t FailedCost = 64;

    explicit TThumbnailCache(size_t limitBytes = DefaultLimit) : FLimit(limitBytes) {}

    using TState = TThumbnailState;
    // The state of `key`; a ready or failed one becomes the most recently
    // shown, and `image` (when given) receives a ready thumbnail.
    TState Find(const TThumbnailKey& key, QImage* image = nullptr);
    // Keeps `image` for `key` (a null image marks it failed), then drops the
    // least recently shown until the cache is within its bound.
    void Insert(const TThumbnailKey& key, const QImage& image);
    // Drops every thumbnail of `archive` (it is being closed).
    void ForgetArchive(const TVornFile* archive);

    size_t Bytes() const { return FBytes; }
    size_t Limit() const { return FLimit; }
    size_t Count() const { return FItems.size(); }

private:
    struct TItem {
        TThumbnailKey Key;
        QImage Image;
        size_t Cost;
    };
    void Drop(std::list<TItem>::iterator item);

    size_t FLimit;
    size_t FBytes = 0;
    std::list<TItem> FItems;  // most recently shown first
    std::unordered_map<TThumbnailKey, std::list<TItem>::iterator, TThumbnailKeyHash> FByKey;
};
