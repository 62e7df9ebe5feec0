#pragma once

#include <QtGlobal>

namespace yurane::platform {

// What the POSIX process gives the window systems built on it (X11, Wayland) for their waits
// outside the event loop and their limits.

// A descriptor that is readable from the moment the system asks the program to end (a signal)
// until the event loop has taken the request; -1 before EndOnSystemRequest. A wait outside the
// event loop watches it too, so that the request is never kept waiting.
int EndRequestDescriptor();

// The memory the process may still take: the machine's physical memory, or what an
// address-space limit of the process leaves, whichever is less.
qint64 UsableMemory();

} // namespace yurane::platform
