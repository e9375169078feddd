/*
 * Decides, under one lock, whether each listing carries attributes: ForListing first settles the
 * pending probe by whether FileLookedUp saw its folder, then gives attributes for up to 15
 * listings, else makes this listing the next probe.
 */
#include "app/mount/ListingAttributes.h"

bool TListingAttributes::ForListing(uint64_t folder) {
    std::lock_guard<std::mutex> hold(FLock);
    if (FProbe != 0) {
        FGiven = FProbeLookedUp;
        FProbe = 0;
    }
    if (FGiven && ++FSinceProbe < ProbeEvery) {
        FWith.insert(folder);
        return true;
    }
    FWith.erase(folder);
    FSinceProbe = 0;
    FProbe = folder;
    FProbeLookedUp = false;
    return false;
}

bool TListingAttributes::Continuing(uint64_t folder) {
    std::lock_guard<std::mutex> hold(FLock);
    return FWith.count(folder) != 0;
}

void TListingAttributes::FileLookedUp(uint64_t parent) {
    std::lock_guard<std::mutex> hold(FLock);
    if (parent == FProbe) FProbeLookedUp = true;
}
