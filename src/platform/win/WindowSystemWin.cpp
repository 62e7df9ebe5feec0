#include "platform/WindowSystem.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <windows.h>

namespace yurane::platform {
namespace {

HWND handleOf(QWidget* window) {
    return reinterpret_cast<HWND>(window->winId());
}

bool onWindowsPlatform() {
    return QGuiApplication::platformName() == QStringLiteral("windows");
}

} // namespace

// Qt works out the frame of a window it has created, before the window is shown: a stand-in of
// the same kind tells, without creating the form's own window this early.
std::optional<QMargins> AnnouncedFrameMargins(const QWidget* window) {
    if (!onWindowsPlatform()) {
        return std::nullopt;
    }
    QWindow standIn;
    standIn.setFlags(window->windowFlags());
    standIn.setMinimumSize(window->minimumSize());
    standIn.setMaximumSize(window->maximumSize());
    standIn.create();
    return standIn.frameMargins();
}

// The top-most band itself: Qt's flag alone left the window below others.
void PlaceInTopBand(QWidget* window, bool onTop) {
    if (!onWindowsPlatform()) {
        return;
    }
    SetWindowPos(handleOf(window), onTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// The button's state now: a press handled after its button came up is a click, and capturing
// the mouse then would hold back the queued release until the next one.
bool MouseButtonsUp() {
    if (!onWindowsPlatform()) {
        return QGuiApplication::mouseButtons() == Qt::NoButton;
    }
    const auto up = [](int button) { return (GetAsyncKeyState(button) & 0x8000) == 0; };
    return up(VK_LBUTTON) && up(VK_MBUTTON) && up(VK_RBUTTON);
}

} // namespace yurane::platform
