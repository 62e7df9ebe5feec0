/*
 * Ties Wayland protocol objects to C++ ownership: the pointer's type selects the WaylandDestroy
 * overload that ends it. Each object must go before its display is disconnected, because the
 * destroy call still uses that connection.
 */
#pragma once

#include <wayland-client.h>
#include <wlr-data-control-client.h>

#include <memory>

namespace yurane::platform {

// Protocol objects of ours, each ended with the request its interface names for that.
struct WaylandDestroy {
    void operator()(wl_registry* registry) const { wl_registry_destroy(registry); }
    void operator()(wl_seat* seat) const { wl_seat_destroy(seat); }
    void operator()(zwlr_data_control_manager_v1* manager) const {
        zwlr_data_control_manager_v1_destroy(manager);
    }
    void operator()(zwlr_data_control_device_v1* device) const {
        zwlr_data_control_device_v1_destroy(device);
    }
    void operator()(zwlr_data_control_source_v1* source) const {
        zwlr_data_control_source_v1_destroy(source);
    }
    void operator()(zwlr_data_control_offer_v1* offer) const {
        zwlr_data_control_offer_v1_destroy(offer);
    }
};
// A type without an overload above fails to compile once its owner is destroyed; a null pointer
// calls none.
template <typename T> using WaylandObject = std::unique_ptr<T, WaylandDestroy>;

} // namespace yurane::platform
