#pragma once

#include <QPoint>
#include <QString>

#include <functional>

class QWidget;

namespace yurane::platform {

// The few things a window needs that Qt does not do alike on every window system.

// Before Qt starts: picks the platform the program needs; a non-empty result says in one line
// why it cannot start.
QString PrepareWindowSystem();

// Runs end, then exits with status 0, when the connection to the display goes away.
void EndWhenDisplayCloses(std::function<void()> end);

// Keeps a top-level window out of the task bar; call before it is first shown.
void ExcludeFromTaskbar(QWidget* window);

// Where the window's outer frame is, as the window system has it.
QPoint FramePosition(const QWidget* window);

// Switches staying on top of other windows on a visible window without hiding or moving it.
void SetStaysOnTop(QWidget* window, bool onTop);

} // namespace yurane::platform
