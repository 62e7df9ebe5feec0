/*
 * Lists and reads files through Qt, and repeats a FileSystem's single write calls until the whole
 * content is taken.
 */
#include "core/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace yurane {

QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

std::optional<QByteArray> fileContent(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) {
        return QByteArray();
    }
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    QByteArray content = file.readAll();
    // readAll returns what it got before an error, and a partial content must not pass for the
    // whole file.
    if (file.error() != QFileDevice::NoError) {
        return std::nullopt;
    }
    return content;
}

bool writeAll(FileSystem& files, FileSystem::Handle file, QByteArrayView content) {
    while (!content.isEmpty()) {
        const qint64 written = files.write(file, content);
        // Zero counts as failure too, or the loop would never end.
        if (written <= 0) {
            return false;
        }
        // The bound keeps sliced within the content.
        content = content.sliced(std::min<qint64>(written, content.size()));
    }
    return true;
}

} // namespace yurane
