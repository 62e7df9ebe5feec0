#include "core/Threads.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace yurane {
namespace {

// Started once, the threads cost a pass no start-up.
QThreadPool& pool() {
    static QThreadPool threads;
    return threads;
}

} // namespace

int workThreads() {
    return std::clamp(QThread::idealThreadCount(), 1, 8);
}

void letGoAside(QString text) {
    // From the size the allocator gives its own mapping, which it unmaps at once when let go.
    constexpr qsizetype mappedUnits = 64 * 1024;
    if (text.size() >= mappedUnits && text.isDetached()) {
        pool().start([last = std::move(text)] {});
    }
}

// Each thread takes the next part not yet taken, the calling thread too: the work is done even
// when the pool's threads are slow to wake on a busy machine, or cannot start at all. A thread
// that wakes after the last part was taken touches nothing of the caller's. The end is waited for
// with a mutex and a condition variable: where the library has no futex for an atomic's wait
// (MinGW's), its fallback can lose the wake-up.
void acrossThreads(int count, const std::function<void(int)>& work) {
    struct Progress {
        std::atomic<int> taken = 0;
        std::mutex mutex;
        std::condition_variable allDone;
        int done = 0; // under the mutex
    };
    const auto progress = std::make_shared<Progress>();
    const auto takeParts = [progress, &work, count] {
        for (int part = progress->taken++; part < count; part = progress->taken++) {
            work(part);
            const std::lock_guard lock(progress->mutex);
            if (++progress->done == count) {
                progress->allDone.notify_all();
            }
        }
    };
    // More parts than threads: the helpers, one fewer than the threads, take the rest in turn.
    for (int i = 1; i < std::min(count, workThreads()); ++i) {
        pool().start(takeParts);
    }
    takeParts();
    std::unique_lock lock(progress->mutex);
    progress->allDone.wait(lock, [&] { return progress->done == count; });
}

} // namespace yurane
