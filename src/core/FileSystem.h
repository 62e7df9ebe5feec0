#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace yurane {

// The file operations a safe save is made of, one call per step, so that a test can make any
// step fail, or stop the sequence there as a kill would.
class FileSystem {
public:
    using Handle = std::intptr_t; // a descriptor or a system handle

    virtual ~FileSystem() = default;

    // A file's bytes: empty when there is no file, nothing when what is there cannot be read.
    virtual std::optional<QByteArray> read(const QString& path) = 0;
    // The names of the files in a folder.
    virtual QStringList fileNames(const QString& folder) = 0;
    virtual bool remove(const QString& path) = 0;
    // Removes a file that nobody is writing through `create`'s handle; false when someone is,
    // or when it cannot be removed.
    virtual bool removeAbandoned(const QString& path) = 0;
    // Creates a file that does not exist yet, for writing, with the permissions of
    // `permissionsOf` when that file exists. Until its handle is closed, `removeAbandoned`
    // leaves it.
    virtual std::optional<Handle> create(const QString& path, const QString& permissionsOf) = 0;
    // One write call: the number of bytes taken, which may be fewer than given, or -1.
    virtual qint64 write(Handle file, QByteArrayView bytes) = 0;
    // The file's data on the disk.
    virtual bool sync(Handle file) = 0;
    // The handle is released even when this fails.
    virtual bool close(Handle file) = 0;
    // Replaces `to` by `from` in one step; `from` may still be open through `create`'s handle.
    virtual bool rename(const QString& from, const QString& to) = 0;
    // The folder's entries (a rename in it) on the disk.
    virtual bool syncFolder(const QString& folder) = 0;
};

// The operating system's files; each system's file layer (posix/, win/) gives it.
FileSystem& systemFileSystem();

// The names of the files in a folder, hidden ones included.
QStringList filesIn(const QString& folder);

// A file's bytes through Qt: empty when there is no file, nothing when what is there cannot be
// read.
std::optional<QByteArray> fileContent(const QString& path);

// Writes all the bytes: a write call may take only part of them, and the rest goes with the
// next. False when a call fails or takes nothing.
bool writeAll(FileSystem& files, FileSystem::Handle file, QByteArrayView content);

} // namespace yurane
