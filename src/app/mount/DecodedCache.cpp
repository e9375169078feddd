/*
 * Keeps decoded blocks under one byte limit with least-recently-used eviction. Get returns a kept
 * block, or waits while another thread decodes the same key. Otherwise it charges the block,
 * decodes it outside the lock, trims the charge to the bytes and files the block as most recent.
 * Charge evicts from the front of FRecent and waits on FChanged when nothing is left to evict.
 * Each block's destructor calls GiveBack, which lowers FUsed and wakes waiters.
 */
#include "app/mount/DecodedCache.h"

#include <algorithm>

TDecodedBlock::~TDecodedBlock() { Cache.GiveBack(Charge); }

void TDecodedCache::Charge(uint64_t charge, std::unique_lock<std::mutex>& hold) {
    // Relies on the charge fitting the limit; otherwise, once nothing is evictable, it waits
    // forever.
    while (FUsed + charge > FLimit) {
        if (FRecent.empty()) {
            FChanged.wait(hold);
            continue;
        }
        // Dropped outside the lock: the last holder gives its charge back.
        TBlockPtr dropped = std::move(FRecent.front().second);
        FKept.erase(FRecent.front().first);
        FRecent.pop_front();
        hold.unlock();
        // The destructor calls GiveBack, which takes FLock, so this needs the lock released. A
        // block still held by readers gives nothing back yet, and the loop goes on.
        dropped.reset();
        hold.lock();
    }
    FUsed += charge;
    FPeak = std::max(FPeak, FUsed);
}

void TDecodedCache::GiveBack(uint64_t charge) {
    std::lock_guard<std::mutex> hold(FLock);
    FUsed -= charge;
    FChanged.notify_all();
}

std::shared_ptr<TDecodedBlock> TDecodedCache::MakeBlock(uint64_t charge) {
    try {
        return std::make_shared<TDecodedBlock>(*this, charge);
    } catch (...) {
        // Charge was already taken before the block existed, so it is returned here.
        GiveBack(charge);
        throw;
    }
}

void TDecodedCache::KeepOnlyBytes(TDecodedBlock& block) {
    // For example, a charge of 1000 with 600 bytes decoded gives back 400.
    if (block.Size >= block.Charge) return;
    GiveBack(block.Charge - block.Size);
    block.Charge = block.Size;
}

TBlockPtr TDecodedCache::Find(TKey key) {
    std::lock_guard<std::mutex> hold(FLock);
    const auto kept = FKept.find(key);
    if (kept == FKept.end()) return nullptr;
    FRecent.splice(FRecent.end(), FRecent, kept->second);
    return kept->second->second;
}

TBlockPtr TDecodedCache::Get(TKey key, uint64_t charge, const TDecode& decode) {
    std::unique_lock<std::mutex> hold(FLock);
    for (;;) {
        const auto kept = FKept.find(key);
        if (kept != FKept.end()) {
            FRecent.splice(FRecent.end(), FRecent, kept->second);
            return kept->second->second;
        }
        if (FDecoding.count(key) == 0) break;
        FChanged.wait(hold);
    }
    // Marks the key as in progress, so other threads asking for it wait above instead of decoding
    // it again.
    FDecoding.insert(key);
    Charge(charge, hold);
    hold.unlock();
    std::shared_ptr<TDecodedBlock> block;
    try {
        block = MakeBlock(charge);
        decode(*block);
        KeepOnlyBytes(*block);
    } catch (...) {
        // Released before relocking, because its destructor's GiveBack takes FLock.
        block.reset();
        hold.lock();
        FDecoding.erase(key);
        FChanged.notify_all();
        throw;
    }
    hold.lock();
    FDecoding.erase(key);
    FRecent.emplace_back(key, block);
    FKept[key] = std::prev(FRecent.end());
    FChanged.notify_all();
    return block;
}

uint64_t TDecodedCache::Used() const {
    std::lock_guard<std::mutex> hold(FLock);
    return FUsed;
}

uint64_t TDecodedCache::Peak() const {
    std::lock_guard<std::mutex> hold(FLock);
    return FPeak;
}
