#include "app/game/ViewDiff.h"

#include <cstring>

namespace {

constexpr uint32_t None = TLayeredView::None;

bool SameStored(const TLayeredView& a, uint32_t nodeA, const TLayeredView& b, uint32_t nodeB) {
    const uint32_t va = a.FirstVersion(nodeA);
    const uint32_t vb = b.FirstVersion(nodeB);
    const TVornFile& fa = a.VornOf(va);
    const TVornFile& fb = b.VornOf(vb);
    return fa.GetSize(a.OffsetOf(va)) == fb.GetSize(b.OffsetOf(vb)) &&
           fa.GetCRC32(a.OffsetOf(va)) == fb.GetCRC32(b.OffsetOf(vb));
}

}  // namespace

TDiffCounts DiffViews(const TLayeredView& oldView, const TLayeredView& newView,
                      const std::function<void(const TDiffRow&)>& visit) {
    TDiffCounts counts;
    const auto report = [&](TDiffKind kind, uint32_t oldNode, uint32_t newNode) {
        switch (kind) {
            case TDiffKind::Added: ++counts.Added; break;
            case TDiffKind::Removed: ++counts.Removed; break;
            case TDiffKind::Changed: ++counts.Changed; break;
            case TDiffKind::Same: ++counts.Same; break;
        }
        visit({kind, oldNode, newNode});
    };
    // The old node of each new one: a parent is matched before its children.
    std::vector<uint32_t> oldOf(newView.NodeCount(), None);
    std::vector<bool> matched(oldView.NodeCount(), false);
    oldOf[TLayeredView::Root] = TLayeredView::Root;
    matched[TLayeredView::Root] = true;
    for (uint32_t node = 1; node < newView.NodeCount(); ++node) {
        if (newView.Hidden(node)) continue;
        const uint32_t oldParent = oldOf[newView.Parent(node)];
        uint32_t old = oldParent == None ? None : oldView.Child(oldParent, newView.Name(node));
        if (old != None && oldView.Hidden(old)) old = None;
        if (old != None) {
            matched[old] = true;
            // Below a path that changed kind nothing matches.
            if (oldView.IsDirectory(old) == newView.IsDirectory(node)) oldOf[node] = old;
        }
        const bool isDir = newView.IsDirectory(node);
        if (old == None) {
            if (!isDir) report(TDiffKind::Added, None, node);
        } else if (oldView.IsDirectory(old) != isDir) {
            report(TDiffKind::Changed, old, node);
        } else if (!isDir) {
            report(SameStored(oldView, old, newView, node) ? TDiffKind::Same : TDiffKind::Changed, old, node);
        }
    }
    for (uint32_t node = 1; node < oldView.NodeCount(); ++node)
        if (!matched[node] && !oldView.Hidden(node) && !oldView.IsDirectory(node))
            report(TDiffKind::Removed, node, None);
    return counts;
}

bool SameContents(const TLayeredView& oldView, uint32_t oldNode, const TLayeredView& newView, uint32_t newNode) {
    TDataBuffer a, b;
    const uint32_t va = oldView.FirstVersion(oldNode);
    const uint32_t vb = newView.FirstVersion(newNode);
    const uint32_t sizeA = oldView.VornOf(va).ReadFileData(oldView.OffsetOf(va), a);
    const uint32_t sizeB = newView.VornOf(vb).ReadFileData(newView.OffsetOf(vb), b);
    return sizeA == sizeB && (sizeA == 0 || std::memcmp(a.Data.get(), b.Data.get(), sizeA) == 0);
}
