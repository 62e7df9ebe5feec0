/*
 * Folds repeated Announce() calls into one timed Changed signal.
 */
#include "platform/ClipboardChanges.h"

#include "platform/ClipboardSystem.h"

#include <QTimer>

#include <algorithm>

namespace yurane::platform {

void ClipboardChanges::Announce() {
    if (announcing_) {
        return;
    }
    announcing_ = true;
    constexpr qint64 spacingMs = 50;
    // Asked 20 ms after the last signal, it waits 30.
    const qint64 wait =
        lastAnnounced_.isValid() ? std::max<qint64>(0, spacingMs - lastAnnounced_.elapsed()) : 0;
    QTimer::singleShot(wait, &system_, [this] {
        // Cleared first, so a change during the signal schedules another.
        announcing_ = false;
        lastAnnounced_.start();
        emit system_.Changed();
    });
}

} // namespace yurane::platform
