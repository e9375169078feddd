#include "app/mount/ListingAttributes.h"

bool TListingAttributes::ForListing(uint64_t folder) {
    std::lock_guard<std::mutex> hold(FLock);
    if (FProbe != 0) {
        FGiven = FProbeLookedUp;
        FProbe = 0;
    }
    if (FGiven && ++FSinceProbe < ProbeEvery) return true;
    FSinceProbe = 0;
    FProbe = folder;
    FProbeLookedUp = false;
    return false;
}

void TListingAttributes::FileLookedUp(uint64_t parent) {
    std::lock_guard<std::mutex> hold(FLock);
    if (parent == FProbe) FProbeLookedUp = true;
}
