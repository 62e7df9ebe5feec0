#pragma once

#include <QPoint>

class QWidget;

namespace yurane::platform {

// The few things a window needs that Qt does not do alike on every window system.

// Keeps a top-level window out of the task bar; call before it is first shown.
void ExcludeFromTaskbar(QWidget* window);

// Where the window's outer frame is, as the window system has it.
QPoint FramePosition(const QWidget* window);

// Switches staying on top of other windows on a visible window without hiding or moving it.
void SetStaysOnTop(QWidget* window, bool onTop);

} // namespace yurane::platform
