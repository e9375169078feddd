/*
 * Converts entries on extraction. ConvertHeld offers a whole decoded buffer. TConversionInput
 * gathers bytes as they are decoded: Add keeps the head until HeadBytes are in, asks BytesNeeded
 * for a bound, and then keeps only up to that bound. Keep grows the buffer. Finish rechecks and
 * either converts or hands the checked bytes to ConvertInto. On a refusal the stored bytes are
 * returned only when none were dropped.
 */
#include "app/extract/EntryConversion.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

TDataBuffer CopyOf(const std::vector<uint8_t>& bytes) {
    TDataBuffer data;
    data.Size = static_cast<uint32_t>(bytes.size());
    // At least one byte is allocated, so Data is non-null even for an empty entry.
    data.Data.reset(new uint8_t[std::max<size_t>(bytes.size(), 1)]);
    if (!bytes.empty()) std::memcpy(data.Data.get(), bytes.data(), bytes.size());
    return data;
}

}  // namespace

TConvertedEntry ConvertHeld(const TConverter& convert, TDataBuffer data) {
    TConvertedEntry result;
    try {
        result.Converted = convert(data.Data.get(), data.Size);
        return result;
    } catch (const std::bad_alloc&) {
        result.Refused = "Out of memory";
    } catch (const std::exception& error) {
        result.Refused = error.what();
    }
    result.Stored = std::move(data);
    return result;
}

TConversionInput::TConversionInput(const TConversion& conversion, uint64_t entrySize)
    : FConversion(conversion), FEntrySize(entrySize) {
    // With no rule the whole entry is the bound, and the head phase is skipped.
    if (!conversion.BytesNeeded) FNeeded = entrySize;
}

void TConversionInput::Add(const uint8_t* data, size_t count) {
    // In the head phase FBytes never exceeds HeadBytes, so the subtraction below cannot wrap.
    if (FNeeded == UINT64_MAX) {
        const size_t head = std::min(count, FConversion.HeadBytes - FBytes.size());
        Keep(data, head);
        data += head;
        count -= head;
        // The head is not complete yet, so the rule waits for more bytes.
        if (FBytes.size() < FConversion.HeadBytes) return;
        try {
            FNeeded = FConversion.BytesNeeded(FBytes.data(), FBytes.size(), FEntrySize);
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception& error) {
            throw EConversionRefused(error.what());
        }
    }
    // Example: bound 100, 90 held, 20 arriving gives room 10, so 10 are taken and 10 are dropped.
    const uint64_t room = FNeeded > FBytes.size() ? FNeeded - FBytes.size() : 0;
    const size_t take = static_cast<size_t>(std::min<uint64_t>(count, room));
    // Once a byte is dropped, the stored bytes cannot be rebuilt from FBytes, so Finish reports
    // StoredHeld false.
    if (take < count) FAllKept = false;
    Keep(data, take);
}

void TConversionInput::Keep(const uint8_t* data, size_t count) {
    if (count == 0) return;
    if (FBytes.size() + count > FBytes.capacity()) {
        // Once the rule has passed the head (its size checked against the
        // entry and its cap), its bound is taken at once: no copy on growth.
        // Before that, and without a rule, only what came is taken.
        const uint64_t size = FBytes.size() + count;
        const uint64_t bound = FNeeded != UINT64_MAX && FConversion.BytesNeeded ? FNeeded : 0;
        // Example: with a bound of 1000 and a 64-byte head held, 1000 is reserved at once. Without
        // a bound the capacity at least doubles.
        FBytes.reserve(static_cast<size_t>(std::max(size, bound != 0 ? bound : FBytes.capacity() * 2)));
    }
    FBytes.insert(FBytes.end(), data, data + count);
}

TConvertedEntry TConversionInput::Finish() {
    TConvertedEntry result;
    try {
        // Shorter than the head: the rule sees the whole entry.
        if (FNeeded == UINT64_MAX && FConversion.BytesNeeded)
            FConversion.BytesNeeded(FBytes.data(), FBytes.size(), FEntrySize);
        if (FConversion.ConvertInto && FConversion.BytesNeeded) {
            // The gathered bytes must hold what the header promised.
            FConversion.BytesNeeded(FBytes.data(), FBytes.size(), FBytes.size());
            result.Input = std::move(FBytes);
            return result;
        }
        result.Converted = FConversion.Convert(FBytes.data(), FBytes.size());
        return result;
    } catch (const std::bad_alloc&) {
        result.Refused = "Out of memory";
    } catch (const std::exception& error) {
        result.Refused = error.what();
    }
    // The stored copy is made only when every decoded byte was kept. Otherwise the caller must
    // decode the entry again.
    result.StoredHeld = FAllKept;
    if (FAllKept) result.Stored = CopyOf(FBytes);
    return result;
}
