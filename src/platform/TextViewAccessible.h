#pragma once

namespace yurane::platform {

// Lets assistive technology read a TextView as a read-only multi-line text, as it reads the
// toolkit's own text boxes. Safe to call more than once.
void InstallTextViewAccessibility();

} // namespace yurane::platform
