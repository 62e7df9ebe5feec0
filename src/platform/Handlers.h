#pragma once

#include <functional>

namespace yurane::platform {

// Whether one of the program's handlers is running. Inside one, events get through wherever it
// lets them (a replace run, a clipboard write, a modal box), and what comes from outside the
// program, such as a request on its socket, must wait for the handler to return.
bool HandlerRunning();

// Runs then from the event loop once no handler runs, at once when none does. By then another
// handler may have begun: then tests HandlerRunning again.
void WhenNoHandlerRuns(std::function<void()> then);

// Held by RunHandler for as long as the handler runs.
class HandlerScope {
public:
    HandlerScope();
    ~HandlerScope();
    HandlerScope(const HandlerScope&) = delete;
    HandlerScope& operator=(const HandlerScope&) = delete;
};

} // namespace yurane::platform
