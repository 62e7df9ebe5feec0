/*
 * Moves the buffer of an encoding nobody else shares into the next text's encoding.
 */
#include "platform/Utf8Room.h"

namespace yurane::platform {

QByteArray TakeUtf8Room(const std::shared_ptr<Utf8Encoding>& encoding) {
    return encoding && encoding.use_count() == 1 ? encoding->takeBuffer() : QByteArray();
}

std::shared_ptr<Utf8Encoding> EncodeInRoom(QString text, QByteArray room) {
    auto encoding = std::make_shared<Utf8Encoding>(std::move(text));
    // Capacity 100 serves sizes from 50 up; an empty room always passes.
    if (room.capacity() / 2 <= encoding->size()) {
        encoding->writeInto(std::move(room));
    }
    return encoding;
}

} // namespace yurane::platform
