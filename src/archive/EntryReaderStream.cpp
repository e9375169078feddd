// Unchunked streams: decoded from the start by one thread at a time with
// the lock released, so that reads of the bytes held go on meanwhile.
#include "EntryReader.h"

#include "EntryReaderState.h"

bool TEntryReader::TState::DecodeStream(std::unique_lock<std::mutex>& hold,
                                        const std::function<bool(uint64_t)>& progress) {
    StreamDecoding = true;
    ++Decodes;
    // Bytes held from a decoding that was stopped are not appended again.
    const uint64_t held = Spill.Size();
    uint64_t seen = 0;
    std::string error;
    bool stopped = false;
    hold.unlock();
    try {
        // Told once the decoding has begun: reads from now on wait for it.
        if (progress && !progress(ReadyBytes.load())) throw TStopped();
        Decoder.Stream([&](const uint8_t* data, size_t count) {
            if (seen + count > held) {
                const size_t skip = seen < held ? static_cast<size_t>(held - seen) : 0;
                // Only this thread appends: once in the file, the slow write
                // goes outside the lock, and reads of held bytes go on.
                const bool inFile = Spill.UsesFile();
                if (inFile) Spill.WriteAhead(data + skip, count - skip);
                {
                    const std::lock_guard<std::mutex> appending(Lock);
                    if (inFile)
                        Spill.Commit(count - skip);
                    else
                        Spill.Append(data + skip, count - skip);
                    SetReady();
                }
                StreamGrew.notify_all();
            }
            seen += count;
            if (progress && !progress(ReadyBytes.load())) throw TStopped();
        });
    } catch (const TStopped&) {
        stopped = true;
    } catch (const EVornError& e) {
        error = e.what();
    } catch (...) {
        hold.lock();
        StreamDecoding = false;
        StreamDecoded = true;
        SetReady();
        StreamGrew.notify_all();
        throw;
    }
    hold.lock();
    StreamDecoding = false;
    if (!stopped) {
        StreamDecoded = true;
        StreamError = error;
    }
    SetReady();
    StreamGrew.notify_all();
    return !stopped;
}

uint64_t TEntryReader::Ready() const {
    return FState->IsStream() ? FState->ReadyBytes.load() : uint64_t(Size());
}

void TEntryReader::DecodeAhead(const std::function<bool(uint64_t ready)>& progress) {
    TState& state = *FState;
    std::unique_lock<std::mutex> hold(FLock);
    if (!state.IsStream()) return;
    while (!state.StreamDecoded) {
        if (!state.StreamDecoding) {
            if (!state.DecodeStream(hold, progress)) return;
            continue;
        }
        // Another thread decodes: its progress is reported from here.
        state.StreamGrew.wait(hold);
        const uint64_t ready = state.ReadyBytes.load();
        hold.unlock();
        const bool go = progress(ready);
        hold.lock();
        if (!go) return;
    }
}

bool TEntryReader::Verified() const { return FState->Verified.load(); }
