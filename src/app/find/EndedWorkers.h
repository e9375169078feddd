// Workers whose futures are kept until they end: Find and the results' sort
// cancel without waiting, and drop the ones that have ended at each start.
#pragma once

#include <algorithm>
#include <chrono>
#include <future>
#include <vector>

inline void ForgetEndedWorkers(std::vector<std::future<void>>& workers) {
    workers.erase(std::remove_if(workers.begin(), workers.end(),
                                 [](std::future<void>& worker) {
                                     return worker.wait_for(std::chrono::seconds(0)) ==
                                            std::future_status::ready;
                                 }),
                  workers.end());
}
