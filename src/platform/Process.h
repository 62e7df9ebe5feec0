#pragma once

#include <functional>
#include <optional>

namespace yurane::platform {

// The process around the program: what happens before Qt starts, and how the system ends it.

// Runs before the application object exists: answers --help and --version, refuses any other
// argument, and picks the window system and a runtime folder. nullopt: start the program;
// else the exit status.
std::optional<int> PrepareStart(int argc, char* argv[]);

// From now on, SIGTERM, SIGINT, SIGHUP, the session manager's end of the session and the
// display's going away run end once, as the program's own quit command would. A second signal
// while the program ends kills the process at once.
void EndOnSystemRequest(std::function<void()> end);

// Gives the memory that freed texts leave in the allocator's heap back to the system: texts of
// many megabytes come and go with every copy, and the heap would otherwise keep their pages.
void ReturnFreedMemory() noexcept;

// Large texts written anew (a replace's result) go on the system's large pages where it has
// them: a 100 MB result then takes a few dozen page faults instead of tens of thousands. Part of
// PrepareStart.
void UseLargePagesForLargeTexts();

} // namespace yurane::platform
