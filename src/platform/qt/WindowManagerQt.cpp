#include "platform/WindowSystem.h"

namespace yurane::platform {

SystemWindowManager::SystemWindowManager() = default;

// Qt keeps a window that stays on top above the others.
bool SystemWindowManager::KeepsWindowsAbove() {
    return true;
}

// The program moves the window itself.
bool SystemWindowManager::MoveWithPointer(QWidget*, Qt::MouseButton, QPointF) {
    return false;
}

} // namespace yurane::platform
