#include "platform/WindowSystem.h"

#include "platform/x11/Xcb.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QHash>
#include <QLoggingCategory>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

namespace yurane::platform {
namespace {

xcb_window_t rootWindow(xcb_connection_t* connection) {
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

// Qt exits with status 1 the moment its event handling finds its X connection broken (the
// server gone), right after it warns of it. A notice of our own, an event or our connection's
// loss, comes after that exit as often as not, so the end runs at that warning: the first
// message Qt gives on the main thread once its connection is broken, whatever its words. It
// reaches the handler also where the logging rules silence Qt's default messages, and is shown
// only where the rules would show it.
std::function<void()> endOnDisplayLoss;
xcb_connection_t* display = nullptr;
QtMessageHandler previousMessageHandler = nullptr;
QLoggingCategory::CategoryFilter previousCategoryFilter = nullptr;
bool defaultWarningsShown = true;

bool isDefaultCategory(const char* name) {
    return name == nullptr || std::strcmp(name, "default") == 0;
}

void keepDefaultWarnings(QLoggingCategory* category) {
    previousCategoryFilter(category);
    if (isDefaultCategory(category->categoryName())) {
        defaultWarningsShown = category->isWarningEnabled();
        category->setEnabled(QtWarningMsg, true);
    }
}

void endAtDisplayLoss(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtWarningMsg || !isDefaultCategory(context.category) || defaultWarningsShown) {
        previousMessageHandler(type, context, message);
    }
    if (endOnDisplayLoss && xcb_connection_has_error(display) != 0 &&
        QThread::currentThread() == QCoreApplication::instance()->thread()) {
        std::exchange(endOnDisplayLoss, {})();
        std::exit(0); // Qt's own exit would give 1
    }
}

bool supportedByWindowManager(xcb_connection_t* connection, xcb_atom_t feature) {
    const PropertyReply supported =
        getProperty(connection, rootWindow(connection), internAtom(connection, "_NET_SUPPORTED"),
                    XCB_ATOM_ATOM, 4096);
    if (!supported || supported->format != 32) {
        return false;
    }
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(supported.get()));
    const int count = xcb_get_property_value_length(supported.get()) / 4;
    return std::find(atoms, atoms + count, feature) != atoms + count;
}

// Device pixels to Qt's logical pixels.
int logical(int devicePixels, const QWidget* window) {
    return qRound(devicePixels / window->devicePixelRatioF());
}

std::optional<QMargins> readFrameExtents(xcb_connection_t* connection, xcb_window_t id,
                                         xcb_atom_t extents, const QWidget* window) {
    const PropertyReply reply = getProperty(connection, id, extents, XCB_ATOM_CARDINAL, 4);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16) {
        return std::nullopt;
    }
    const auto* sides = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    const auto side = [&](int i) { return logical(static_cast<int>(sides[i]), window); };
    return QMargins(side(0), side(2), side(1), side(3)); // left, right, top, bottom
}

// Asks the window manager what frame it will give the window, and waits a little for the answer
// in _NET_FRAME_EXTENTS. The question is asked for a stand-in of the same kind: creating the
// form's own native window this early would fix how Qt positions it before the form says
// whether its position includes the frame.
std::optional<QMargins> requestFrameExtents(xcb_connection_t* connection, const QWidget* window) {
    const xcb_atom_t request = internAtom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t extents = internAtom(connection, "_NET_FRAME_EXTENTS");
    if (request == XCB_ATOM_NONE || !supportedByWindowManager(connection, request)) {
        return std::nullopt;
    }
    QWindow standIn; // a fixed size, too, matters: a resizable window gets grips
    standIn.setFlags(window->windowFlags());
    standIn.setMinimumSize(window->minimumSize());
    standIn.setMaximumSize(window->maximumSize());
    standIn.create();
    const auto id = static_cast<xcb_window_t>(standIn.winId());
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = request;
    xcb_send_event(connection, 0, rootWindow(connection),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
    const QDeadlineTimer answerDue(500);
    do {
        if (auto margins = readFrameExtents(connection, id, extents, window)) {
            return margins;
        }
        QThread::msleep(2);
    } while (!answerDue.hasExpired());
    return std::nullopt;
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
    display = x11Connection();
    if (display == nullptr) {
        return;
    }
    endOnDisplayLoss = std::move(end);
    // The filter in place, known before ours runs for every category as it is installed.
    previousCategoryFilter = QLoggingCategory::installFilter(nullptr);
    QLoggingCategory::installFilter(keepDefaultWarnings);
    // Qt's connection goes with the application; once its loop is left, Qt ends nothing.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { endOnDisplayLoss = {}; });
    previousMessageHandler = qInstallMessageHandler(endAtDisplayLoss);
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

// _NET_WM_DESKTOP 0xFFFFFFFF: on all desktops. Before the window is mapped, as its own
// property, which the window manager reads when it takes the window on.
void ShowOnEveryWorkspace(QWidget* window) {
    xcb_connection_t* connection = x11Connection();
    if (connection == nullptr) {
        return;
    }
    const xcb_atom_t desktop = internAtom(connection, "_NET_WM_DESKTOP");
    if (desktop == XCB_ATOM_NONE) {
        return;
    }
    const uint32_t everyDesktop = 0xFFFFFFFF;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE,
                        static_cast<xcb_window_t>(window->winId()), desktop, XCB_ATOM_CARDINAL, 32,
                        1, &everyDesktop);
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
    const auto reply = owned(xcb_translate_coordinates_reply(connection, cookie, nullptr));
    if (!reply) {
        return window->pos();
    }
    const QMargins frame = window->windowHandle()->frameMargins();
    return {logical(reply->dst_x, window) - frame.left(),
            logical(reply->dst_y, window) - frame.top()};
}

// Qt makes every tool window transient for the program's window group, and window managers keep
// a group's transients above its other members, in the layer of the highest: the viewer or a
// message box would cover the icon that stays on top. The window becomes a group of its own,
// transient for no other.
void LeaveWindowGroup(QWidget* window) {
    xcb_connection_t* connection = x11Connection();
    if (connection == nullptr || window->windowHandle() == nullptr) {
        return;
    }
    const auto id = static_cast<xcb_window_t>(window->winId());
    constexpr uint32_t windowGroupHint = 1U << 6;
    constexpr uint32_t hintsLength = 9; // ICCCM's WM_HINTS: flags, ..., window_group at 8
    std::array<uint32_t, hintsLength> hints{};
    if (const PropertyReply reply =
            getProperty(connection, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, hintsLength);
        reply && reply->format == 32) {
        std::memcpy(
            hints.data(), xcb_get_property_value(reply.get()),
            std::min<std::size_t>(sizeof hints, xcb_get_property_value_length(reply.get())));
    }
    hints[0] |= windowGroupHint;
    hints[8] = id;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS,
                        32, hintsLength, hints.data());
    xcb_delete_property(connection, id, XCB_ATOM_WM_TRANSIENT_FOR);
    xcb_flush(connection);
}

void AwaitFramePosition(const QWidget* window, QPoint position) {
    const QDeadlineTimer due(300);
    while (FramePosition(window) != position && !due.hasExpired()) {
        QThread::msleep(2);
    }
}

// The window manager decorates windows alike that have the same flags and are alike fixed in
// size or not.
std::optional<QMargins> AnnouncedFrameMargins(const QWidget* window) {
    xcb_connection_t* connection = x11Connection();
    if (connection == nullptr) {
        return std::nullopt;
    }
    static QHash<QPair<int, bool>, std::optional<QMargins>> byKind;
    const QPair<int, bool> kind(window->windowFlags().toInt(),
                                window->minimumSize() == window->maximumSize());
    if (!byKind.contains(kind)) {
        byKind.insert(kind, requestFrameExtents(connection, window));
    }
    return byKind.value(kind);
}

// Qt's flags are the whole of staying on top (_NET_WM_STATE_ABOVE).
void PlaceInTopBand(QWidget*, bool) {}

// Qt's queue holds the X server's button events in order: its state is the one to follow.
bool MouseButtonsUp() {
    return QGuiApplication::mouseButtons() == Qt::NoButton;
}

} // namespace yurane::platform
