#include "core/AtomicSave.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>

namespace yurane {

namespace {

// "yurane.ini.saving-" and eight hex digits: a name no one else gives a file, so that the next
// save may remove what a killed one left.
constexpr QLatin1StringView leftoverMarker(".saving-");
constexpr qsizetype tokenLength = 8;

QString temporaryPath(const QFileInfo& target) {
    const QString token = QString::number(QRandomGenerator::global()->generate(), 16)
                              .rightJustified(tokenLength, u'0');
    return target.absoluteFilePath() + leftoverMarker + token;
}

// A symbolic link stays a link: the file it points to is the one replaced.
QFileInfo saveTarget(const QString& path) {
    const QFileInfo info(path);
    return info.exists() ? QFileInfo(info.canonicalFilePath()) : info;
}

// Another writer's save in flight (a second instance through a linked folder, another tool)
// holds its temporary file: only those of saves that ended before their end go.
void removeLeftovers(FileSystem& files, const QFileInfo& target) {
    const QString folder = target.absolutePath();
    for (const QString& name : files.fileNames(folder)) {
        if (isSaveLeftover(name, target.fileName())) {
            files.removeAbandoned(folder + u'/' + name);
        }
    }
}

} // namespace

void removeSaveLeftovers(FileSystem& files, const QString& path) {
    removeLeftovers(files, saveTarget(path));
}

bool isSaveLeftover(QStringView name, QStringView fileName) {
    const qsizetype tokenStart = fileName.size() + leftoverMarker.size();
    const auto isLowerHex = [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
    };
    return name.size() == tokenStart + tokenLength && name.startsWith(fileName) &&
           name.sliced(fileName.size()).startsWith(leftoverMarker) &&
           std::all_of(name.begin() + tokenStart, name.end(), isLowerHex);
}

bool saveAtomically(FileSystem& files, const QString& path, QByteArrayView content) {
    const QFileInfo target = saveTarget(path);
    removeLeftovers(files, target);
    // A name another writer took meanwhile, or a clean-up removed, is made again under another.
    QString temporary;
    std::optional<FileSystem::Handle> file;
    for (int attempt = 0; attempt < 3 && !file; ++attempt) {
        temporary = temporaryPath(target);
        file = files.create(temporary, target.absoluteFilePath());
    }
    if (!file) {
        return false;
    }
    // Renamed before it is closed: the open handle keeps other writers' clean-up away until
    // the temporary file is the file itself. Once synced, the content is on the disk; a close
    // that fails after that only leaves it unsure.
    const bool renamed = writeAll(files, *file, content) && files.sync(*file) &&
                         files.rename(temporary, target.absoluteFilePath());
    const bool closed = files.close(*file);
    if (!renamed) {
        files.remove(temporary);
        return false;
    }
    return closed && files.syncFolder(target.absolutePath());
}

} // namespace yurane
