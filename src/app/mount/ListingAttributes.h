// Whether a folder listing carries each entry's attributes. They save the
// reader one lookup per entry where it goes on to stat or open every entry
// (cp -r, ls -l, a file manager), and cost the kernel an inode per entry where
// it only wants the names (find): listings go without them until the files
// of a listing without them are looked up, and stay with them while every
// 16th listing, made without them as a probe, sees such lookups. A listing
// that takes several replies keeps the choice made at its start.
#pragma once

#include <cstdint>
#include <mutex>
#include <unordered_set>

class TListingAttributes {
public:
    static constexpr unsigned ProbeEvery = 16;

    // Decides for a listing of `folder` starting at its first entry.
    bool ForListing(uint64_t folder);
    // The choice made when the listing of `folder` last started.
    bool Continuing(uint64_t folder);
    // A file below `parent` was looked up.
    void FileLookedUp(uint64_t parent);

private:
    std::mutex FLock;
    bool FGiven = false;
    uint64_t FProbe = 0;  // the last folder listed without attributes
    bool FProbeLookedUp = false;
    unsigned FSinceProbe = 0;
    std::unordered_set<uint64_t> FWith;  // folders last listed with attributes
};
