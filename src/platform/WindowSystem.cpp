#include "platform/WindowSystem.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

namespace yurane::platform {

namespace {

QMargins shownFrame(const QWidget* window) {
    return window->isVisible() && window->windowHandle() != nullptr ? ShownFrameMargins(window)
                                                                    : QMargins();
}

// The frame of a window shown now, or else of the last one seen shown.
QMargins frameOfAShownWindow() {
    static QMargins lastSeen;
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        const QMargins frame = shownFrame(window);
        if (!frame.isNull()) {
            lastSeen = frame;
            break;
        }
    }
    return lastSeen;
}

} // namespace

QMargins FrameMargins(const QWidget* window) {
    const QMargins shown = shownFrame(window);
    if (!shown.isNull()) {
        return shown;
    }
    return AnnouncedFrameMargins(window).value_or(frameOfAShownWindow());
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
    if (onTop) {
        LeaveWindowGroup(window);
    }
    PlaceInTopBand(window, onTop);
}

} // namespace yurane::platform
