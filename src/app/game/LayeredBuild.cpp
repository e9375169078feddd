// Building the layered view: the archives are opened side by side, ordered,
// then walked one at a time from the lowest to the highest (the next walk
// beside the placing of the last), each entry's version put in front of its
// path's list, so the winner ends up first.
#include "app/game/ArchiveOrder.h"
#include "app/game/FoldedNames.h"
#include "app/game/LayeredView.h"
#include "archive/TreeWalk.h"
#include "archive/VornError.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <new>
#include <thread>
#include <unordered_map>

#include <sys/stat.h>

namespace {

// An opened archive or the reason it is left out.
struct TOpened {
    std::unique_ptr<TVornFile> Vorn;
    std::string Reason;
};

std::vector<TOpened> OpenAll(const std::vector<std::string>& files) {
    std::vector<TOpened> opened(files.size());
    std::atomic<size_t> next{0};
    const auto work = [&] {
        for (size_t i; (i = next++) < files.size();) {
            try {
                opened[i].Vorn = TVornFile::Open(files[i]);
            } catch (const std::bad_alloc&) {
                opened[i].Reason = "out of memory";
            } catch (const std::exception& error) {
                opened[i].Reason = error.what();
            }
        }
    };
    const size_t threads = std::min<size_t>({std::max(1u, std::thread::hardware_concurrency()), 8, files.size()});
    std::vector<std::thread> pool;
    for (size_t t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (std::thread& thread : pool) thread.join();
    return opened;
}

// One entry of an archive's walk: its offset, its parent's place in the walk
// (None for the root's children), its folded name hash, which becomes the
// node number once the entry is placed, and its name in the index.
struct TWalked {
    uint32_t Offset;
    uint32_t Parent;
    uint32_t HashThenNode;
    uint32_t NameSize;
    const char* Name;
};

// Walks the whole tree and reads every name, so that damage is found before
// anything of the archive enters the view. Raises EVornError.
void WalkArchive(const TVornFile& vorn, std::vector<TWalked>& walked) {
    walked.clear();
    std::vector<uint32_t> folders;  // walk places of the folders on the way down
    WalkTree(vorn, vorn.GetRootOffset(), [&](uint32_t offset, const std::vector<uint32_t>& ancestors) {
        const size_t depth = ancestors.size();
        folders.resize(depth - 1);
        const uint32_t parent = depth == 1 ? TLayeredView::None : folders[depth - 2];
        const std::string_view name = vorn.GetNameView(offset);
        if (!vorn.IsDirectory(offset)) vorn.GetCRC32(offset);  // the record is whole
        const uint32_t place = static_cast<uint32_t>(walked.size());
        if (place == TLayeredView::None) throw EVornError("Too many entries");
        walked.push_back({offset, parent, FoldedHash(name), static_cast<uint32_t>(name.size()), name.data()});
        if (vorn.IsDirectory(offset)) folders.push_back(place);
        return true;
    });
}

// The file's identity now, as a later ChangedOnDisk compares it.
void NoteIdentity(TLayer& layer) {
    struct stat info {};
    if (stat(layer.Path.c_str(), &info) != 0) return;
    layer.Device = info.st_dev;
    layer.Inode = info.st_ino;
    layer.Size = static_cast<uint64_t>(info.st_size);
    layer.ModifiedNs = int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec;
}

}  // namespace

std::optional<std::string> TLayeredView::ChangedOnDisk(uint32_t layer) const {
    const TLayer& l = FLayers[layer];
    struct stat info {};
    if (stat(l.Path.c_str(), &info) != 0) return std::string("removed");
    if (info.st_dev != l.Device || info.st_ino != l.Inode) return std::string("replaced by another file");
    if (static_cast<uint64_t>(info.st_size) < l.Size) return std::string("truncated");
    if (static_cast<uint64_t>(info.st_size) != l.Size ||
        int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec != l.ModifiedNs)
        return std::string("rewritten");
    return std::nullopt;
}

class TLayeredBuilder {
public:
    explicit TLayeredBuilder(TLayeredView& view) : V(view) {}

    void Build(const std::vector<std::string>& files) {
        std::vector<TOpened> opened = OpenAll(files);
        for (size_t i = 0; i < files.size(); ++i) {
            if (!opened[i].Vorn) {
                V.FLeftOut.push_back({files[i], opened[i].Reason});
            } else if (V.FLayers.size() >= UINT16_MAX) {
                V.FLeftOut.push_back({files[i], "more archives than one view holds"});
            } else {
                TLayer layer;
                layer.Path = files[i];
                layer.Priority = opened[i].Vorn->Header().m_Priority;
                NoteIdentity(layer);
                layer.Vorn = std::move(opened[i].Vorn);
                V.FLayers.push_back(std::move(layer));
            }
        }
        std::stable_sort(V.FLayers.begin(), V.FLayers.end(), [](const TLayer& a, const TLayer& b) {
            return LayeredAbove(a.Priority, a.Path, b.Priority, b.Path);
        });
        Reserve();
        AddNode(TLayeredView::None, 0);  // the root
        std::vector<bool> keep(V.FLayers.size(), true);
        // The next lower archive is walked on a second thread while this one
        // is placed: two walks are held at a time, whatever the count.
        TWalk current, next;
        if (!V.FLayers.empty()) Walk(V.FLayers.size() - 1, current);
        for (size_t layer = V.FLayers.size(); layer-- > 0;) {
            std::thread walker;
            if (layer > 0)
                walker = std::thread([&, layer] { Walk(layer - 1, next); });
            else
                std::vector<TWalked>().swap(next.Entries);  // the last placing holds one walk only
            if (current.Error.empty()) {
                V.FLayers[layer].Entries = current.Entries.size();
                Place(static_cast<uint16_t>(layer), current.Entries);
            }
            if (walker.joinable()) walker.join();
            if (!current.Error.empty()) Leave(layer, current.Error, keep);
            std::swap(current, next);
        }
        RemoveLeftLayers(keep);
        Finish();
    }

private:
    // One archive's walk, or why it failed.
    struct TWalk {
        std::vector<TWalked> Entries;
        std::string Error;
    };

    // Reads only the layer's own index: runs beside Place.
    void Walk(size_t layer, TWalk& walk) const {
        walk.Error.clear();
        try {
            WalkArchive(*V.FLayers[layer].Vorn, walk.Entries);
        } catch (const std::bad_alloc&) {
            walk.Error = "out of memory";
        } catch (const std::exception& error) {
            walk.Error = error.what();
        }
    }

    // A walked archive's versions go in before anything of it can fail, so a
    // damaged one leaves nothing behind.
    void Leave(size_t layer, const std::string& reason, std::vector<bool>& keep) {
        V.FLeftOut.push_back({V.FLayers[layer].Path, reason});
        keep[layer] = false;
        V.FLayers[layer].Vorn.reset();  // its index is not kept
    }

    // Nothing of a left-out layer is in the arrays; renumber the others.
    void RemoveLeftLayers(const std::vector<bool>& keep) {
        if (std::all_of(keep.begin(), keep.end(), [](bool k) { return k; })) return;
        std::vector<uint16_t> renumber(keep.size());
        std::vector<TLayer> kept;
        for (size_t i = 0; i < keep.size(); ++i) {
            renumber[i] = static_cast<uint16_t>(kept.size());
            if (keep[i]) kept.push_back(std::move(V.FLayers[i]));
        }
        V.FLayers = std::move(kept);
        for (uint16_t& layer : V.FVersionLayer) layer = renumber[layer];
    }

    // Room for the most entries the indexes can hold (an entry takes at least
    // 20 bytes of index with its place in a child list). Only what is filled
    // is ever touched, so the rest costs address space, not memory.
    void Reserve() {
        uint64_t most = 1;
        for (const TLayer& layer : V.FLayers) most += layer.Vorn->IndexSize() / 20;
        most = std::min<uint64_t>(most, TLayeredView::None - 1);
        V.FVersionOffset.reserve(most);
        V.FVersionNext.reserve(most);
        V.FVersionLayer.reserve(most);
        V.FNodeParent.reserve(most);
        V.FNodeFirst.reserve(most);
        V.FNodeKey.reserve(most);
        V.FNodeFlags.reserve(most);
        Rehash(1024);
    }

    uint32_t AddNode(uint32_t parent, uint32_t key) {
        const uint32_t node = static_cast<uint32_t>(V.FNodeParent.size());
        V.FNodeParent.push_back(parent);
        V.FNodeFirst.push_back(TLayeredView::None);
        V.FNodeKey.push_back(key);
        V.FNodeFlags.push_back(0);
        return node;
    }

    void Rehash(size_t slots) {
        V.FTable.assign(slots, TLayeredView::None);
        FMask = slots - 1;
        for (uint32_t node = 1; node < V.FNodeParent.size(); ++node) {
            size_t slot = V.FNodeKey[node] & FMask;
            while (V.FTable[slot] != TLayeredView::None) slot = (slot + 1) & FMask;
            V.FTable[slot] = node;
        }
    }

    // The node of `name` in `parent`, made when it is new.
    uint32_t NodeFor(uint32_t parent, uint32_t hash, std::string_view name) {
        const uint32_t key = ChildKey(parent, hash);
        size_t slot = key & FMask;
        for (uint32_t node; (node = V.FTable[slot]) != TLayeredView::None; slot = (slot + 1) & FMask)
            if (V.FNodeKey[node] == key && V.FNodeParent[node] == parent && FoldedEqual(V.Name(node), name))
                return node;
        const uint32_t node = AddNode(parent, key);
        V.FTable[slot] = node;
        // At most seven tenths full, so probes stay short.
        if (V.FNodeParent.size() * 10 > V.FTable.size() * 7) Rehash(V.FTable.size() * 2);
        return node;
    }

    // The parent node of a walked entry whose parent is placed already.
    static uint32_t ParentNode(const std::vector<TWalked>& walked, const TWalked& entry) {
        return entry.Parent == TLayeredView::None ? TLayeredView::Root : walked[entry.Parent].HashThenNode;
    }

    // Table look-ups miss the cache: the slot of the entry `Ahead` places on
    // is fetched now, and the node it holds `Ahead / 2` places on, so both
    // are at hand when the entry is placed.
    static constexpr size_t Ahead = 16;
    void PrefetchSlot(const std::vector<TWalked>& walked, size_t now, size_t index) const {
        const TWalked& entry = walked[index];
        if (entry.Parent != TLayeredView::None && entry.Parent >= now) return;  // parent not placed yet
        __builtin_prefetch(&V.FTable[ChildKey(ParentNode(walked, entry), entry.HashThenNode) & FMask]);
    }
    void PrefetchNode(const std::vector<TWalked>& walked, size_t now, size_t index) const {
        const TWalked& entry = walked[index];
        if (entry.Parent != TLayeredView::None && entry.Parent >= now) return;
        const uint32_t node = V.FTable[ChildKey(ParentNode(walked, entry), entry.HashThenNode) & FMask];
        if (node == TLayeredView::None) return;
        __builtin_prefetch(&V.FNodeKey[node]);
        __builtin_prefetch(&V.FNodeParent[node]);
        __builtin_prefetch(&V.FNodeFirst[node]);
    }

    void Place(uint16_t layer, std::vector<TWalked>& walked) {
        for (size_t i = 0; i < walked.size(); ++i) {
            if (i + Ahead < walked.size()) PrefetchSlot(walked, i, i + Ahead);
            if (i + Ahead / 2 < walked.size()) PrefetchNode(walked, i, i + Ahead / 2);
            TWalked& entry = walked[i];
            const uint32_t node = NodeFor(ParentNode(walked, entry), entry.HashThenNode, {entry.Name, entry.NameSize});
            entry.HashThenNode = node;
            AddVersion(node, layer, entry.Offset);
        }
    }

    void AddVersion(uint32_t node, uint16_t layer, uint32_t offset) {
        const uint32_t version = static_cast<uint32_t>(V.FVersionOffset.size());
        V.FVersionOffset.push_back(offset);
        V.FVersionLayer.push_back(layer);
        uint32_t& first = V.FNodeFirst[node];
        if (first == TLayeredView::None || V.FVersionLayer[first] != layer) {
            V.FVersionNext.push_back(first);
            first = version;
            return;
        }
        // The archive holds the path twice: its versions follow one another
        // in stored order, the first in front. The last of the run is
        // remembered, so a name listed a million times costs no more.
        V.FNodeFlags[node] |= TLayeredView::FlagTwice;
        const auto known = FRunEnd.find(node);
        const uint32_t last = known != FRunEnd.end() && V.FVersionLayer[known->second] == layer ? known->second : first;
        V.FVersionNext.push_back(V.FVersionNext[last]);
        V.FVersionNext[last] = version;
        FRunEnd[node] = version;
    }

    // Kinds, clashes, hidden paths and the counts of each archive. A parent
    // is always made before its children, so one pass in node order does.
    void Finish() {
        V.FNodeFlags[TLayeredView::Root] = TLayeredView::FlagDir;
        for (uint32_t node = 1; node < V.FNodeParent.size(); ++node) {
            uint8_t& flags = V.FNodeFlags[node];
            const uint32_t first = V.FNodeFirst[node];
            if (V.VornOf(first).IsDirectory(V.FVersionOffset[first])) flags |= TLayeredView::FlagDir;
            const uint8_t parentFlags = V.FNodeFlags[V.FNodeParent[node]];
            if ((parentFlags & TLayeredView::FlagHidden) || !(parentFlags & TLayeredView::FlagDir))
                flags |= TLayeredView::FlagHidden;
            bool sawDir = false, sawFile = false;
            const bool hidden = flags & TLayeredView::FlagHidden;
            for (uint32_t v = first; v != TLayeredView::None; v = V.FVersionNext[v]) {
                const bool isDir = V.VornOf(v).IsDirectory(V.FVersionOffset[v]);
                (isDir ? sawDir : sawFile) = true;
                if (isDir) continue;
                TLayerCounts& counts = V.FLayers[V.FVersionLayer[v]].Counts;
                if (v == first && !hidden)
                    ++counts.Winning;
                else
                    ++counts.Shadowed;
                if (!hidden && V.FVersionNext[v] != TLayeredView::None) ++counts.Shadowing;
            }
            if (sawDir && sawFile) flags |= TLayeredView::FlagClash;
        }
    }

    TLayeredView& V;
    size_t FMask = 0;
    // Per path held twice by one archive: the last version of that archive's run.
    std::unordered_map<uint32_t, uint32_t> FRunEnd;
};

std::unique_ptr<TLayeredView> TLayeredView::OfFiles(const std::vector<std::string>& files,
                                                    std::vector<TLeftOut> leftOut) {
    auto view = std::unique_ptr<TLayeredView>(new TLayeredView);
    view->FLeftOut = std::move(leftOut);
    TLayeredBuilder(*view).Build(files);
    return view;
}

std::unique_ptr<TLayeredView> TLayeredView::OfFolder(const std::string& folder) {
    TFolderScan scan = ScanGameFolder(folder);
    return OfFiles(scan.Archives, std::move(scan.LeftOut));
}
