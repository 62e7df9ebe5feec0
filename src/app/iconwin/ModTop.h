#pragma once

#include <cstdint>

namespace yurane {

namespace platform {
class Form;
}

// Mode 1 puts the window above all others, 0 back among them; any other mode does nothing.
// Returns nonzero when the window was switched.
int32_t Set_TopMost(platform::Form& form, int16_t mode);

} // namespace yurane
