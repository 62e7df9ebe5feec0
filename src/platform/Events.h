#pragma once

namespace yurane::platform {

// Handles all pending events, then returns.
void DoEvents();

// The same for a step that runs once per item of a long loop: it costs next to nothing and
// really handles the pending events only every few milliseconds.
void DoEventsThrottled();

} // namespace yurane::platform
