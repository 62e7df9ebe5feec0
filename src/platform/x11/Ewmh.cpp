/*
 * Reads what the window manager says of itself over Qt's own X connection. QtEwmh hands out one
 * shared record of the atoms and the screen, which the queries then take as their argument. Each
 * query waits for the server's reply, copies out what it needs and wipes the reply; nothing but
 * the atoms is cached.
 */
#include "platform/x11/Ewmh.h"

#include "platform/x11/Xcb.h"

#include <algorithm>
#include <cstdlib>

namespace yurane::platform {
namespace {

// The screen Qt opened: DISPLAY's, as xcb_connect reads it.
int displayScreen() {
    char* host = nullptr;
    int display = 0;
    int screen = 0;
    // Zero means the display string could not be parsed, and host was not allocated. With DISPLAY
    // ":0.1" the screen is 1, with ":0" it is 0.
    if (xcb_parse_display(nullptr, &host, &display, &screen) == 0) {
        return 0;
    }
    std::free(host);
    return screen;
}

class EwmhConnection {
public:
    explicit EwmhConnection(xcb_connection_t* connection) {
        xcb_intern_atom_cookie_t* cookies = xcb_ewmh_init_atoms(connection, &atoms_);
        ready_ = cookies != nullptr && xcb_ewmh_init_atoms_replies(&atoms_, cookies, nullptr) != 0;
        const int screen = displayScreen();
        // A screen number the server does not have falls back to 0, since Root() indexes the
        // screens with it unchecked.
        ewmh_ = {&atoms_, screen < atoms_.nb_screens ? screen : 0};
    }
    ~EwmhConnection() {
        if (ready_) {
            xcb_ewmh_connection_wipe(&atoms_);
        }
    }
    // ewmh_ points into this object's own atoms_, which a copy would share and wipe twice.
    EwmhConnection(const EwmhConnection&) = delete;
    EwmhConnection& operator=(const EwmhConnection&) = delete;

    const Ewmh* Get() const { return ready_ ? &ewmh_ : nullptr; }

private:
    xcb_ewmh_connection_t atoms_{};
    Ewmh ewmh_{};
    bool ready_ = false;
};

} // namespace

const Ewmh* QtEwmh() {
    xcb_connection_t* connection = x11Connection();
    if (connection == nullptr) {
        return nullptr;
    }
    // Made at the first call that finds a connection; a failed interning stays null from then on.
    static const EwmhConnection made(connection);
    return made.Get();
}

std::optional<bool> SupportedByWindowManager(const Ewmh& ewmh, xcb_atom_t feature) {
    xcb_ewmh_get_atoms_reply_t supported;
    if (xcb_ewmh_get_supported_reply(ewmh.ewmh, xcb_ewmh_get_supported(ewmh.ewmh, ewmh.screen),
                                     &supported, nullptr) == 0) {
        return std::nullopt;
    }
    // Searched before the wipe, which frees the atoms.
    const bool listed = std::find(supported.atoms, supported.atoms + supported.atoms_len,
                                  feature) != supported.atoms + supported.atoms_len;
    xcb_ewmh_get_atoms_reply_wipe(&supported);
    return listed;
}

QString WindowManagerName(const Ewmh& ewmh) {
    xcb_window_t check = XCB_WINDOW_NONE;
    xcb_ewmh_get_utf8_strings_reply_t name;
    // The name is asked of the check window, so only once that is known.
    if (xcb_ewmh_get_supporting_wm_check_reply(
            ewmh.ewmh, xcb_ewmh_get_supporting_wm_check(ewmh.ewmh, ewmh.Root()), &check, nullptr) ==
            0 ||
        xcb_ewmh_get_wm_name_reply(ewmh.ewmh, xcb_ewmh_get_wm_name(ewmh.ewmh, check), &name,
                                   nullptr) == 0) {
        return {};
    }
    // The reply's string has a length but no terminating zero.
    QString text = QString::fromUtf8(name.strings, static_cast<qsizetype>(name.strings_len));
    xcb_ewmh_get_utf8_strings_reply_wipe(&name);
    return text;
}

bool IsWestonWindowManager(const Ewmh& ewmh) {
    return WindowManagerName(ewmh) == QStringLiteral("Weston WM");
}

} // namespace yurane::platform
