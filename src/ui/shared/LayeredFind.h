// What Find (ui/find) needs of the game room to search the current layered
// node: a search of its merged tree on a worker, the matches listed in the
// file list as they come.
#pragma once

#include <QString>

#include <functional>

class ILayeredFind {
public:
    // Lists the matches of `pattern`, none yet, and searches on; the search
    // under way is cancelled without waiting. `progressed` is called after
    // each batch and at the end.
    virtual void StartLayeredFind(const QString& pattern, std::function<void()> progressed) = 0;
    // Cancels the search under way; its batches are dropped.
    virtual void StopLayeredFind() = 0;
    virtual bool LayeredFindRunning() const = 0;

protected:
    ~ILayeredFind() = default;
};
