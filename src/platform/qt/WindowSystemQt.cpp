#include "platform/WindowSystem.h"

#include <QGuiApplication>

namespace yurane::platform {

std::optional<QMargins> AnnouncedFrameMargins(const QWidget*) {
    return std::nullopt;
}

// Qt's flags are the whole of staying on top.
void PlaceInTopBand(QWidget*, bool) {}

bool MouseButtonsUp() {
    return QGuiApplication::mouseButtons() == Qt::NoButton;
}

} // namespace yurane::platform
