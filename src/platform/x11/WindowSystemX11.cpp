#include "platform/WindowSystem.h"

#include "platform/x11/Ewmh.h"
#include "platform/x11/FramesX11.h"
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
#include <xcb/xcb_icccm.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

namespace yurane::platform {
namespace {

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

// Device pixels to Qt's logical pixels.
int logical(int devicePixels, const QWidget* window) {
    return qRound(devicePixels / window->devicePixelRatioF());
}

std::optional<QMargins> readFrameExtents(const Ewmh& ewmh, xcb_window_t id, const QWidget* window) {
    xcb_ewmh_get_extents_reply_t sides;
    if (xcb_ewmh_get_frame_extents_reply(ewmh.ewmh, xcb_ewmh_get_frame_extents(ewmh.ewmh, id),
                                         &sides, nullptr) == 0) {
        return std::nullopt;
    }
    const auto side = [&](uint32_t pixels) { return logical(static_cast<int>(pixels), window); };
    return QMargins(side(sides.left), side(sides.top), side(sides.right), side(sides.bottom));
}

// Asks the window manager what frame it will give the window, and waits a little for the answer
// in _NET_FRAME_EXTENTS. The question is asked for a stand-in of the same kind: creating the
// form's own native window this early would fix how Qt positions it before the form says
// whether its position includes the frame.
std::optional<QMargins> requestFrameExtents(const Ewmh& ewmh, const QWidget* window) {
    if (!SupportedByWindowManager(ewmh, ewmh.ewmh->_NET_REQUEST_FRAME_EXTENTS).value_or(false)) {
        return std::nullopt;
    }
    QWindow standIn; // a fixed size, too, matters: a resizable window gets grips
    standIn.setFlags(window->windowFlags());
    standIn.setMinimumSize(window->minimumSize());
    standIn.setMaximumSize(window->maximumSize());
    standIn.create();
    const auto id = static_cast<xcb_window_t>(standIn.winId());
    xcb_ewmh_request_frame_extents(ewmh.ewmh, ewmh.screen, id);
    xcb_flush(ewmh.Connection());
    const QDeadlineTimer answerDue(500);
    do {
        if (auto margins = readFrameExtents(ewmh, id, window)) {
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
    const Ewmh* ewmh = QtEwmh();
    if (ewmh == nullptr) {
        return;
    }
    const xcb_atom_t skipTaskbar = ewmh->ewmh->_NET_WM_STATE_SKIP_TASKBAR;
    xcb_change_property(ewmh->Connection(), XCB_PROP_MODE_APPEND,
                        static_cast<xcb_window_t>(window->winId()), ewmh->ewmh->_NET_WM_STATE,
                        XCB_ATOM_ATOM, 32, 1, &skipTaskbar);
    xcb_flush(ewmh->Connection());
}

// weston neither places nor moves a tool window: there the icon is a normal window.
Qt::WindowType TaskbarlessWindowType() {
    const Ewmh* ewmh = QtEwmh();
    return ewmh != nullptr && IsWestonWindowManager(*ewmh) ? Qt::Window : Qt::Tool;
}

// Before the window is mapped, as its own property, which the window manager reads when it
// takes the window on.
void ShowOnEveryWorkspace(QWidget* window) {
    const Ewmh* ewmh = QtEwmh();
    if (ewmh == nullptr) {
        return;
    }
    constexpr uint32_t everyDesktop = 0xFFFFFFFF;
    xcb_ewmh_set_wm_desktop(ewmh->ewmh, static_cast<xcb_window_t>(window->winId()), everyDesktop);
    xcb_flush(ewmh->Connection());
}

// Qt's own record of a window's position can be left at the place it had before the window
// manager reparented it, so a shown window's position is asked of the X server.
QPoint FramePosition(const QWidget* window) {
    const Ewmh* ewmh = QtEwmh();
    if (ewmh == nullptr || !window->isVisible() || window->windowHandle() == nullptr) {
        return window->pos();
    }
    xcb_connection_t* connection = ewmh->Connection();
    const auto cookie = xcb_translate_coordinates(
        connection, static_cast<xcb_window_t>(window->winId()), ewmh->Root(), 0, 0);
    const auto reply = owned(xcb_translate_coordinates_reply(connection, cookie, nullptr));
    if (!reply) {
        return window->pos();
    }
    const QMargins frame = ShownFrameMargins(window);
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
    xcb_icccm_wm_hints_t hints{};
    if (xcb_icccm_get_wm_hints_reply(connection, xcb_icccm_get_wm_hints(connection, id), &hints,
                                     nullptr) == 0) {
        hints = {};
    }
    xcb_icccm_wm_hints_set_window_group(&hints, id);
    xcb_icccm_set_wm_hints(connection, id, &hints);
    xcb_delete_property(connection, id, XCB_ATOM_WM_TRANSIENT_FOR);
    xcb_flush(connection);
}

void AwaitFramePosition(const QWidget* window, QPoint position) {
    const QDeadlineTimer due(300);
    while (FramePosition(window) != position && !due.hasExpired()) {
        QThread::msleep(2);
    }
}

// Qt takes the position for its frame's and records the window inside by its own measure of the
// frame, which counts weston's shadow in; weston moves no window for the program, so the record
// would keep a place the window is not at.
void MoveShownWindow(QWidget* window, QPoint framePosition) {
    window->move(framePosition);
    AwaitFramePosition(window, framePosition);
    ReportPlace(window);
}

// The window manager decorates windows alike that have the same flags and are alike fixed in
// size or not.
std::optional<QMargins> AnnouncedFrameMargins(const QWidget* window) {
    const Ewmh* ewmh = QtEwmh();
    if (ewmh == nullptr) {
        return std::nullopt;
    }
    static QHash<QPair<int, bool>, std::optional<QMargins>> byKind;
    const QPair<int, bool> kind(window->windowFlags().toInt(),
                                window->minimumSize() == window->maximumSize());
    if (!byKind.contains(kind)) {
        byKind.insert(kind, requestFrameExtents(*ewmh, window));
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
