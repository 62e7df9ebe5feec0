#include "core/FileSystem.h"

#include <QDir>

#include <windows.h>

#include <algorithm>

namespace yurane {

namespace {

std::wstring nativePath(const QString& path) {
    return QDir::toNativeSeparators(path).toStdWString();
}

constexpr DWORD mostRenamePauseMs = 512; // the pauses double up to it: about a second in all

HANDLE handleOf(FileSystem::Handle file) {
    return reinterpret_cast<HANDLE>(file);
}

// The new file inherits the folder's permissions, as the file it replaces did.
class WindowsFileSystem final : public FileSystem {
public:
    std::optional<QByteArray> read(const QString& path) override { return fileContent(path); }

    QStringList fileNames(const QString& folder) override { return filesIn(folder); }

    bool remove(const QString& path) override { return DeleteFileW(nativePath(path).c_str()) != 0; }

    // Opened for deletion sharing nothing, which fails while a writer holds the file; then
    // deleted through that handle, so that no one can open it in between. A link is removed
    // itself, never what it points to.
    bool removeAbandoned(const QString& path) override {
        const HANDLE file = CreateFileW(nativePath(path).c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            return false;
        }
        FILE_DISPOSITION_INFO deletion{TRUE};
        const bool removed =
            SetFileInformationByHandle(file, FileDispositionInfo, &deletion, sizeof deletion) != 0;
        CloseHandle(file);
        return removed;
    }

    // A handle that shares no writing keeps `removeAbandoned` away, and the system closes it
    // with the writer, however it ends. It shares deletion, which the rename while it is open
    // needs, and reading.
    std::optional<Handle> create(const QString& path, const QString&) override {
        const HANDLE file = CreateFileW(nativePath(path).c_str(), GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            return std::nullopt;
        }
        return reinterpret_cast<Handle>(file);
    }

    qint64 write(Handle file, QByteArrayView bytes) override {
        const auto chunk = static_cast<DWORD>(std::min<qsizetype>(bytes.size(), 1 << 30));
        DWORD written = 0;
        if (!WriteFile(handleOf(file), bytes.data(), chunk, &written, nullptr)) {
            return -1;
        }
        return written;
    }

    bool sync(Handle file) override { return FlushFileBuffers(handleOf(file)) != 0; }

    bool close(Handle file) override { return CloseHandle(handleOf(file)) != 0; }

    // Replaces an existing file in one step and returns once the rename is on the disk; a failure
    // leaves the old file as it was. (ReplaceFileW may lose the old file on some failures.) The
    // system refuses to replace a file that is open, and others hold it open for a moment: a
    // writer between its own rename and close, a reader, a virus scanner. The rename is tried
    // again over about a second before it counts as refused.
    bool rename(const QString& from, const QString& to) override {
        const std::wstring source = nativePath(from);
        const std::wstring target = nativePath(to);
        for (DWORD pause = 1;; pause *= 2) {
            if (MoveFileExW(source.c_str(), target.c_str(),
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0) {
                return true;
            }
            const DWORD error = GetLastError();
            if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) ||
                pause > mostRenamePauseMs) {
                return false;
            }
            Sleep(pause);
        }
    }

    // The write-through rename has put the folder's entry on the disk already.
    bool syncFolder(const QString&) override { return true; }
};

} // namespace

FileSystem& systemFileSystem() {
    static WindowsFileSystem files;
    return files;
}

} // namespace yurane
