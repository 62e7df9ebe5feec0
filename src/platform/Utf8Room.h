#pragma once

#include "core/Utf8.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace yurane::platform {

// While the program keeps the clipboard, the buffer of the UTF-8 it served last is written over
// by the encoding of the text that replaces it: a replace and its undo, each pasted, then fill
// memory already in use instead of fresh pages, which take far longer to fill the first time.
// The Wayland data source keeps it.

// The encoding's buffer, when nothing else (a transfer under way) still shares the encoding.
QByteArray TakeUtf8Room(const std::shared_ptr<Utf8Encoding>& encoding);

// The text's encoding, into the room when it fits without keeping far more memory than the text
// needs.
std::shared_ptr<Utf8Encoding> EncodeInRoom(QString text, QByteArray room);

} // namespace yurane::platform
