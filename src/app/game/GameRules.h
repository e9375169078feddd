// When the game room's commands are enabled. Opening a game folder reads
// only the folder's archives, so it works beside a run on an open archive,
// but one scan at a time.
#pragma once

#include "app/browse/CommandContext.h"

// What the rules need to know of the game room.
struct TGameStatus {
    bool Scanning = false;     // a folder's layered view is being built
    bool ViewShown = false;    // a layered view is shown
    bool RowSelected = false;  // a row of the layered view is current
    bool FileRow = false;      // and it is a file
};

struct TGameCommandStates {
    bool OpenGameFolder = false;
    bool OnlyConflicts = false;
    bool Versions = false;
    bool View = false;
};

constexpr TGameCommandStates GameCommandRules(const TGameStatus& game) {
    const bool row = game.ViewShown && game.RowSelected;
    return {!game.Scanning, game.ViewShown, row, row && game.FileRow};
}
