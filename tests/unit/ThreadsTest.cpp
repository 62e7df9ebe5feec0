#include "core/Threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace yurane {
namespace {

// Every part exactly once and done when the call returns, with fewer parts than threads and with
// more, which are taken as the threads free up.
TEST(AcrossThreads, DoesEveryPartOnceBeforeItReturns) {
    for (const int count : {1, 2, workThreads(), 3 * workThreads() + 1}) {
        SCOPED_TRACE(count);
        std::vector<std::atomic<int>> calls(count);
        acrossThreads(count, [&](int part) { ++calls[part]; });
        for (int part = 0; part < count; ++part)
            EXPECT_EQ(calls[part], 1) << "part " << part;
    }
}

// Many parts, each long enough for every idle thread to wake and take some: still no more threads
// at once than workThreads(), or on two cores a third would take turns with the other two.
TEST(AcrossThreads, TakesNoMoreThreadsThanWorkThreads) {
    std::mutex mutex;
    std::set<std::thread::id> threads;
    acrossThreads(4 * workThreads() + 1, [&](int) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const std::lock_guard lock(mutex);
        threads.insert(std::this_thread::get_id());
    });
    EXPECT_LE(int(threads.size()), workThreads());
}

} // namespace
} // namespace yurane
