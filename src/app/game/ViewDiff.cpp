/*
 * Compares two layered views path by path. It walks the new view's tree depth-first on an explicit
 * stack, finding each node's counterpart by name under the old folder of the same path, and marks
 * each old node it finds. Old files left unmarked are then reported as removed. TReporter tallies
 * each verdict and passes the row to the visitor.
 */
#include "app/game/ViewDiff.h"

#include <cstring>

namespace {

constexpr uint32_t None = TLayeredView::None;

// Judges by size and stored CRC only; SameContents is the byte-level check.
bool SameStored(const TDiffSide& a, const TDiffSide& b) {
    return a.Vorn->GetSize(a.Offset) == b.Vorn->GetSize(b.Offset) &&
           a.Vorn->GetCRC32(a.Offset) == b.Vorn->GetCRC32(b.Offset);
}

TDiffSide WinnerOf(const TLayeredView& view, uint32_t node) {
    const uint32_t v = view.FirstVersion(node);
    return {&view.VornOf(v), view.OffsetOf(v), view.LayerOf(v)};
}

// Counts each row and hands it on.
class TReporter {
public:
    explicit TReporter(const TDiffVisitor& visit) : FVisit(visit) {}
    void operator()(TDiffKind kind, const std::string& path, const TDiffSide& oldSide, const TDiffSide& newSide) {
        switch (kind) {
            case TDiffKind::Added: ++Counts.Added; break;
            case TDiffKind::Removed: ++Counts.Removed; break;
            case TDiffKind::Changed: ++Counts.Changed; break;
            case TDiffKind::Same: ++Counts.Same; break;
        }
        // TDiffRow keeps Path by reference, and DiffViews reuses one string, so a row is valid
        // only during this call.
        FVisit({kind, path, oldSide, newSide});
    }
    // Both sides present: changed kind, or files judged by size and CRC.
    void Pair(const std::string& path, const TDiffSide& oldSide, const TDiffSide& newSide) {
        const bool oldDir = oldSide.IsDirectory();
        if (oldDir != newSide.IsDirectory())
            (*this)(TDiffKind::Changed, path, oldSide, newSide);
        else if (!oldDir)
            (*this)(SameStored(oldSide, newSide) ? TDiffKind::Same : TDiffKind::Changed, path, oldSide, newSide);
    }
    TDiffCounts Counts;

private:
    const TDiffVisitor& FVisit;
};

}  // namespace

TDiffCounts DiffViews(const TLayeredView& oldView, const TLayeredView& newView, const TDiffVisitor& visit) {
    TReporter report(visit);
    std::vector<uint32_t> start, list;
    newView.BuildChildLists(start, list);
    std::vector<bool> matched(oldView.NodeCount(), false);
    // Depth-first over the new tree with the old folder of the same path
    // (None below a path the old view lacks or has as a file).
    struct TFrame {
        uint32_t Next, End, OldFolder;
        size_t PathEnd;
    };
    std::string path;
    // The first frame covers the root's children, with an empty path prefix.
    std::vector<TFrame> stack{{start[TLayeredView::Root], start[TLayeredView::Root + 1], TLayeredView::Root, 0}};
    while (!stack.empty()) {
        TFrame& top = stack.back();
        if (top.Next == top.End) {
            stack.pop_back();
            continue;
        }
        const uint32_t node = list[top.Next++];
        const uint32_t oldFolder = top.OldFolder;
        // Cuts the path back to the parent's prefix, dropping the previous sibling: with prefix
        // "a", sibling "b" gave "a/b", so "c" now gives "a/c".
        path.resize(top.PathEnd);
        if (!path.empty()) path += '/';
        path += newView.Name(node);
        uint32_t old = oldFolder == None ? None : oldView.Child(oldFolder, newView.Name(node));
        // A hidden old node counts as absent, so the new path is reported as added.
        if (old != None && oldView.Hidden(old)) old = None;
        const TDiffSide newSide = WinnerOf(newView, node);
        if (old == None) {
            // A folder only in the new view gets no row of its own; its frame has no old folder,
            // so each file below it is reported as added.
            if (!newView.IsDirectory(node)) report(TDiffKind::Added, path, {}, newSide);
        } else {
            matched[old] = true;
            report.Pair(path, WinnerOf(oldView, old), newSide);
        }
        if (newView.IsDirectory(node)) {
            // A new folder whose old path is a file was reported changed by Pair; its children are
            // searched under None, so all of them count as added.
            const bool sameKind = old != None && oldView.IsDirectory(old);
            stack.push_back({start[node], start[node + 1], sameKind ? old : None, path.size()});
        }
    }
    // Checks each old node separately, so files below an old folder that was never matched are
    // reported too.
    for (uint32_t node = 1; node < oldView.NodeCount(); ++node)
        if (!matched[node] && !oldView.Hidden(node) && !oldView.IsDirectory(node)) {
            path = oldView.PathOf(node);
            report(TDiffKind::Removed, path, WinnerOf(oldView, node), {});
        }
    return report.Counts;
}

bool SameContents(const TDiffSide& oldSide, const TDiffSide& newSide) {
    TDataBuffer a, b;
    const uint32_t sizeA = oldSide.Vorn->ReadFileData(oldSide.Offset, a);
    const uint32_t sizeB = newSide.Vorn->ReadFileData(newSide.Offset, b);
    // The size check guards memcmp; when both sizes are zero, the buffers are never read.
    return sizeA == sizeB && (sizeA == 0 || std::memcmp(a.Data.get(), b.Data.get(), sizeA) == 0);
}
