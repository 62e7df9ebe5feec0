#include "platform/WindowSystem.h"

namespace yurane::platform {

SystemWindowManager::SystemWindowManager() = default;

// Windows and the systems plain Qt runs on keep a window that stays on top above the others.
bool SystemWindowManager::KeepsWindowsAbove() {
    return true;
}

// The program moves the window itself, as Qt follows the pointer.
bool SystemWindowManager::MoveWithPointer(QWidget*, Qt::MouseButton, QPointF) {
    return false;
}

} // namespace yurane::platform
