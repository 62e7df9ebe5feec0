#include "platform/ClipboardKeeper.h"

namespace yurane::platform {

// The program's text is rendered when it is written: the clipboard keeps it without the
// program, and no holder is needed.
std::optional<int> RunClipboardHolder(int&, char**) {
    return std::nullopt;
}

} // namespace yurane::platform
