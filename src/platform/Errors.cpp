#include "platform/Errors.h"

#include "platform/MsgBox.h"

namespace yurane::platform {

void ReportUntrapped(const QString& description) noexcept {
    try {
        MsgBox(description, vbCritical);
    } catch (...) {
        // Nothing is left to report with: the program goes on without the box.
    }
}

} // namespace yurane::platform
