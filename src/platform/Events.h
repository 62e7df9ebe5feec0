#pragma once

namespace yurane::platform {

// Handles all pending events, then returns.
void DoEvents();

} // namespace yurane::platform
