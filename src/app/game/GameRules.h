// When the game room's commands are enabled. Opening a game folder reads
// only the folder's archives, so it works beside a run on an open archive,
// but one scan at a time. Versions acts on a row of a layered node listed
// in the file list.
#pragma once

#include "app/browse/CommandContext.h"

// What the rules need to know of the game room.
struct TGameStatus {
    bool Scanning = false;       // a folder's layered view is being built
    bool LayeredListed = false;  // the file list shows a layered node's folder
    int SelectedCount = 0;       // its selected rows, counted up to 2
    bool RunIdle = true;         // no extraction or drag is under way
};

struct TGameCommandStates {
    bool OpenGameFolder = false;
    bool OnlyConflicts = false;
    bool Versions = false;
    bool VersionsShown = false;
};

constexpr TGameCommandStates GameCommandRules(const TGameStatus& game) {
    TGameCommandStates states;
    states.OpenGameFolder = !game.Scanning;
    states.OnlyConflicts = true;  // a setting: it applies to the next listing too
    states.Versions = game.LayeredListed && game.SelectedCount == 1;
    states.VersionsShown = game.LayeredListed;
    return states;
}
