#include "platform/WindowSystem.h"

#include <QWidget>
#include <QWindow>

namespace yurane::platform {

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
