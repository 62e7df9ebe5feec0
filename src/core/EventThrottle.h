#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <utility>

namespace yurane {

// Calls a costly "process pending events" function at most about once per interval, however often
// it is itself called. Most calls only count: the clock is read once every few hundred calls.
class EventThrottle {
public:
    using Clock = std::chrono::steady_clock;

    explicit EventThrottle(std::function<void()> processEvents,
                           std::chrono::milliseconds every = std::chrono::milliseconds(10),
                           std::function<Clock::time_point()> now = &Clock::now)
        : processEvents_(std::move(processEvents)), every_(every), now_(std::move(now)),
          last_(now_()) {}

    void operator()() {
        if (++calls_ < callsPerClockRead) {
            return;
        }
        calls_ = 0;
        if (now_() - last_ < every_) {
            return;
        }
        processEvents_();
        // Measured after processing, which may take long (a modal dialog, say), so that work
        // always gets a full interval before the next round.
        last_ = now_();
    }

    static constexpr uint32_t callsPerClockRead = 256;

private:
    std::function<void()> processEvents_;
    Clock::duration every_;
    std::function<Clock::time_point()> now_;
    Clock::time_point last_;
    uint32_t calls_ = 0;
};

} // namespace yurane
