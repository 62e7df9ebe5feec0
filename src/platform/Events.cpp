/*
 * Runs waiting events, user input included, inside the caller's own call.
 */
#include "platform/Events.h"

#include <QCoreApplication>

namespace yurane::platform {

void DoEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace yurane::platform
