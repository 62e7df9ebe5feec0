#include "platform/WindowSystem.h"

#include <QWidget>
#include <QWindow>

// Where the window system has no window manager of its own to ask (qt/, win/), Qt does these
// alone; each folder adds what its system does beyond them.
namespace yurane::platform {

// Qt's own choice of platform, and its own messages.
QString PrepareWindowSystem() {
    return {};
}

void EndWhenDisplayCloses(std::function<void()>) {}

Qt::WindowType TaskbarlessWindowType() {
    return Qt::Tool;
}

// The tool-window type already keeps a window out of the task bar.
void ExcludeFromTaskbar(QWidget*) {}

// These systems have no workspaces the program can name.
void ShowOnEveryWorkspace(QWidget*) {}

// No window groups: a window that stays on top stays above the program's others.
void LeaveWindowGroup(QWidget*) {}

// Qt has a top-level window's position from the system as its outer frame's, and a move is
// carried out before it returns.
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

} // namespace yurane::platform
