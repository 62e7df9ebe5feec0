#pragma once

#include <QtGlobal>

namespace yurane {

// Told of a large buffer before it is first written from start to end (the replace engine's
// result, a received text, a UTF-8 encoding): the operating system may back it with larger pages,
// which fill with a fraction of the page faults. Nothing happens until the platform supplies the
// advice.
using PageAdvice = void (*)(void* start, qsizetype bytes);

void setPageAdvice(PageAdvice advice);
void adviseLargeBuffer(void* start, qsizetype bytes);

} // namespace yurane
