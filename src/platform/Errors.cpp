#include "platform/Errors.h"

#include "platform/MsgBox.h"

#include <cstdio>

namespace yurane::platform {

void ReportQuietly(const QString& line) noexcept {
    try {
        std::fprintf(stderr, "yurane: %s\n", line.toLocal8Bit().constData());
    } catch (...) {
        // Out of memory for the line: there is no log to tell.
    }
}

void ReportUntrapped(const QString& description) noexcept {
    try {
        MsgBox(description, vbCritical);
    } catch (...) {
        // Nothing is left to report with: the program goes on without the box.
    }
}

} // namespace yurane::platform
