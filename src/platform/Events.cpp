#include "platform/Events.h"

#include "core/EventThrottle.h"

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
