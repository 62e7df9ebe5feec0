#pragma once

#include "platform/InUse.h"

#include <QMargins>
#include <QPoint>
#include <QString>

#include <functional>

#include <optional>

class QWidget;

namespace yurane::platform {

// The few things a window needs that Qt does not do alike on every window system. Positions
// and sizes are Qt's logical pixels; a window system's device pixels stay inside its folder.

// Before Qt starts: picks the platform the program needs; a non-empty result says in one line
// why it cannot start.
QString PrepareWindowSystem();

// Runs end, then exits with status 0, when the connection to the display goes away.
void EndWhenDisplayCloses(std::function<void()> end);

// The type of a top-level window kept out of the task bar: Qt's tool window, where the window
// manager treats one as a window it places and moves.
Qt::WindowType TaskbarlessWindowType();
// Keeps a top-level window out of the task bar; call before it is first shown.
void ExcludeFromTaskbar(QWidget* window);

// Shows a top-level window on every workspace of the desktop; call before it is first shown.
void ShowOnEveryWorkspace(QWidget* window);

// Where the window's outer frame is, as the window system has it.
QPoint FramePosition(const QWidget* window);
// The frame the window manager put around a shown window. Each window system has its own.
QMargins ShownFrameMargins(const QWidget* window);

// The window manager's frame around a window that has one. Before the window is first shown:
// the frame the window manager announces for it, else the frame of a window shown before.
QMargins FrameMargins(const QWidget* window);
// The frame the window manager announces for a window not yet shown; nullopt where it cannot
// tell. Each window system has its own.
std::optional<QMargins> AnnouncedFrameMargins(const QWidget* window);

// Waits a little until the window system has the window's frame at this position, after a move
// that the window manager carries out in its own time.
void AwaitFramePosition(const QWidget* window, QPoint position);

// Moves a shown window's frame there, as far as the window manager lets it, and keeps Qt's
// record of where the window is right. Each window system has its own.
void MoveShownWindow(QWidget* window, QPoint framePosition);

// Switches staying on top of other windows on a visible window without hiding or moving it.
// Staying on top, it stays above the program's own windows too.
void SetStaysOnTop(QWidget* window, bool onTop);
// The window system's own step of that, after Qt's flags; each window system has its own.
void PlaceInTopBand(QWidget* window, bool onTop);

// Whether every mouse button is up by now, as the window system has it, whatever Qt has still to
// handle of it.
bool MouseButtonsUp();

// The window system's modal message box with one OK button, the style's icon and sound, and
// the application title as caption.
void SystemMessageBox(const QString& text, int style);
// Readies that box before the first is asked for, where getting it ready takes time.
void PrepareSystemMessageBox();

// Makes a shown window a group of its own: window managers lift the windows of a group to the
// layer of its highest member. Each window system has its own.
void LeaveWindowGroup(QWidget* window);

// What the desktop's window manager does for the program's windows where desktops differ. main
// makes the window system's own (SystemWindowManager); a test makes one that does what it needs.
class WindowManager : public InUse<WindowManager> {
public:
    virtual ~WindowManager() = default;
    // Whether it keeps a window above all others when asked, and takes it out again.
    virtual bool KeepsWindowsAbove() = 0;
    // Moves the window with the pointer, as a press on a title bar does, while the button that
    // went down at grabbedAt (global) is held, and returns once it is up; false at once where it
    // offers no such move, or the button is up already.
    virtual bool MoveWithPointer(QWidget* window, Qt::MouseButton button, QPointF grabbedAt) = 0;

protected:
    WindowManager() = default;
};

// Each window system has its own.
class SystemWindowManager final : public WindowManager {
public:
    SystemWindowManager();
    bool KeepsWindowsAbove() override;
    bool MoveWithPointer(QWidget* window, Qt::MouseButton button, QPointF grabbedAt) override;
};

} // namespace yurane::platform
