#pragma once

#include <QByteArrayView>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace yurane::platform {

// A reply or event of xcb's, which the caller frees.
template <typename T> using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T> XcbReply<T> owned(T* reply) {
    return {reply, &std::free};
}

// The X connection of Qt's xcb platform; none on others (the offscreen platform of the tests).
inline xcb_connection_t* x11Connection() {
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
        return nullptr;
    }
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

// The atom of that name; XCB_ATOM_NONE when the server does not answer, or when onlyIfExists
// and no client has made it yet.
inline xcb_atom_t internAtom(xcb_connection_t* connection, const char* name,
                             bool onlyIfExists = false) {
    const auto cookie = xcb_intern_atom(connection, onlyIfExists ? 1 : 0,
                                        static_cast<uint16_t>(std::strlen(name)), name);
    const auto reply = owned(xcb_intern_atom_reply(connection, cookie, nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// The atoms of those names in one round trip; XCB_ATOM_NONE for any the server does not answer.
template <std::size_t N>
std::array<xcb_atom_t, N> internAtoms(xcb_connection_t* connection,
                                      const std::array<const char*, N>& names) {
    std::array<xcb_intern_atom_cookie_t, N> cookies{};
    for (std::size_t i = 0; i < N; ++i) {
        cookies[i] =
            xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(names[i])), names[i]);
    }
    std::array<xcb_atom_t, N> atoms{};
    for (std::size_t i = 0; i < N; ++i) {
        const auto reply = owned(xcb_intern_atom_reply(connection, cookies[i], nullptr));
        atoms[i] = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    }
    return atoms;
}

using PropertyReply = XcbReply<xcb_get_property_reply_t>;

// A window's property, at most `longs` 32-bit units of it, of that type (or any:
// XCB_GET_PROPERTY_TYPE_ANY), deleted as it is read when `take`; nothing when the server does
// not answer.
inline PropertyReply getProperty(xcb_connection_t* connection, xcb_window_t window,
                                 xcb_atom_t property, xcb_atom_t type, uint32_t longs,
                                 bool take = false) {
    const auto cookie =
        xcb_get_property(connection, take ? 1 : 0, window, property, type, 0, longs);
    return owned(xcb_get_property_reply(connection, cookie, nullptr));
}

// The value's bytes, which live as long as the reply.
inline QByteArrayView propertyBytes(const xcb_get_property_reply_t& reply) {
    return {static_cast<const char*>(xcb_get_property_value(&reply)),
            xcb_get_property_value_length(&reply)};
}

} // namespace yurane::platform
