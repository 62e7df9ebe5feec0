#pragma once

#include "core/Request.h"

#include <optional>

namespace yurane {

// The command line's commands: --replace, --undo, --show and --quit.

// The running program's side: carries out a request as its dialog and menu would, without a
// message box, and says how it went.
Answer Answer_Request(const Request& request);

// The command line's side: sends the request to the running program, or does its work alone
// when none runs. Gives the exit status; nothing when the program is to start (--show, and
// none runs), and then to answer the request itself.
std::optional<int> Send_Request(const Request& request, int& argc, char** argv);

} // namespace yurane
