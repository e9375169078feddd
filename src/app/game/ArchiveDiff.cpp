// Two archives compared folder by folder: each folder pair matches its
// children through a small table of folded names, so nothing is kept for
// the whole tree but a bit per index byte that marks folders already met.
#include "app/game/FoldedNames.h"
#include "app/game/ViewDiff.h"
#include "archive/TreeWalk.h"
#include "archive/VornError.h"

#include <algorithm>

namespace {

constexpr uint32_t None = TLayeredView::None;

// One archive's side of the walk: its folders met so far.
class TSide {
public:
    explicit TSide(const TVornFile& vorn) : Vorn(vorn), FMet(vorn.IndexSize(), false) {}

    // Enters `dir`, below the folder entered as `parent` (None for the
    // root); returns its number. Raises the tree walk's messages for a folder
    // met twice.
    uint32_t Enter(uint32_t dir, uint32_t parent) {
        // An offset outside the index is left to the reads, which name it.
        if (dir < FMet.size() && FMet[dir]) {
            std::vector<uint32_t> ancestors;  // the way down, the root first
            for (uint32_t up = parent; up != None; up = FWay[up].second) ancestors.push_back(FWay[up].first);
            std::reverse(ancestors.begin(), ancestors.end());
            if (std::find(ancestors.begin(), ancestors.end(), dir) != ancestors.end())
                throw EVornError(DirectoryLoopMessage(Vorn, ancestors, dir));
            throw EVornError(ListedTwiceMessage(Vorn, dir));
        }
        if (dir < FMet.size()) FMet[dir] = true;
        FWay.push_back({dir, parent});
        return static_cast<uint32_t>(FWay.size() - 1);
    }

    // The children of `dir` (none for None), with a table of their folded
    // names; a name held twice raises ENeedsLayeredView.
    void Load(uint32_t dir) {
        Count = 0;
        if (dir == None) return;
        List = Vorn.GetChildList(dir, Count);
        size_t slots = 16;
        while (slots < size_t{Count} * 2) slots *= 2;
        FTable.assign(slots, None);
        FMask = slots - 1;
        for (uint32_t i = 0; i < Count; ++i) {
            const std::string_view name = Vorn.GetNameView(TVornFile::ChildAt(List, i));
            if (Find(name) != None) throw ENeedsLayeredView();
            size_t slot = FoldedHash(name) & FMask;
            while (FTable[slot] != None) slot = (slot + 1) & FMask;
            FTable[slot] = i;
        }
    }

    // The index of the child named `name`, or None.
    uint32_t Find(std::string_view name) const {
        for (size_t slot = FoldedHash(name) & FMask; FTable[slot] != None; slot = (slot + 1) & FMask)
            if (FoldedEqual(Vorn.GetNameView(TVornFile::ChildAt(List, FTable[slot])), name)) return FTable[slot];
        return None;
    }

    uint32_t Child(uint32_t index) const { return TVornFile::ChildAt(List, index); }
    TDiffSide SideOf(uint32_t offset) const { return {&Vorn, offset, 0}; }

    const TVornFile& Vorn;
    const uint8_t* List = nullptr;
    uint32_t Count = 0;

private:
    std::vector<bool> FMet;
    std::vector<std::pair<uint32_t, uint32_t>> FWay;  // folders entered: offset, parent's number
    std::vector<uint32_t> FTable;
    size_t FMask = 0;
};

// A folder pair still to compare; None on the side that lacks it. The
// parents are the numbers Enter gave the folders above, for loop messages.
struct TPending {
    uint32_t OldDir, NewDir;
    std::string Path;
    uint32_t OldParent, NewParent;
};

std::string Joined(const std::string& folder, std::string_view name) {
    std::string path = folder;
    if (!path.empty()) path += '/';
    path += name;
    return path;
}

}  // namespace

TDiffCounts DiffArchives(const TVornFile& oldVorn, const TVornFile& newVorn, const TDiffVisitor& visit) {
    TSide oldSide(oldVorn), newSide(newVorn);
    TDiffCounts counts;
    const auto report = [&](TDiffKind kind, const std::string& path, const TDiffSide& o, const TDiffSide& n) {
        switch (kind) {
            case TDiffKind::Added: ++counts.Added; break;
            case TDiffKind::Removed: ++counts.Removed; break;
            case TDiffKind::Changed: ++counts.Changed; break;
            case TDiffKind::Same: ++counts.Same; break;
        }
        visit({kind, path, o, n});
    };
    std::vector<TPending> pending{{oldVorn.GetRootOffset(), newVorn.GetRootOffset(), "", None, None}};
    std::vector<bool> oldMatched;
    while (!pending.empty()) {
        TPending folder = std::move(pending.back());
        pending.pop_back();
        const uint32_t oldNumber = folder.OldDir == None ? None : oldSide.Enter(folder.OldDir, folder.OldParent);
        const uint32_t newNumber = folder.NewDir == None ? None : newSide.Enter(folder.NewDir, folder.NewParent);
        oldSide.Load(folder.OldDir);
        newSide.Load(folder.NewDir);
        const size_t firstPending = pending.size();
        const auto descend = [&](uint32_t oldDir, uint32_t newDir, const std::string& path) {
            pending.push_back({oldDir, newDir, path, oldNumber, newNumber});
        };
        oldMatched.assign(oldSide.Count, false);
        for (uint32_t i = 0; i < newSide.Count; ++i) {
            const uint32_t child = newSide.Child(i);
            const std::string_view name = newVorn.GetNameView(child);
            const std::string path = Joined(folder.Path, name);
            const bool isDir = newVorn.IsDirectory(child);
            const uint32_t match = oldSide.Count == 0 ? None : oldSide.Find(name);
            if (match == None) {
                if (isDir)
                    descend(None, child, path);
                else
                    report(TDiffKind::Added, path, {}, newSide.SideOf(child));
                continue;
            }
            oldMatched[match] = true;
            const uint32_t old = oldSide.Child(match);
            const bool oldIsDir = oldVorn.IsDirectory(old);
            if (oldIsDir != isDir) {
                report(TDiffKind::Changed, path, oldSide.SideOf(old), newSide.SideOf(child));
                if (isDir) descend(None, child, path);
                if (oldIsDir) descend(old, None, path);
            } else if (isDir) {
                descend(old, child, path);
            } else {
                const bool same = oldVorn.GetSize(old) == newVorn.GetSize(child) &&
                                  oldVorn.GetCRC32(old) == newVorn.GetCRC32(child);
                report(same ? TDiffKind::Same : TDiffKind::Changed, path, oldSide.SideOf(old), newSide.SideOf(child));
            }
        }
        for (uint32_t i = 0; i < oldSide.Count; ++i) {
            if (oldMatched[i]) continue;
            const uint32_t old = oldSide.Child(i);
            const std::string path = Joined(folder.Path, oldVorn.GetNameView(old));
            if (oldVorn.IsDirectory(old))
                descend(old, None, path);
            else
                report(TDiffKind::Removed, path, oldSide.SideOf(old), {});
        }
        // Subfolders in stored order.
        std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(firstPending), pending.end());
    }
    return counts;
}
