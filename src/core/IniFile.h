#pragma once

#include "core/FileSystem.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace yurane {

// The settings file: an INI file in the system's 8-bit encoding. Section and key names are
// case-insensitive, ASCII blanks around names and values are ignored (every other character,
// U+FEFF included, is kept), the first matching section and key win, and every line the program
// does not write keeps its bytes.

// The value of key in section, or empty when the file, the section or the key is missing or
// unreadable. A value is cut to its first 1023 bytes, never inside a character.
QString iniRead(const QString& path, const QString& section, const QString& key,
                FileSystem& files = systemFileSystem());

// Creates or replaces the value; false when the file does not hold it afterwards. The file is
// replaced atomically (a failed write keeps the old file whole), and a file that exists but
// cannot be read is left alone.
bool iniWrite(const QString& path, const QString& section, const QString& key, const QString& value,
              FileSystem& files = systemFileSystem());

// The same rules on the file's bytes.
QString iniValue(QByteArrayView content, const QString& section, const QString& key);
// The content with the value stored; unchanged when the names or the value cannot be written as
// one key line.
QByteArray iniWithValue(QByteArrayView content, const QString& section, const QString& key,
                        const QString& value);

} // namespace yurane
