#include "core/FileSystem.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace yurane {

namespace {

QByteArray nativePath(const QString& path) {
    return QFile::encodeName(path);
}

// Whether the path still names the open file: another writer's clean-up may have removed it.
bool stillAt(int file, const QByteArray& path) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(file, &opened) == 0 && ::lstat(path.constData(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

class PosixFileSystem final : public FileSystem {
public:
    std::optional<QByteArray> read(const QString& path) override { return fileContent(path); }

    QStringList fileNames(const QString& folder) override { return filesIn(folder); }

    bool remove(const QString& path) override {
        return ::unlink(nativePath(path).constData()) == 0;
    }

    // The lock a writer holds is the kernel's: it goes with the writer, however it ends.
    bool removeAbandoned(const QString& path) override {
        const QByteArray name = nativePath(path);
        const int file = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (file < 0) {
            return false;
        }
        const bool removed = ::flock(file, LOCK_EX | LOCK_NB) == 0 && stillAt(file, name) &&
                             ::unlink(name.constData()) == 0;
        ::close(file);
        return removed;
    }

    std::optional<Handle> create(const QString& path, const QString& permissionsOf) override {
        struct stat original {};
        const QByteArray name = nativePath(path);
        const bool copyMode = ::stat(nativePath(permissionsOf).constData(), &original) == 0;
        const int file = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (file < 0) {
            return std::nullopt;
        }
        // A clean-up that came between the creation and the lock has removed the file.
        if (::flock(file, LOCK_EX) != 0 || !stillAt(file, name)) {
            ::close(file);
            return std::nullopt;
        }
        // The umask does not apply to an existing file's permissions: they are kept as they were.
        if (copyMode && ::fchmod(file, original.st_mode & 07777) != 0) {
            ::unlink(name.constData());
            ::close(file);
            return std::nullopt;
        }
        return file;
    }

    qint64 write(Handle file, QByteArrayView bytes) override {
        for (;;) {
            const ssize_t written =
                ::write(int(file), bytes.data(), static_cast<size_t>(bytes.size()));
            if (written >= 0 || errno != EINTR) {
                return written;
            }
        }
    }

    bool sync(Handle file) override { return ::fdatasync(int(file)) == 0; }

    bool close(Handle file) override { return ::close(int(file)) == 0; }

    bool rename(const QString& from, const QString& to) override {
        return ::rename(nativePath(from).constData(), nativePath(to).constData()) == 0;
    }

    bool syncFolder(const QString& folder) override {
        const int handle =
            ::open(nativePath(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (handle < 0) {
            return false;
        }
        const bool synced = ::fsync(handle) == 0;
        return ::close(handle) == 0 && synced;
    }
};

} // namespace

FileSystem& systemFileSystem() {
    static PosixFileSystem files;
    return files;
}

} // namespace yurane
