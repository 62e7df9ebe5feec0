#pragma once

class QWidget;

namespace yurane::platform {

// From now on, where the window manager moves a frame of the program's windows without saying
// so, Qt learns where the window went.
void FollowFrameMoves();

// Where the window manager does not say where it has put a window, Qt is told.
void ReportPlace(const QWidget* window);

} // namespace yurane::platform
