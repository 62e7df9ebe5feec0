#include "platform/WindowSystem.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace yurane::platform {

// Qt's own choice of platform, and its own messages.
QString PrepareWindowSystem() {
    return {};
}

void EndWhenDisplayCloses(std::function<void()>) {}

Qt::WindowType TaskbarlessWindowType() {
    return Qt::Tool;
}

// Where the window system has no such hint, the tool-window type already keeps a window out
// of the task bar.
void ExcludeFromTaskbar(QWidget*) {}

// Other window systems have no workspaces the program can name.
void ShowOnEveryWorkspace(QWidget*) {}

QPoint FramePosition(const QWidget* window) {
    return window->pos();
}

QMargins ShownFrameMargins(const QWidget* window) {
    return window->windowHandle()->frameMargins();
}

void AwaitFramePosition(const QWidget*, QPoint) {}

void MoveShownWindow(QWidget* window, QPoint framePosition) {
    window->move(framePosition);
}

std::optional<QMargins> AnnouncedFrameMargins(const QWidget*) {
    return std::nullopt;
}

// Qt keeps a window that stays on top above the others.
void LeaveWindowGroup(QWidget*) {}

// Qt's flags are the whole of staying on top.
void PlaceInTopBand(QWidget*, bool) {}

bool MouseButtonsUp() {
    return QGuiApplication::mouseButtons() == Qt::NoButton;
}

} // namespace yurane::platform
