#include "platform/ClipboardKeeper.h"

namespace yurane::platform {

// Other window systems keep the clipboard without its owner, or hand it over themselves.
std::optional<int> RunClipboardHolder(int&, char**) {
    return std::nullopt;
}

} // namespace yurane::platform
