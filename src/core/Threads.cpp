#include "core/Threads.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <latch>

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

void acrossThreads(int count, const std::function<void(int)>& work) {
    std::latch done(count - 1);
    for (int i = 1; i < count; ++i)
        pool().start([&work, &done, i] {
            work(i);
            done.count_down();
        });
    work(0);
    done.wait();
}

} // namespace yurane
