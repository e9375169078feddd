/*
 * Reads the flat arrays that TLayeredBuilder fills. A node's name is read from its first version's
 * entry in that archive's index. Look-ups combine a folded name hash with the parent into a key
 * and probe the open-addressed table linearly. Nodes store only their parent, so child lists are
 * found by scanning node numbers. Find walks a path one name at a time through Child and gives up
 * at a hidden node.
 */
#include "app/game/LayeredView.h"

#include "app/game/ArchiveOrder.h"
#include "app/game/FoldedNames.h"

#include <algorithm>

// The root never receives a version, so its first is None and its name is empty.
std::string_view TLayeredView::Name(uint32_t node) const {
    const uint32_t first = FNodeFirst[node];
    if (first == None) return {};
    return VornOf(first).GetNameView(FVersionOffset[first]);
}

uint32_t TLayeredView::VersionCount(uint32_t node) const {
    uint32_t count = 0;
    for (uint32_t v = FNodeFirst[node]; v != None; v = FVersionNext[v]) ++count;
    return count;
}

// Two versions from the same archive (a path held twice) never count as tied, even though their
// priority is equal.
bool TLayeredView::TiedWithNext(uint32_t version) const {
    if (version == None) return false;
    const uint32_t next = FVersionNext[version];
    if (next == None || FVersionLayer[next] == FVersionLayer[version]) return false;
    return SamePriority(FLayers[FVersionLayer[version]].Priority, FLayers[FVersionLayer[next]].Priority);
}

uint32_t TLayeredView::Child(uint32_t parent, std::string_view name) const {
    const uint32_t key = ChildKey(parent, FoldedHash(name));
    const size_t mask = FTable.size() - 1;
    // The builder keeps the table at most seven tenths full, so a free slot always ends the probe.
    for (size_t slot = key & mask;; slot = (slot + 1) & mask) {
        const uint32_t node = FTable[slot];
        if (node == None) return None;
        if (FNodeKey[node] == key && FNodeParent[node] == parent && FoldedEqual(Name(node), name)) return node;
    }
}

// An empty path gives Root. For "a/b", Child(Root, "a") is followed by Child of that node with
// "b". A trailing slash leaves an empty rest, so "a/" finds "a".
uint32_t TLayeredView::Find(std::string_view path) const {
    uint32_t node = Root;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        node = Child(node, path.substr(0, slash));
        if (node == None || Hidden(node)) return None;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return node;
}

std::string TLayeredView::PathOf(uint32_t node) const {
    std::vector<std::string_view> names;
    // Names are collected from the leaf upwards, then joined in reverse.
    for (; node != Root && node != None; node = FNodeParent[node]) names.push_back(Name(node));
    std::string path;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (!path.empty()) path += '/';
        path += *it;
    }
    return path;
}

std::vector<uint32_t> TLayeredView::Children(uint32_t node) const {
    std::vector<uint32_t> children;
    // A parent is always made before its children, so only higher node numbers can be children.
    for (uint32_t n = node + 1; n < NodeCount(); ++n)
        if (FNodeParent[n] == node && !Hidden(n)) children.push_back(n);
    return children;
}

// Counting sort by parent. Example: root has children 1 and 2, and node 1 has child 3. The counts
// become [0,2,1,0,0], the prefix sums [0,2,3,3,3], and the list [1,2,3].
void TLayeredView::BuildChildLists(std::vector<uint32_t>& childStart, std::vector<uint32_t>& childList) const {
    const uint32_t count = NodeCount();
    childStart.assign(size_t{count} + 1, 0);
    for (uint32_t n = 1; n < count; ++n)
        if (!Hidden(n)) ++childStart[FNodeParent[n] + 1];
    for (uint32_t n = 0; n < count; ++n) childStart[n + 1] += childStart[n];
    childList.assign(childStart[count], 0);
    // The next free place per parent, so children keep their node order.
    std::vector<uint32_t> fill(childStart.begin(), childStart.end() - 1);
    for (uint32_t n = 1; n < count; ++n)
        if (!Hidden(n)) childList[fill[FNodeParent[n]]++] = n;
}
