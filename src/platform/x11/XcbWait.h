#pragma once

#include "platform/x11/Xcb.h"

#include <xcb/xcb.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <optional>

namespace yurane::platform {

using XcbWanted = std::function<bool(const xcb_generic_event_t&)>;
// Takes an event that was not the one waited for; false ends the wait.
using XcbOther = std::function<bool(const xcb_generic_event_t&)>;

// Waits for the wanted event of the connection until the deadline, handing every other event to
// other. Nothing when the deadline passes, other ends the wait, the connection breaks, or one of
// the descriptors becomes readable (a request to end the program, a newer read).
XcbReply<xcb_generic_event_t> WaitForEvent(xcb_connection_t* connection, const XcbWanted& wanted,
                                           const XcbOther& other,
                                           std::chrono::steady_clock::time_point deadline,
                                           std::initializer_list<int> wakes);

// The server's time, from the notice of an empty append to a property of the window: the server
// answers at once. wait waits for the notice as its connection's reader does.
std::optional<xcb_timestamp_t>
ServerTime(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t stamp,
           const std::function<XcbReply<xcb_generic_event_t>(const XcbWanted&)>& wait);

} // namespace yurane::platform
