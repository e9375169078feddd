// What the commands that write a layered node's rows out (Open With,
// drag-out) need of the game room: the selected rows of the listed layered
// folder and a plan of their winning entries, made on the run's worker.
#pragma once

#include "app/extract/ExtractEngine.h"

#include <QString>

#include <functional>
#include <vector>

struct TLayeredPick {
    QString Name;  // the row's name, as written below the destination
    QString Path;  // its path in the merged tree, for boxes
    bool Folder = false;
};

struct TLayeredSelection {
    std::vector<TLayeredPick> Rows;  // in display order
    // The winning entries of the rows (all below a folder row) planned into
    // a destination, each row straight in it as a listed row is (a found one
    // too); called on a run's worker. Null when no row is selected.
    std::function<std::vector<TPlannedArchive>(const QString& destination)> Plan;
};

class ILayeredSelection {
public:
    // The selected rows of the listed layered folder (only file rows when
    // `filesOnly`); none when the list shows no layered folder.
    virtual TLayeredSelection SelectedWinners(bool filesOnly) const = 0;

protected:
    ~ILayeredSelection() = default;
};
