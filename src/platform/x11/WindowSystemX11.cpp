#include "platform/WindowSystem.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

namespace yurane::platform {
namespace {

// The X connection of the xcb platform; none on others (the offscreen platform of the tests).
xcb_connection_t* x11Connection() {
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
        return nullptr;
    }
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
    const auto cookie =
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

xcb_window_t rootWindow(xcb_connection_t* connection) {
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

// Qt's xcb platform logs this when the X server goes away, and exits with status 1 right after.
std::function<void()> endOnDisplayLoss;
QtMessageHandler previousMessageHandler = nullptr;

void watchForDisplayLoss(QtMsgType type, const QMessageLogContext& context,
                         const QString& message) {
    previousMessageHandler(type, context, message);
    if (endOnDisplayLoss && message.startsWith(QStringLiteral("The X11 connection broke"))) {
        std::exchange(endOnDisplayLoss, {})();
        std::exit(0);
    }
}

} // namespace

// Stay-on-top, placement, the drag and background watching need X11, so on a Wayland session
// with XWayland the program runs on X11 too, unless the user chose a platform. Qt would abort
// with a long message where there is no display to open.
QString PrepareWindowSystem() {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        return {};
    }
    const QString display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty()) {
        return QStringLiteral("no X11 display (DISPLAY is not set)");
    }
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool opened = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    if (!opened) {
        return QStringLiteral("cannot open the X11 display %1").arg(display);
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    return {};
}

void EndWhenDisplayCloses(std::function<void()> end) {
    endOnDisplayLoss = std::move(end);
    previousMessageHandler = qInstallMessageHandler(watchForDisplayLoss);
}

// Qt sets no _NET_WM_STATE_SKIP_TASKBAR for tool windows on X11. Before the window is mapped
// the state is the window's own property (Qt keeps atoms it does not know when it maps).
void ExcludeFromTaskbar(QWidget* window) {
    xcb_connection_t* connection = x11Connection();
    if (connection == nullptr) {
        return;
    }
    const xcb_atom_t state = internAtom(connection, "_NET_WM_STATE");
    const xcb_atom_t skipTaskbar = internAtom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
    if (state == XCB_ATOM_NONE || skipTaskbar == XCB_ATOM_NONE) {
        return;
    }
    const auto id = static_cast<xcb_window_t>(window->winId());
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, id, state, XCB_ATOM_ATOM, 32, 1,
                        &skipTaskbar);
    xcb_flush(connection);
}

// Qt's own record of a window's position can be left at the place it had before the window
// manager reparented it, so a shown window's position is asked of the X server.
QPoint FramePosition(const QWidget* window) {
    xcb_connection_t* connection = x11Connection();
    if (connection == nullptr || !window->isVisible() || window->windowHandle() == nullptr) {
        return window->pos();
    }
    const auto cookie = xcb_translate_coordinates(
        connection, static_cast<xcb_window_t>(window->winId()), rootWindow(connection), 0, 0);
    std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> reply(
        xcb_translate_coordinates_reply(connection, cookie, nullptr), &std::free);
    if (!reply) {
        return window->pos();
    }
    const QMargins frame = window->windowHandle()->frameMargins();
    return {reply->dst_x - frame.left(), reply->dst_y - frame.top()};
}

} // namespace yurane::platform
