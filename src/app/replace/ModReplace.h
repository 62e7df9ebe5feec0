#pragma once

#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>

namespace yurane {

// What cancels a replace run before its end.
enum class RunStops {
    WhenDialogCloses, // the dialog's "置換": closing the dialog
    WhenCancelled,    // a command from outside: only what resets gReplacing (the program's end)
};

// Replaces every occurrence in text (up to count, when count is a nonzero number), letting
// the program handle its events between replacements; a cancel stops it.
int32_t Replace_String(QString& text, const QString& search, const QString& replacement,
                       const QVariant& count = {}, RunStops stops = RunStops::WhenDialogCloses);

// The replace run that "置換" and the command line share, once the strings have passed their
// checks and gWorkText holds the text: the strings enter the dialog's history, gWorkText is
// rewritten, and a changed text goes on the clipboard and the old one into the undo buffer;
// gWorkText is empty again at the end.
// Gives the number of replacements; nothing for a cancelled run.
std::optional<int32_t> Replace_Clipboard(const QString& source, const QString& replacement,
                                         RunStops stops);

// Puts text on the clipboard as the replace and undo commands do, in one step; a failing write
// is skipped.
void Write_ClipboardText(const QString& text);

} // namespace yurane
