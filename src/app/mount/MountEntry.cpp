/*
 * Serves reads of one archive entry and keeps its CRC verdict. The constructor picks a layout and
 * splits the entry into pieces. Read takes one of four paths: a cached whole block, 64 KiB stored
 * pieces, cached chunks or spilled streams. Each path hands piece CRCs to Record, which gives the
 * verdict once all are known. FLock guards the verdict state, the failed chunks and the streams,
 * and FCheckLock guards only the open check. CompleteVerdict must run without FLock held, since
 * the reads it makes take it through Record and StreamOf.
 */
#include "app/mount/MountEntry.h"

#include <algorithm>
#include <cstring>

// FWholeCharge, what decoding the whole entry costs the cache, decides in Read and CheckOnOpen
// whether the entry is served from one whole block.
TMountEntry::TMountEntry(const TVornFile& archive, uint32_t offset, uint32_t key, TDecodedCache& cache,
                         TSpillBudget& spill, bool verified)
    : FDecoder(archive, offset),
      FKey(key),
      FCache(cache),
      FSpill(spill),
      FLayout(FDecoder.IsStored()        ? TLayout::Stored
              : FDecoder.HasChunkTable() ? TLayout::Chunked
                                         : TLayout::Stream),
      FWholeCharge(FDecoder.WholeDecodeBytes()),
      FVerified(verified) {
    // FChunkStarts holds ChunkCount + 1 offsets, the last being the sum of all chunk sizes; chunk
    // sizes 100, 0, 150 give 0, 100, 100, 250.
    if (FLayout == TLayout::Chunked) {
        FChunkStarts.reserve(FDecoder.ChunkCount() + 1);
        uint64_t start = 0;
        for (uint32_t i = 0; i < FDecoder.ChunkCount(); ++i) {
            FChunkStarts.push_back(start);
            start += FDecoder.ChunkSize(i);
        }
        FChunkStarts.push_back(start);
    }
    // Stored pieces round up: a 150000-byte entry has (150000 + 65535) / 65536 = 3 pieces, the
    // last 18928 bytes long. A streamed entry is a single piece.
    FPieceCount = FLayout == TLayout::Stored    ? (Size() + StoredPiece - 1) / StoredPiece
                  : FLayout == TLayout::Chunked ? FDecoder.ChunkCount()
                                                : 1;
    // A verified entry keeps no piece arrays; Record returns at once for it.
    if (FVerified) return;
    FKnown.assign(FPieceCount, false);
    FPieces.resize(FPieceCount);
    // Empty chunks hold no bytes to read: their CRC is known now.
    for (size_t i = 0; i < FPieceCount && FLayout == TLayout::Chunked; ++i)
        if (FChunkStarts[i] == FChunkStarts[i + 1]) Record(i, TCrcCounter());
    // With no pieces (an empty stored entry or one with no chunks), Record skips the piece arrays
    // and checks the empty CRC at once, so the verdict exists before any read.
    if (FPieceCount == 0) Record(0, TCrcCounter());
}

TMountEntry::~TMountEntry() {
    std::lock_guard<std::mutex> hold(FLock);
    FStreams.clear();  // their threads stop before the decoder goes
}

std::string TMountEntry::Damage() const {
    std::lock_guard<std::mutex> hold(FLock);
    return FDamage;
}

void TMountEntry::ThrowIfDamaged() const {
    if (FDamaged) throw EVornError(Damage());
}

void TMountEntry::Record(size_t piece, const TCrcCounter& crc) {
    std::lock_guard<std::mutex> hold(FLock);
    // After a verdict, further notes change nothing. A piece noted twice counts once, so reads
    // that decode the same chunk again cannot complete the set early.
    if (FVerified || FDamaged) return;
    if (FPieceCount > 0) {
        if (FKnown[piece]) return;
        FKnown[piece] = true;
        FPieces[piece] = crc;
        if (++FKnownCount < FPieceCount) return;
    }
    // Pieces are joined in index order, which is their order in the entry, whatever order the
    // reads noted them in. The arrays are freed because no later note is kept.
    TCrcCounter whole;
    for (const TCrcCounter& part : FPieces) whole.Join(part);
    FPieces.clear();
    FPieces.shrink_to_fit();
    FKnown.clear();
    FKnown.shrink_to_fit();
    try {
        FDecoder.Verify(whole);
        FVerified = true;
    } catch (const EVornError& error) {
        FDamage = error.what();
        FDamaged = true;
    }
}

void TMountEntry::CheckOnOpen() {
    // Concurrent opens wait for the first one's check, and every later open repeats its outcome:
    // passing, or failing with EReportedDamage.
    std::lock_guard<std::mutex> once(FCheckLock);
    if (FChecked) {
        if (!FCheckFailure.empty()) throw EReportedDamage(FCheckFailure);
        return;
    }
    FChecked = true;
    // Too large for the cache, so only a verdict already known to be bad fails the open. An empty
    // Damage() records a pass, so later opens pass even if damage is found afterwards, leaving the
    // reads to fail.
    if (!FCache.Fits(FWholeCharge)) {
        FCheckFailure = Damage();
        if (!FCheckFailure.empty()) throw EVornError(FCheckFailure);
        return;
    }
    try {
        WholeBlock();
    } catch (const EVornError& error) {
        FCheckFailure = error.what();
        throw;
    }
    // Setting FVerified here turns off piece notes and CompleteVerdict for every later read.
    FVerified = true;
}

TBlockPtr TMountEntry::WholeBlock() {
    // The filler runs when the cache decodes the block, hence FDecodes counts it there. Data
    // points into Owned, so the block owns its bytes.
    return FCache.Get({FKey, TDecodedCache::Whole}, FWholeCharge, [this](TDecodedBlock& block) {
        ++FDecodes;
        TDataBuffer bytes = FDecoder.DecodeWhole();
        block.Owned = std::move(bytes.Data);
        block.Data = block.Owned.get();
        block.Size = bytes.Size;
    });
}

size_t TMountEntry::Read(uint64_t offset, uint8_t* out, size_t count) {
    // Reads at or past the end return 0 without touching the verdict. Otherwise count is cut to
    // the end: Size 100, offset 90 and count 50 read 10 bytes.
    if (count == 0 || offset >= Size()) return 0;
    // A known bad verdict fails every read, including reads whose bytes decoded fine.
    ThrowIfDamaged();
    count = static_cast<size_t>(std::min<uint64_t>(count, Size() - offset));
    size_t got = 0;
    // The cache test comes first: an entry that fits is read from its whole block whatever its
    // layout.
    if (FCache.Fits(FWholeCharge))
        got = ReadWhole(offset, out, count);
    else if (FLayout == TLayout::Stored)
        got = ReadStored(offset, out, count);
    else if (FLayout == TLayout::Chunked)
        got = ReadChunks(offset, out, count);
    else
        got = ReadStream(TDecodedCache::Whole, offset, out, count);
    // The read that reaches the end gives the verdict, whatever was read before.
    if (got > 0 && offset + got == Size() && !FVerified) CompleteVerdict();
    // A verdict this read, or one alongside it, completed.
    ThrowIfDamaged();
    // Nothing read before the end means the decoder gave fewer bytes than Size() states.
    if (got == 0) throw EVornError("Size missmatch.");
    return got;
}

// Decodes the pieces no read has decoded yet. A piece that fails to decode
// leaves the verdict open: the reads that need it fail.
void TMountEntry::CompleteVerdict() {
    // The unknown pieces are gathered under FLock, which is released before reading because
    // ReadStored, ReadChunk and ReadStream take it themselves.
    std::vector<size_t> unknown;
    {
        std::lock_guard<std::mutex> hold(FLock);
        if (FVerified || FDamaged) return;
        for (size_t i = 0; i < FKnown.size(); ++i)
            if (!FKnown[i]) unknown.push_back(i);
    }
    uint8_t scratch;
    // One byte is enough. ReadStored decodes the whole 64 KiB piece around it, ReadChunk the whole
    // chunk, and a stream read of the last byte runs the stream to its end. Empty chunks, whose
    // size minus one would wrap, were noted by the constructor and never appear here.
    for (const size_t piece : unknown) {
        try {
            if (FLayout == TLayout::Stored)
                ReadStored(piece * StoredPiece, &scratch, 1);
            else if (FLayout == TLayout::Chunked)
                ReadChunk(static_cast<uint32_t>(piece), FDecoder.ChunkSize(static_cast<uint32_t>(piece)) - 1,
                          &scratch, 1);
            else
                ReadStream(TDecodedCache::Whole, Size() - 1, &scratch, 1);
        } catch (const EVornError&) {
        }
        // Failures of single pieces are swallowed so the remaining pieces still get decoded; a bad
        // verdict ends the loop.
        if (FDamaged) return;
    }
}

size_t TMountEntry::ReadWhole(uint64_t offset, uint8_t* out, size_t count) {
    const TBlockPtr block = WholeBlock();
    // A whole block shorter than Size() yields 0 here, which Read turns into the size error.
    if (offset >= block->Size) return 0;
    const size_t n = static_cast<size_t>(std::min<uint64_t>(count, block->Size - offset));
    std::memcpy(out, block->Data + offset, n);
    return n;
}

// Reads whole pieces around the range, so that each one read is noted.
size_t TMountEntry::ReadStored(uint64_t offset, uint8_t* out, size_t count) {
    if (FVerified) return FDecoder.ReadStored(offset, out, count);
    // With offset 70000, count 100000 and Size 200000, start is 65536 and stop is 196608, so
    // pieces 1 and 2 are read whole into the buffer.
    const uint64_t start = offset / StoredPiece * StoredPiece;
    const uint64_t stop =
        std::min<uint64_t>((offset + count + StoredPiece - 1) / StoredPiece * StoredPiece, Size());
    // One buffer per thread, grown as needed and kept, so concurrent reads never share it.
    thread_local std::vector<uint8_t> buffer;
    if (buffer.size() < stop - start) buffer.resize(static_cast<size_t>(stop - start));
    const uint64_t got = FDecoder.ReadStored(start, buffer.data(), static_cast<size_t>(stop - start));
    // Only pieces the read delivered in full are noted; a short read leaves its cut piece unknown.
    // The last piece ends at Size(), not at a 64 KiB boundary.
    for (uint64_t piece = start; piece < start + got; piece += StoredPiece) {
        const uint64_t end = std::min<uint64_t>(piece + StoredPiece, Size());
        if (end > start + got) break;
        TCrcCounter crc;
        crc.Add(buffer.data() + (piece - start), static_cast<size_t>(end - piece));
        Record(static_cast<size_t>(piece / StoredPiece), crc);
    }
    // A read that stopped before `offset` returns 0.
    if (start + got <= offset) return 0;
    const size_t n = static_cast<size_t>(std::min<uint64_t>(count, start + got - offset));
    std::memcpy(out, buffer.data() + (offset - start), n);
    return n;
}

size_t TMountEntry::ReadChunks(uint64_t offset, uint8_t* out, size_t count) {
    size_t copied = 0;
    while (copied < count) {
        const uint64_t at = offset + copied;
        if (at >= FChunkStarts.back()) break;  // chunks that end before the entry: "Size missmatch."
        // The last chunk starting at or before the offset: empty chunks share
        // their start with the next one.
        const auto next = std::upper_bound(FChunkStarts.begin(), FChunkStarts.end(), at);
        // With starts 0, 100, 100, 250 and at = 100, upper_bound points at 250, giving index 2 and
        // skipping the empty chunk 1. want is then at most 150, so one ReadChunk never crosses a
        // chunk's end.
        const auto index = static_cast<uint32_t>(next - FChunkStarts.begin() - 1);
        const size_t want = static_cast<size_t>(std::min<uint64_t>(count - copied, *next - at));
        size_t got = 0;
        try {
            got = ReadChunk(index, at - FChunkStarts[index], out + copied, want);
        } catch (const EVornError&) {
            if (copied > 0) break;  // the good bytes before the failure
            throw;
        }
        copied += got;
        // A short chunk read ends the loop so the bytes returned stay contiguous.
        if (got < want) break;
    }
    return copied;
}

size_t TMountEntry::ReadChunk(uint32_t index, uint64_t inChunk, uint8_t* out, size_t count) {
    // The cache charge counts the decoded bytes plus the chunk's input. A chunk too large for the
    // cache is streamed instead.
    const uint64_t charge = uint64_t{FDecoder.ChunkSize(index)} + FDecoder.ChunkInput(index);
    if (!FCache.Fits(charge)) return ReadStream(index, inChunk, out, count);
    {
        std::lock_guard<std::mutex> hold(FLock);
        // A chunk whose decode failed raises its stored message again rather than being decoded
        // again.
        const auto failed = FFailedChunks.find(index);
        if (failed != FFailedChunks.end()) throw EVornError(failed->second);
    }
    TBlockPtr block;
    try {
        block = FCache.Get({FKey, index}, charge, [&](TDecodedBlock& decoded) {
            ++FDecodes;
            decoded.Bytes = FDecoder.DecodeChunk(index);
            decoded.Data = decoded.Bytes.data();
            decoded.Size = decoded.Bytes.size();
            // The CRC is computed once at decode and kept with the block. Each cached read notes
            // it again, and Record ignores the repeats.
            decoded.Crc.Add(decoded.Data, decoded.Bytes.size());
        });
    } catch (const EVornError& error) {
        std::lock_guard<std::mutex> hold(FLock);
        FFailedChunks.emplace(index, error.what());
        throw;
    }
    Record(index, block->Crc);
    // The callers keep inChunk + count within the chunk: ReadChunks limits want to the chunk's
    // end, and CompleteVerdict reads its last byte.
    std::memcpy(out, block->Data + inChunk, count);
    return count;
}

size_t TMountEntry::ReadStream(uint32_t index, uint64_t offset, uint8_t* out, size_t count) {
    TSpillStream& stream = StreamOf(index);
    const size_t got = stream.Read(offset, out, count);
    TCrcCounter crc;
    // Complete yields a CRC only once the stream has decoded all its bytes. The Whole stream is
    // piece 0 of an entry that has only one piece.
    if (stream.Complete(&crc)) Record(index == TDecodedCache::Whole ? 0 : index, crc);
    return got;
}

TSpillStream& TMountEntry::StreamOf(uint32_t index) {
    std::lock_guard<std::mutex> hold(FLock);
    // There is one stream per index, made at its first read and kept for later ones. operator[]
    // inserts the empty slot that the branches below fill.
    std::unique_ptr<TSpillStream>& stream = FStreams[index];
    if (!stream) {
        ++FDecodes;
        // LZO decodes only whole: into the mapped file, never into memory.
        if (index == TDecodedCache::Whole && FDecoder.IsLzo())
            stream = std::make_unique<TSpillStream>(
                FSpill, Size(),
                TSpillStream::TDecodeTo([this](uint8_t* out) { return FDecoder.DecodeLzoTo(out); }));
        else if (index == TDecodedCache::Whole)
            stream = std::make_unique<TSpillStream>(FSpill, Size(),
                                                    [this](const TByteSink& sink) { FDecoder.Stream(sink); });
        else if (FDecoder.IsLzo() && FDecoder.ChunkInput(index) != 0)
            stream = std::make_unique<TSpillStream>(FSpill, FDecoder.ChunkSize(index),
                                                    TSpillStream::TDecodeTo([this, index](uint8_t* out) {
                                                        // The chunk is decoded straight into the output, and
                                                        // its full size is reported as written.
                                                        FDecoder.DecodeChunkTo(index, out);
                                                        return uint64_t{FDecoder.ChunkSize(index)};
                                                    }),
                                                    FChunkStarts[index]);
        else
            stream = std::make_unique<TSpillStream>(
                FSpill, FDecoder.ChunkSize(index),
                [this, index](const TByteSink& sink) { FDecoder.StreamChunk(index, sink); },
                FChunkStarts[index]);
    }
    return *stream;
}
