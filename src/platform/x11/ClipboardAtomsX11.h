#pragma once

#include "platform/x11/Xcb.h"

#include <xcb/xcb.h>

#include <array>
#include <cstddef>

namespace yurane::platform {

// The atoms of the clipboard's reader and of its owner, interned once for the connection they
// share, in one round trip.
class ClipboardAtoms {
public:
    enum Name : std::size_t {
        Clipboard,
        Targets,
        Multiple,
        Timestamp,
        SaveTargets,
        Incr,
        Utf8String,
        TextPlainUtf8,
        TextPlain,
        TextAtom,
        AtomPair,
        Null,
        Manager,
        // The properties of our own window: where answers arrive, and where the server's time
        // is asked for.
        TransferProperty,
        Stamp,
        AtomCount
    };

    explicit ClipboardAtoms(xcb_connection_t* connection)
        : atoms_(internAtoms(connection, kNames)) {}

    xcb_atom_t operator[](Name name) const { return atoms_[name]; }

private:
    static constexpr std::array<const char*, AtomCount> kNames = {
        "CLIPBOARD",         "TARGETS",
        "MULTIPLE",          "TIMESTAMP",
        "SAVE_TARGETS",      "INCR",
        "UTF8_STRING",       "text/plain;charset=utf-8",
        "text/plain",        "TEXT",
        "ATOM_PAIR",         "NULL",
        "CLIPBOARD_MANAGER", "_YURANE_TRANSFER",
        "_YURANE_STAMP"};

    std::array<xcb_atom_t, AtomCount> atoms_;
};

} // namespace yurane::platform
