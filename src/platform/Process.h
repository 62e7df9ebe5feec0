#pragma once

#include "core/Request.h"

#include <QtGlobal>

#include <functional>
#include <optional>

namespace yurane::platform {

// The process around the program: what happens before Qt starts, and how the system ends it.

// What the command line asks for: nothing (start the program), an exit status (answered at
// once), or a command for the running program.
struct CommandLine {
    std::optional<int> exitStatus;
    std::optional<Request> request;
};

// Runs before the application object exists: answers --help and --version, refuses a wrong
// argument, reads a command (--replace, --undo, --show, --quit), and picks a runtime folder.
CommandLine ReadCommandLine(int argc, char* argv[]);

// Then, before the program's application object: the window system. nullopt: start the
// program; else the exit status (it cannot start).
std::optional<int> PrepareStart();

// Prints an answer as the command line's result: its output on standard output, its error on
// standard error. Gives its exit status.
int PrintAnswer(const Answer& answer);

// From now on, SIGTERM, SIGINT, SIGHUP, the session manager's end of the session and the
// display's going away run end once, as the program's own quit command would. A second signal
// while the program ends kills the process at once.
void EndOnSystemRequest(std::function<void()> end);

// A descriptor that is readable from the moment the system asks the program to end (a signal)
// until the event loop has taken the request; -1 before EndOnSystemRequest. A wait outside the
// event loop watches it too, so that the request is never kept waiting.
int EndRequestDescriptor();

// The memory the process may still take: the machine's physical memory, or what an
// address-space limit of the process leaves, whichever is less.
qint64 UsableMemory();

// Large texts written anew (a replace's result, a text read from the clipboard, its UTF-8 for
// other programs) go on the system's large pages where it has them: a 100 MB result then takes a
// few dozen page faults instead of tens of thousands. Buffers from a megabyte up get mappings of
// their own, which go back to the system when they are freed: texts of many megabytes come and go
// with every copy, and the heap would otherwise keep their pages. Done by PrepareStart.
void UseLargePagesForLargeTexts();

} // namespace yurane::platform
