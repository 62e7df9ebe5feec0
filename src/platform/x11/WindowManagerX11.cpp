#include "platform/WindowSystem.h"

#include "platform/x11/Ewmh.h"
#include "platform/x11/FramesX11.h"
#include "platform/x11/Xcb.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QPointer>
#include <QStyleHints>
#include <QTimer>
#include <QWidget>
#include <QtMath>

#include <functional>
#include <optional>

namespace yurane::platform {
namespace {

xcb_button_index_t buttonIndex(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton:
        return XCB_BUTTON_INDEX_1;
    case Qt::MiddleButton:
        return XCB_BUTTON_INDEX_2;
    case Qt::RightButton:
        return XCB_BUTTON_INDEX_3;
    default:
        return XCB_BUTTON_INDEX_ANY;
    }
}

uint16_t buttonMask(xcb_button_index_t index) {
    return static_cast<uint16_t>(XCB_BUTTON_MASK_1 << (index - XCB_BUTTON_INDEX_1));
}

// The pointer as the X server has it: where it is, in device pixels, and whether the button is
// down; nullopt when the server does not answer.
struct PointerState {
    QPoint at;
    bool held;
};

std::optional<PointerState> pointerState(const Ewmh& ewmh, uint16_t mask) {
    xcb_connection_t* connection = ewmh.Connection();
    const auto reply = owned(
        xcb_query_pointer_reply(connection, xcb_query_pointer(connection, ewmh.Root()), nullptr));
    if (!reply) {
        return std::nullopt;
    }
    return PointerState{{reply->root_x, reply->root_y}, (reply->mask & mask) != 0};
}

// Runs the event loop, as the system's move loop does, until the pointer is as wanted, and
// returns it; nullopt when the server no longer answers. The server is asked: while the window
// manager holds the pointer, its motions and its release come to no window of the program's.
std::optional<PointerState> awaitPointer(const Ewmh& ewmh, uint16_t mask,
                                         const std::function<bool(const PointerState&)>& wanted) {
    QEventLoop untilThen;
    QTimer poll;
    std::optional<PointerState> pointer;
    QObject::connect(&poll, &QTimer::timeout, &untilThen, [&] {
        pointer = pointerState(ewmh, mask);
        if (!pointer || wanted(*pointer)) {
            untilThen.quit();
        }
    });
    poll.start(10);
    untilThen.exec();
    return pointer;
}

// The window manager took the pointer's motions and its release, which Qt never saw: it is told
// where the pointer went, with no button down, as by a motion over the window. Else it would take
// the next press near the first for the second of a double-click, and the button for held.
void reportPointerAt(const Ewmh& ewmh, xcb_window_t window, QPoint root) {
    xcb_connection_t* connection = ewmh.Connection();
    const auto inWindow = owned(xcb_translate_coordinates_reply(
        connection,
        xcb_translate_coordinates(connection, ewmh.Root(), window, static_cast<int16_t>(root.x()),
                                  static_cast<int16_t>(root.y())),
        nullptr));
    if (!inWindow) {
        return;
    }
    xcb_motion_notify_event_t motion{};
    motion.response_type = XCB_MOTION_NOTIFY;
    motion.time = XCB_CURRENT_TIME;
    motion.root = ewmh.Root();
    motion.event = window;
    motion.root_x = static_cast<int16_t>(root.x());
    motion.root_y = static_cast<int16_t>(root.y());
    motion.event_x = inWindow->dst_x;
    motion.event_y = inWindow->dst_y;
    motion.same_screen = 1;
    // With no event mask it goes to the window's own client.
    xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&motion));
    xcb_flush(connection);
}

} // namespace

SystemWindowManager::SystemWindowManager() {
    FollowFrameMoves();
}

// Where the window manager names _NET_WM_STATE_ABOVE among its features. Without a window
// manager that names any, Qt's own request stands.
bool SystemWindowManager::KeepsWindowsAbove() {
    const Ewmh* ewmh = QtEwmh();
    if (ewmh == nullptr) {
        return true;
    }
    const std::optional<bool> above =
        SupportedByWindowManager(*ewmh, ewmh->ewmh->_NET_WM_STATE_ABOVE);
    return above.value_or(true);
}

// _NET_WM_MOVERESIZE, the press on a title bar of X11 window managers, where the window manager
// moves the icon only itself (weston). Elsewhere the program's own move stands: it sees the end
// of the drag for itself, where a move the window manager carries ends out of its sight. A press
// the program handles only after its release is no move: the program follows the motions it has
// seen. A click is no move either; the caller's clamp follows it.
bool SystemWindowManager::MoveWithPointer(QWidget* window, Qt::MouseButton button,
                                          QPointF grabbedAt) {
    const Ewmh* ewmh = QtEwmh();
    const xcb_button_index_t index = buttonIndex(button);
    if (ewmh == nullptr || index == XCB_BUTTON_INDEX_ANY || window->windowHandle() == nullptr ||
        !IsWestonWindowManager(*ewmh) ||
        !SupportedByWindowManager(*ewmh, ewmh->ewmh->_NET_WM_MOVERESIZE).value_or(false)) {
        return false;
    }
    const uint16_t mask = buttonMask(index);
    const std::optional<PointerState> pointer = pointerState(*ewmh, mask);
    if (!pointer || !pointer->held) {
        return false;
    }
    // Qt has the press in its logical pixels, rounded on a scaled screen; a pointer that is
    // still there gives the place exactly.
    const qreal ratio = window->devicePixelRatioF();
    const QPoint scaledPress = (grabbedAt * ratio).toPoint();
    const QPoint pressedAt =
        (pointer->at - scaledPress).manhattanLength() <= qCeil(ratio) ? pointer->at : scaledPress;
    // A press is a click until the pointer has gone further than a double-click may: the window
    // manager takes the release of a move, and some leave the program's X server believing the
    // button held, so that the second press of a double-click goes nowhere.
    const int farther = qCeil(QGuiApplication::styleHints()->mouseDoubleClickDistance() * ratio);
    const std::optional<PointerState> dragged =
        awaitPointer(*ewmh, mask, [&](const PointerState& now) {
            return !now.held || (now.at - pressedAt).manhattanLength() > farther;
        });
    if (!dragged || !dragged->held) {
        return true;
    }
    const QPoint start = FramePosition(window);
    xcb_connection_t* connection = ewmh->Connection();
    // The press grabbed the pointer for the program's window; the window manager takes it now.
    xcb_ungrab_pointer(connection, XCB_CURRENT_TIME);
    xcb_ewmh_request_wm_moveresize(
        ewmh->ewmh, ewmh->screen, static_cast<xcb_window_t>(window->winId()),
        static_cast<uint32_t>(pressedAt.x()), static_cast<uint32_t>(pressedAt.y()),
        XCB_EWMH_WM_MOVERESIZE_MOVE, index, XCB_EWMH_CLIENT_SOURCE_TYPE_NORMAL);
    xcb_flush(connection);
    const QPointer<QWidget> guard(window);
    const QPoint releasedAt =
        awaitPointer(*ewmh, mask, [](const PointerState& now) { return !now.held; })
            .value_or(*dragged)
            .at;
    if (guard) {
        reportPointerAt(*ewmh, static_cast<xcb_window_t>(guard->winId()), releasedAt);
        // The window manager may carry out the last motion after the release.
        AwaitFramePosition(guard, start + (QPointF(releasedAt - pressedAt) / ratio).toPoint());
    }
    return true;
}

} // namespace yurane::platform
