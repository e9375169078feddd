// The decoded bytes of an unchunked stream, kept so that it is decoded only
// once: in memory while the shared budget allows, the rest in an unnamed
// temporary file that disappears when the spill is destroyed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class TReadBudget;

class TStreamSpill {
public:
    explicit TStreamSpill(TReadBudget& budget) : FBudget(budget) {}
    ~TStreamSpill();
    TStreamSpill(const TStreamSpill&) = delete;
    TStreamSpill& operator=(const TStreamSpill&) = delete;

    // Appends bytes after those held; raises EVornError when the temporary
    // file cannot be made or written.
    void Append(const uint8_t* data, size_t count);
    // Once the spill uses its file: writes bytes after those held without
    // holding them yet, then Commit holds them. The writing needs no lock
    // against Copy (it touches no byte held); Commit does.
    void WriteAhead(const uint8_t* data, size_t count) const;
    void Commit(size_t count) { FSize += count; }
    // Copies held bytes [offset, offset + count); the range must be held.
    void Copy(uint64_t offset, uint8_t* out, size_t count) const;

    uint64_t Size() const { return FSize; }
    bool UsesFile() const { return FFile >= 0; }

private:
    static constexpr size_t BlockSize = 1 << 20;

    TReadBudget& FBudget;
    std::vector<std::unique_ptr<uint8_t[]>> FBlocks;
    uint64_t FInMemory = 0;  // bytes in the blocks; the rest is in the file
    uint64_t FSize = 0;
    int FFile = -1;
};
