/*
 * Walks the layered view depth-first with an explicit stack and tests each shown node's name with
 * one matcher. The folder path is a single TFolderText changed in place: entering a folder appends
 * its name, and a leave step pushed below the folder's children restores the path. Matches go out
 * in batches, sent once a batch reaches its row limit or enough time has passed; the first batch
 * has its own limit.
 */
#include "app/find/LayeredSearch.h"

#include <chrono>

uint64_t SearchLayered(const TLayeredView& view, const TChildLists& children, const TFindPattern& pattern,
                       const TLayeredDelivery& deliver, const std::atomic<bool>& cancel,
                       const TFindBatchSizes& sizes) {
    using TClock = std::chrono::steady_clock;
    TFindMatcher matcher(pattern);
    std::vector<uint32_t> batch;
    uint64_t matches = 0;
    bool first = true;
    TClock::time_point sent = TClock::now();
    const auto send = [&] {
        matches += batch.size();
        deliver(std::move(batch));
        batch = {};
        first = false;
        sent = TClock::now();
    };

    // Depth-first with the folder's path text kept for path patterns: a
    // folder's entry on the stack marks where to come back to.
    struct TStep {
        uint32_t Node;
        bool Leave;
        TFolderText::TMark Mark;
    };
    TFolderText folder;
    std::vector<TStep> pending;
    const auto pushChildren = [&](uint32_t node) {
        // Start has one more slot than there are nodes with children lists. Children are pushed
        // last to first so the first child is popped first: Start[n]=2 and Start[n+1]=5 push
        // List[4], List[3], List[2].
        if (node + 1 >= children.Start.size()) return;
        for (uint32_t i = children.Start[node + 1]; i-- > children.Start[node];)
            if (!view.Hidden(children.List[i])) pending.push_back({children.List[i], false, {}});
    };
    pushChildren(TLayeredView::Root);
    uint64_t visited = 0;
    while (!pending.empty()) {
        // The flag is read every 4096 steps, leave steps included.
        if (++visited % 4096 == 0 && cancel.load()) return matches;
        const TStep step = pending.back();
        pending.pop_back();
        if (step.Leave) {
            folder.Restore(step.Mark);
            continue;
        }
        const std::string_view name = view.Name(step.Node);
        if (matcher.Matches(folder, name)) batch.push_back(step.Node);
        if (view.IsDirectory(step.Node)) {
            pending.push_back({step.Node, true, folder.Mark()});
            folder.Enter(name);
            pushChildren(step.Node);
        }
        const size_t due = first ? sizes.FirstRows : sizes.Rows;
        if (!batch.empty() && (batch.size() >= due || TClock::now() - sent >= sizes.Interval)) {
            if (cancel.load()) return matches;
            send();
        }
    }
    if (!batch.empty() && !cancel.load()) send();
    return matches;
}
