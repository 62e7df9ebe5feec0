#include "platform/x11/FramesX11.h"

#include "platform/WindowSystem.h"
#include "platform/x11/Ewmh.h"
#include "platform/x11/Xcb.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QHash>
#include <QWidget>
#include <QWindow>

#include <optional>

// What a window manager that announces no frame does with the frames it puts around windows.
// weston's X11 window manager is one: its frame window holds a shadow it leaves out when it
// places a window, and it moves a frame without the synthetic ConfigureNotify that tells the
// window where it went (ICCCM 4.1.5).

namespace yurane::platform {
namespace {

bool announcesFrames(const Ewmh& ewmh) {
    return SupportedByWindowManager(ewmh, ewmh.ewmh->_NET_FRAME_EXTENTS).value_or(false);
}

// The frame window the window manager put the window in (the root's child it lies in), and the
// window's place in it; nullopt when it put it in none.
std::optional<QRect> placeInFrame(const Ewmh& ewmh, xcb_window_t window, QSize* frameSize) {
    xcb_connection_t* connection = ewmh.Connection();
    xcb_window_t frame = window;
    for (;;) {
        const auto tree =
            owned(xcb_query_tree_reply(connection, xcb_query_tree(connection, frame), nullptr));
        if (!tree) {
            return std::nullopt;
        }
        if (tree->parent == tree->root) {
            break;
        }
        frame = tree->parent;
    }
    if (frame == window) {
        return std::nullopt;
    }
    const auto outer =
        owned(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, frame), nullptr));
    const auto inner =
        owned(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    const auto offset = owned(xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window, frame, 0, 0), nullptr));
    if (!outer || !inner || !offset) {
        return std::nullopt;
    }
    *frameSize = QSize(outer->width, outer->height);
    return QRect(offset->dst_x, offset->dst_y, inner->width, inner->height);
}

bool uniform(const QMargins& margins) {
    return margins.left() == margins.top() && margins.left() == margins.right() &&
           margins.left() == margins.bottom();
}

// Tells Qt where the window is, as a window manager's synthetic ConfigureNotify does.
void tellWhereItIs(const Ewmh& ewmh, xcb_window_t window) {
    xcb_connection_t* connection = ewmh.Connection();
    const auto place = owned(xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window, ewmh.Root(), 0, 0), nullptr));
    const auto size =
        owned(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    if (!place || !size) {
        return;
    }
    xcb_configure_notify_event_t notice{};
    notice.response_type = XCB_CONFIGURE_NOTIFY;
    notice.event = window;
    notice.window = window;
    notice.x = place->dst_x;
    notice.y = place->dst_y;
    notice.width = size->width;
    notice.height = size->height;
    xcb_send_event(connection, 0, window, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&notice));
    xcb_flush(connection);
}

// Passes each move of the frame of a window of the program's on to Qt, as a window manager's
// synthetic ConfigureNotify does: Qt's record of the window's place is what its accessible
// objects and its pop-ups' places come from. Qt watches the structure of its own windows only,
// so each reparenting seen is one of them.
class FrameMoves final : public QAbstractNativeEventFilter {
public:
    explicit FrameMoves(const Ewmh& ewmh) : ewmh_(ewmh) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray&, void* message, qintptr*) override {
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        switch (event->response_type & 0x7F) {
        case XCB_REPARENT_NOTIFY:
            reparented(*reinterpret_cast<const xcb_reparent_notify_event_t*>(event));
            break;
        case XCB_CONFIGURE_NOTIFY: {
            const auto* configure = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
            if (configure->event == configure->window && frames_.contains(configure->window)) {
                tellWhereItIs(ewmh_, frames_.value(configure->window));
            }
            break;
        }
        case XCB_DESTROY_NOTIFY: {
            const auto* destroyed = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
            frames_.remove(destroyed->window);
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    void reparented(const xcb_reparent_notify_event_t& reparent) {
        if (reparent.event != reparent.window || reparent.parent == ewmh_.Root() ||
            announcesFrames(ewmh_)) {
            return;
        }
        const uint32_t structure = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(ewmh_.Connection(), reparent.parent, XCB_CW_EVENT_MASK,
                                     &structure);
        frames_.insert(reparent.parent, reparent.window);
        // It may have moved the frame before it was watched.
        tellWhereItIs(ewmh_, reparent.window);
    }

    const Ewmh& ewmh_;
    QHash<xcb_window_t, xcb_window_t> frames_; // frame → the window in it
};

} // namespace

void ReportPlace(const QWidget* window) {
    const Ewmh* ewmh = QtEwmh();
    if (ewmh != nullptr && !announcesFrames(*ewmh)) {
        tellWhereItIs(*ewmh, static_cast<xcb_window_t>(window->winId()));
    }
}

void FollowFrameMoves() {
    if (const Ewmh* ewmh = QtEwmh()) {
        static const FrameMoves moves(*ewmh);
    }
}

// Where the window manager announces no frame, the frame is what it put around the window less
// the margin it puts around a window that asked for none, too: that one is no frame but an
// invisible margin (a shadow) when it is alike on every side.
QMargins ShownFrameMargins(const QWidget* window) {
    const QMargins qtFrame = window->windowHandle()->frameMargins();
    const Ewmh* ewmh = QtEwmh();
    if (ewmh == nullptr || announcesFrames(*ewmh)) {
        return qtFrame;
    }
    QSize frameSize;
    const std::optional<QRect> place =
        placeInFrame(*ewmh, static_cast<xcb_window_t>(window->winId()), &frameSize);
    if (!place) {
        return {};
    }
    const qreal ratio = window->devicePixelRatioF();
    const QMargins around(qRound(place->left() / ratio), qRound(place->top() / ratio),
                          qRound((frameSize.width() - place->right() - 1) / ratio),
                          qRound((frameSize.height() - place->bottom() - 1) / ratio));
    static int invisibleMargin = 0; // learnt from a window without a frame
    if (window->windowFlags().testFlag(Qt::FramelessWindowHint) && uniform(around)) {
        invisibleMargin = around.left();
        return {};
    }
    const QMargins invisible(invisibleMargin, invisibleMargin, invisibleMargin, invisibleMargin);
    const QMargins visible = around - invisible;
    const bool outside =
        visible.left() >= 0 && visible.top() >= 0 && visible.right() >= 0 && visible.bottom() >= 0;
    return outside ? visible : around;
}

} // namespace yurane::platform
