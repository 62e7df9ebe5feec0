/*
 * Each call hands the caller a new QtClipboardSystem to own.
 */
#include "platform/ClipboardQt.h"

namespace yurane::platform {

std::unique_ptr<ClipboardSystem> CreateClipboardSystem() {
    return std::make_unique<QtClipboardSystem>();
}

} // namespace yurane::platform
