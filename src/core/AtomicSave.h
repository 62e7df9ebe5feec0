#pragma once

#include "core/FileSystem.h"

#include <QByteArrayView>
#include <QString>

namespace yurane {

// Replaces the file at `path` by `content` so that it is always either the old file or the new
// one, whole: the content goes to a temporary file beside it, reaches the disk, and only then
// is renamed over it. Any failed step removes the temporary file and keeps the old file.
// Temporary files left by an earlier save that was killed are removed first; those of saves
// under way in other processes are left to them. False when the new content is not, or may not
// yet be, on the disk.
bool saveAtomically(FileSystem& files, const QString& path, QByteArrayView content);

// Removes the temporary files that saves of `path` killed before their end left beside it.
void removeSaveLeftovers(FileSystem& files, const QString& path);

// Whether `name` is one of the temporary files of a save of `fileName`.
bool isSaveLeftover(QStringView name, QStringView fileName);

} // namespace yurane
