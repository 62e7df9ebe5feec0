/*
 * Alternates between draining the events xcb has already read and sleeping in poll on the
 * connection's socket together with the caller's descriptors. Each drained event is owned here,
 * shown first to the wanted test and then to the other handler, and freed unless it is the one
 * returned. The time query does no waiting itself: it sends its request and leaves the reading to
 * the wait it is given.
 */
#include "platform/x11/XcbWait.h"

#include <poll.h>

#include <vector>

namespace yurane::platform {

XcbReply<xcb_generic_event_t> WaitForEvent(xcb_connection_t* connection, const XcbWanted& wanted,
                                           const XcbOther& other,
                                           std::chrono::steady_clock::time_point deadline,
                                           std::initializer_list<int> wakes) {
    std::vector<pollfd> ready;
    // The connection stays at index 0 and the wakes follow from 1, which the loop after poll
    // relies on.
    ready.push_back({xcb_get_file_descriptor(connection), POLLIN, 0});
    for (const int wake : wakes) {
        ready.push_back({wake, POLLIN, 0});
    }
    for (;;) {
        // Events already queued (read with an earlier reply) are taken before the socket is
        // polled: the socket would not wake for them.
        while (xcb_generic_event_t* raw = xcb_poll_for_event(connection)) {
            auto event = owned(raw);
            if (wanted(*event)) {
                return event;
            }
            if (!other(*event)) {
                return owned<xcb_generic_event_t>(nullptr);
            }
        }
        // Rounded up: 0.4 ms left becomes a poll of 1 ms, where rounding down would end the wait
        // early.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (xcb_connection_has_error(connection) != 0 || left <= 0) {
            return owned<xcb_generic_event_t>(nullptr);
        }
        for (pollfd& each : ready) {
            each.revents = 0;
        }
        ::poll(ready.data(), ready.size(), static_cast<int>(left));
        // The wakes are only looked at, not read, so they stay readable for their owner.
        for (std::size_t i = 1; i < ready.size(); ++i) {
            if ((ready[i].revents & POLLIN) != 0) {
                return owned<xcb_generic_event_t>(nullptr);
            }
        }
    }
}

std::optional<xcb_timestamp_t>
ServerTime(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t stamp,
           const std::function<XcbReply<xcb_generic_event_t>(const XcbWanted&)>& wait) {
    // Appending nothing keeps the value but still raises a PropertyNotify, provided property
    // changes are selected on the window.
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, window, stamp, XCB_ATOM_STRING, 8, 0,
                        nullptr);
    xcb_flush(connection);
    const auto notice = wait([stamp](const xcb_generic_event_t& event) {
        // The mask drops the bit that marks events sent by another client.
        return (event.response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
               reinterpret_cast<const xcb_property_notify_event_t&>(event).atom == stamp;
    });
    if (!notice) {
        return std::nullopt;
    }
    return reinterpret_cast<const xcb_property_notify_event_t*>(notice.get())->time;
}

} // namespace yurane::platform
