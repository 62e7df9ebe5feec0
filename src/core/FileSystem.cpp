#include "core/FileSystem.h"

#include <QDir>

#include <algorithm>

namespace yurane {

QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

bool writeAll(FileSystem& files, FileSystem::Handle file, QByteArrayView content) {
    while (!content.isEmpty()) {
        const qint64 written = files.write(file, content);
        if (written <= 0) {
            return false;
        }
        content = content.sliced(std::min<qint64>(written, content.size()));
    }
    return true;
}

} // namespace yurane
