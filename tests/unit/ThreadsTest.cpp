#include "core/Threads.h"

#include <gtest/gtest.h>

#include <atomic>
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

} // namespace
} // namespace yurane
