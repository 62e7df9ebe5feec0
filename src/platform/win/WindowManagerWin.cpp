#include "platform/WindowSystem.h"

namespace yurane::platform {

SystemWindowManager::SystemWindowManager() = default;

// Windows keeps a top-most window above the others.
bool SystemWindowManager::KeepsWindowsAbove() {
    return true;
}

// The program moves the window itself, as on other systems.
bool SystemWindowManager::MoveWithPointer(QWidget*, Qt::MouseButton, QPointF) {
    return false;
}

} // namespace yurane::platform
