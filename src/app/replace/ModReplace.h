#pragma once

#include <QString>
#include <QVariant>

#include <cstdint>

namespace yurane {

// Replaces every occurrence in text (up to count, when count is a nonzero number), letting
// the program handle its events between replacements; closing the replace dialog stops it.
int32_t Replace_String(QString& text, const QString& search, const QString& replacement,
                       const QVariant& count = {});

// Puts text on the clipboard as the replace and undo commands do: clear, handle pending
// events, set. A failing step is skipped.
void Write_ClipboardText(const QString& text);

} // namespace yurane
