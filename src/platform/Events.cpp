#include "platform/Events.h"

#include "replace/EventThrottle.h"

#include <QCoreApplication>

namespace yurane::platform {

void DoEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void DoEventsThrottled() {
    static EventThrottle throttle(DoEvents);
    throttle();
}

} // namespace yurane::platform
