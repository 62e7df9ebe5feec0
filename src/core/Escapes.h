#pragma once

#include <QString>

#include <optional>

namespace yurane {

// Reads the escapes \n, \r, \t and \\ in a text, for command lines that cannot carry those
// characters themselves (a desktop's key binding runs its command through sh -c). nullopt when
// a backslash is followed by anything else, or ends the text.
std::optional<QString> readEscapes(const QString& text);

} // namespace yurane
