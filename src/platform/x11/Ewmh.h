#pragma once

#include <QString>

#include <xcb/xcb_ewmh.h>

#include <optional>

namespace yurane::platform {

// libxcb-ewmh on Qt's X connection: the window manager's atoms, interned once, and the screen
// of the display Qt opened. None on other platforms (the offscreen platform of the tests).
struct Ewmh {
    xcb_ewmh_connection_t* ewmh;
    int screen;

    xcb_connection_t* Connection() const { return ewmh->connection; }
    xcb_window_t Root() const { return ewmh->screens[screen]->root; }
};
const Ewmh* QtEwmh();

// Whether the window manager lists the feature in _NET_SUPPORTED; nullopt where no window
// manager announces its features.
std::optional<bool> SupportedByWindowManager(const Ewmh& ewmh, xcb_atom_t feature);

// The name the window manager gives itself; empty without one.
QString WindowManagerName(const Ewmh& ewmh);

// weston's X11 window manager keeps utility windows (Qt's tool windows) in a layer of their own,
// where it neither places them where they ask nor moves them, and shows them off their place by
// the width of its frame's shadow; a normal window it places, and moves only itself.
bool IsWestonWindowManager(const Ewmh& ewmh);

} // namespace yurane::platform
