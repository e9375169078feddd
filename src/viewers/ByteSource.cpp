#include "viewers/ByteSource.h"

#include <algorithm>
#include <cstring>

namespace {

class TBufferSource : public TByteSource {
public:
    explicit TBufferSource(TDataBuffer data) : FData(std::move(data)) {}
    uint32_t Size() const override { return FData.Size; }
    size_t Read(uint64_t offset, uint8_t* out, size_t count) override {
        if (offset >= FData.Size) return 0;
        const size_t n = size_t(std::min<uint64_t>(count, FData.Size - offset));
        std::memcpy(out, FData.Data.get() + offset, n);
        return n;
    }

private:
    TDataBuffer FData;
};

class TEntrySource : public TByteSource {
public:
    TEntrySource(std::unique_ptr<TVornFile> archive, uint32_t fileOffset)
        : FArchive(std::move(archive)),
          FReader(*FArchive, fileOffset, std::make_shared<TReadBudget>(TEntryReader::DefaultBudget)) {}
    uint32_t Size() const override { return FReader.Size(); }
    size_t Read(uint64_t offset, uint8_t* out, size_t count) override {
        return FReader.Read(offset, out, count);
    }

private:
    std::unique_ptr<TVornFile> FArchive;
    TEntryReader FReader;
};

}  // namespace

std::shared_ptr<TByteSource> BufferSource(TDataBuffer data) {
    return std::make_shared<TBufferSource>(std::move(data));
}

std::shared_ptr<TByteSource> EntrySource(std::unique_ptr<TVornFile> archive, uint32_t fileOffset) {
    return std::make_shared<TEntrySource>(std::move(archive), fileOffset);
}
