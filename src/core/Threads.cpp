#include "core/Threads.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <memory>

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

// Each thread takes the next part not yet taken, the calling thread too: the work is done even
// when the pool's threads are slow to wake on a busy machine, or cannot start at all. A thread
// that wakes after the last part was taken touches nothing of the caller's.
void acrossThreads(int count, const std::function<void(int)>& work) {
    struct Progress {
        std::atomic<int> taken = 0;
        std::atomic<int> done = 0;
    };
    const auto progress = std::make_shared<Progress>();
    const auto takeParts = [progress, &work, count] {
        for (int part = progress->taken++; part < count; part = progress->taken++) {
            work(part);
            if (++progress->done == count) {
                progress->done.notify_all();
            }
        }
    };
    for (int i = 1; i < count; ++i) {
        pool().start(takeParts);
    }
    takeParts();
    for (int done = progress->done; done < count; done = progress->done) {
        progress->done.wait(done);
    }
}

} // namespace yurane
