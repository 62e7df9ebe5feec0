#include "platform/WindowSystem.h"

#include <QWidget>
#include <QWindow>

namespace yurane::platform {

QMargins FrameMargins(const QWidget* window) {
    static QMargins lastShown;
    if (window->isVisible() && window->windowHandle() != nullptr) {
        const QMargins shown = window->windowHandle()->frameMargins();
        if (!shown.isNull()) {
            lastShown = shown;
            return shown;
        }
    }
    return AnnouncedFrameMargins(window).value_or(lastShown);
}

void SetStaysOnTop(QWidget* window, bool onTop) {
    // QWidget::setWindowFlags would recreate and hide the window; the QWindow's flags switch
    // the running window in place. The widget's copy of the flags is kept in step.
    Qt::WindowFlags flags = window->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, onTop);
    window->overrideWindowFlags(flags);
    if (QWindow* handle = window->windowHandle()) {
        handle->setFlags(flags);
    }
}

} // namespace yurane::platform
