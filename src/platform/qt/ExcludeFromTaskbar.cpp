#include "platform/WindowSystem.h"

namespace yurane::platform {

// Where the window system has no such hint, the tool-window type already keeps a window out
// of the task bar.
void ExcludeFromTaskbar(QWidget*) {}

} // namespace yurane::platform
