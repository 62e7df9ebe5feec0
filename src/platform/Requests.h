#pragma once

#include "core/Request.h"

#include <functional>
#include <optional>

namespace yurane::platform {

// The running program's local socket, through which the command line reaches it. Only its
// user can: the socket lies in a private folder, is the user's alone, and a peer of another
// user is refused where the system names peers.

// Starts answering requests (again, after a stop; tests start anew). Each runs through answer from
// the event loop, one at a time and never inside a handler: a request that comes while one runs
// waits for it; one that comes while a modal box or form waits for the user is refused, as are the
// waiting ones then.
void ListenForRequests(std::function<Answer(const Request&)> answer);
// The program is ending: no request is taken any more and the socket goes.
void StopListening();

// Sends the request to the running program of this user and waits for its answer; nothing
// when no instance runs. A quit returns once the program has ended.
std::optional<Answer> SendToRunningProgram(const Request& request);

} // namespace yurane::platform
