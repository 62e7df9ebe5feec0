/*
 * Keeps one function pointer for the program and passes buffers on to it.
 */
#include "core/PageAdvice.h"

#include <atomic>

namespace yurane {
namespace {

std::atomic<PageAdvice> pageAdvice = nullptr;

} // namespace

void setPageAdvice(PageAdvice advice) {
    pageAdvice.store(advice, std::memory_order_relaxed);
}

void adviseLargeBuffer(void* start, qsizetype bytes) {
    // Loaded once, so the pointer tested is the one called.
    if (const PageAdvice advice = pageAdvice.load(std::memory_order_relaxed)) {
        advice(start, bytes);
    }
}

} // namespace yurane
