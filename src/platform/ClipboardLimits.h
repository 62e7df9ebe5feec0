#pragma once

#include "platform/posix/ProcessPosix.h"

#include <QtGlobal>

#include <chrono>

namespace yurane::platform {

// What one read of another program's clipboard may take, on X11 and Wayland alike: past either
// limit the read fails and its memory goes, so that an owner whose text never ends can neither
// hold the program nor fill its memory.

// The time from the request to the text's end, however steadily the owner sends: several times
// what the largest text takes from an owner on the same machine.
inline constexpr auto kWholeRead = std::chrono::seconds(30);

// The bytes: a text the program can hold, replace and serve. Its UTF-16 form and the replace's
// result take up to four times the bytes that arrived, the encoding for other programs one more;
// a sixteenth of the memory keeps all that within a third of it, and is still a gigabyte and more
// on a machine of 16 GiB.
inline qsizetype MostReadBytes() {
    return UsableMemory() / 16;
}

} // namespace yurane::platform
