// The hand-over between the worker that decodes one stream and the thread
// that checks and writes it: a few pieces in flight at most.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <vector>

// Pieces of one stream handed from the worker that decodes it to the caller.
class TPieceQueue {
public:
    static constexpr size_t Capacity = 4;

    // False when the caller has stopped taking pieces.
    bool Push(const uint8_t* data, size_t count) {
        std::unique_lock<std::mutex> lock(FMutex);
        FChanged.wait(lock, [&] { return FClosed || FPieces.size() < Capacity; });
        if (FClosed) return false;
        // Pieces handed back are used again: their pages are in place.
        std::vector<uint8_t> piece;
        if (!FSpare.empty()) {
            piece = std::move(FSpare.back());
            FSpare.pop_back();
        }
        lock.unlock();
        piece.assign(data, data + count);
        lock.lock();
        FPieces.push_back(std::move(piece));
        FChanged.notify_all();
        return true;
    }

    void Finish(std::exception_ptr error) {
        std::lock_guard<std::mutex> lock(FMutex);
        FFinished = true;
        FError = error;
        FChanged.notify_all();
    }

    // The next piece; false after the last one. Raises the worker's error.
    bool Pop(std::vector<uint8_t>& piece) {
        std::unique_lock<std::mutex> lock(FMutex);
        FChanged.wait(lock, [&] { return !FPieces.empty() || FFinished; });
        if (!FPieces.empty()) {
            piece = std::move(FPieces.front());
            FPieces.pop_front();
            FChanged.notify_all();
            return true;
        }
        if (FError) std::rethrow_exception(FError);
        return false;
    }

    // A piece the caller is done with, for the worker to fill again.
    void GiveBack(std::vector<uint8_t>&& piece) {
        std::lock_guard<std::mutex> lock(FMutex);
        if (FSpare.size() < Capacity) FSpare.push_back(std::move(piece));
    }

    // Stops the worker and waits until it has let go of the decoder.
    void CloseAndWait() {
        std::unique_lock<std::mutex> lock(FMutex);
        FClosed = true;
        FChanged.notify_all();
        FChanged.wait(lock, [&] { return FFinished; });
    }

private:
    std::mutex FMutex;
    std::condition_variable FChanged;
    std::deque<std::vector<uint8_t>> FPieces;
    std::vector<std::vector<uint8_t>> FSpare;
    bool FFinished = false;
    bool FClosed = false;
    std::exception_ptr FError;
};
