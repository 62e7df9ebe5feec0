#include "platform/ClipboardQt.h"
#include "platform/ClipboardSystem.h"

namespace yurane::platform {

std::unique_ptr<ClipboardSystem> CreateClipboardSystem() {
    return std::make_unique<QtClipboardSystem>();
}

// Other window systems keep the clipboard without its owner, or hand it over themselves.
std::optional<int> RunClipboardHolder(int&, char**) {
    return std::nullopt;
}

} // namespace yurane::platform
