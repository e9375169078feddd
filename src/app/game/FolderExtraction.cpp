/*
 * Builds one extraction plan per layer from nodes of a layered view. Each node is walked down with
 * an explicit stack, and each file goes to the plan of the layer holding its winning version.
 * Folder names are added to the target location unless the extraction is flat. Child lists are
 * borrowed from the caller when given, else built once by the planner. A folder whose name is
 * refused stops the walk below it and is recorded among the refusals of its winner's layer.
 */
#include "app/game/FolderExtraction.h"

#include "app/extract/ExtractNames.h"
#include "app/formats/NameDecoding.h"

#include <QStringList>

#include <optional>
#include <string>
#include <utility>

namespace {

// The stored names from the root to `node`, decoded, joined by "/".
QString DecodedPathOf(const TLayeredView& view, uint32_t node) {
    QStringList parts;
    // Climbs parent links to the root, which is not included, prepending each name so the root
    // comes first.
    for (; node != TLayeredView::Root; node = view.Parent(node)) parts.prepend(DecodeArchiveText(std::string(view.Name(node))));
    return parts.join('/');
}

// Plans the winning files below one node into the plans of their archives.
class TFolderPlanner {
public:
    TFolderPlanner(const TLayeredView& view, const QString& destination, bool flat, uint32_t base,
                   const TChildLists* children)
        : FView(view), FDestination(destination), FFlat(flat), FBase(base), FPlans(view.Layers().size()) {
        if (children) {
            FChildren = children;
        } else {
            view.BuildChildLists(FOwnChildren.Start, FOwnChildren.List);
            FChildren = &FOwnChildren;
        }
    }

    void Add(uint32_t node) {
        TExtractLocation base{FDestination, {}};
        std::vector<uint32_t> way;
        // The folders strictly between `base` and the node are entered first, so the node lands at
        // its full path: for a/b/c below Root, `way` is [b, a], and a then b are entered. Under
        // --flat, and for the root, nothing is entered.
        if (node != TLayeredView::Root && !FFlat)
            for (uint32_t up = FView.Parent(node); up != TLayeredView::Root && up != FBase; up = FView.Parent(up))
                way.push_back(up);
        for (auto it = way.rbegin(); it != way.rend(); ++it)
            if (!Enter(base, *it)) return;
        std::vector<std::pair<uint32_t, TExtractLocation>> pending{{node, base}};
        while (!pending.empty()) {
            auto [current, location] = std::move(pending.back());
            pending.pop_back();
            const uint32_t winner = FView.FirstVersion(current);
            if (!FView.IsDirectory(current)) {
                // The file is read from its winner's archive at the winner's offset.
                FPlans[FView.LayerOf(winner)].Jobs.push_back({location, FView.OffsetOf(winner)});
                continue;
            }
            // The root gives no folder name of its own.
            if (current != TLayeredView::Root && !Enter(location, current)) continue;
            // Children sit at List[Start[n] .. Start[n+1]-1]; they are pushed last first so they
            // are popped in stored order.
            for (uint32_t i = FChildren->Start[current + 1]; i-- > FChildren->Start[current];)
                pending.emplace_back(FChildren->List[i], location);
        }
    }

    // Moves the plans out; the planner is not used afterwards.
    std::vector<TExtractPlan> Take() { return std::move(FPlans); }

private:
    // Adds the folder `node` to `location` (not with --flat); false, with the
    // refusal planned, when its name cannot be used.
    bool Enter(TExtractLocation& location, uint32_t node) {
        // With --flat no folders are added, so every file lands straight in the destination.
        if (FFlat) return true;
        const QString name = DecodeArchiveText(std::string(FView.Name(node)));
        const std::optional<QString> reason = UnsafeNameReason(name);
        if (!reason) {
            location.Folders << name;
            return true;
        }
        const QString path = DecodedPathOf(FView, node);
        // The refusal carries the folder's full decoded path from the root, whatever `base` and
        // `flat` are.
        FPlans[FView.LayerOf(FView.FirstVersion(node))].Refused.push_back(
            {TExtractLocation{FDestination, {}}.PathOf(path), path, *reason});
        return false;
    }

    const TLayeredView& FView;
    QString FDestination;
    bool FFlat;
    uint32_t FBase;
    std::vector<TExtractPlan> FPlans;
    const TChildLists* FChildren;
    TChildLists FOwnChildren;
};

}  // namespace

std::vector<TExtractPlan> PlanFolderExtraction(const TLayeredView& view, const QString& destination,
                                               const std::vector<uint32_t>& nodes, bool flat, uint32_t base,
                                               const TChildLists* children) {
    TFolderPlanner planner(view, destination, flat, base, children);
    for (const uint32_t node : nodes) planner.Add(node);
    return planner.Take();
}

