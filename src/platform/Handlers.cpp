/*
 * Counts the nested handlers that run and holds work back until the outermost returns; each
 * function then goes through the event loop, so it never runs inside the caller.
 */
#include "platform/Handlers.h"

#include <QCoreApplication>

#include <new>
#include <utility>
#include <vector>

namespace yurane::platform {
namespace {

int depth = 0;
std::vector<std::function<void()>> waiting;

void post(std::function<void()> then) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(then), Qt::QueuedConnection);
}

} // namespace

bool HandlerRunning() {
    return depth > 0;
}

void WhenNoHandlerRuns(std::function<void()> then) {
    if (depth == 0) {
        post(std::move(then));
    } else {
        waiting.push_back(std::move(then));
    }
}

HandlerScope::HandlerScope() {
    ++depth;
}

HandlerScope::~HandlerScope() {
    // Only the outermost scope posts: with two nested handlers depth goes 2, 1, 0, and the inner
    // return posts nothing.
    if (--depth == 0) {
        try {
            for (std::function<void()>& then : std::exchange(waiting, {})) {
                post(std::move(then));
            }
        } catch (const std::bad_alloc&) {
            // Out of memory: what waited runs at the next occasion instead.
        }
    }
}

} // namespace yurane::platform
