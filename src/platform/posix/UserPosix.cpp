#include "platform/System.h"

#include "platform/LocalPeer.h"

#include <QByteArray>
#include <QFile>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

namespace yurane::platform {

QString UserSettingsFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/yurane");
}

namespace {

// An absolute path from the environment, or nothing: a relative one would name a different
// folder from every working directory.
std::optional<QByteArray> absoluteVariable(const char* name) {
    const QByteArray value = qgetenv(name);
    return value.startsWith('/') ? std::optional(value) : std::nullopt;
}

// Only the user can make, remove or rename entries of a folder of theirs with mode 0700; a
// link is not followed, so that another user's folder cannot pass for it.
bool isPrivate(const QByteArray& folder) {
    return IsPrivateFolder(QFile::decodeName(folder));
}

// The folder, made private if it is missing; nothing when it is there and not private: in a
// shared folder such as /tmp any other user may have made it first.
std::optional<QByteArray> madePrivate(const QByteArray& folder) {
    ::mkdir(folder.constData(), 0700);
    return isPrivate(folder) ? std::optional(folder) : std::nullopt;
}

QByteArray findPrivateFolder() {
    if (const auto runtime = absoluteVariable("XDG_RUNTIME_DIR"); runtime && isPrivate(*runtime)) {
        return *runtime;
    }
    const QByteArray temp = absoluteVariable("TMPDIR").value_or("/tmp");
    const QByteArray user = QByteArray::number(static_cast<qulonglong>(::getuid()));
    if (const auto folder = madePrivate(temp + "/yurane-" + user)) {
        return *folder;
    }
    // The user's home is theirs alone: no one else can have made a folder there first.
    std::optional<QByteArray> cache = absoluteVariable("XDG_CACHE_HOME");
    if (!cache) {
        const std::optional<QByteArray> home = absoluteVariable("HOME");
        if (!home) {
            return {};
        }
        cache = *home + "/.cache";
    }
    ::mkdir(cache->constData(), 0700);
    return madePrivate(*cache + "/yurane").value_or(QByteArray());
}

QByteArray lockPath() {
    return QFile::encodeName(PrivateRuntimeFolder() + QStringLiteral("/yurane.lock"));
}

} // namespace

QString PrivateRuntimeFolder() {
    static const QString folder = QFile::decodeName(findPrivateFolder());
    return folder;
}

InstanceLock TakeInstanceLock() {
    static const InstanceLock taken = [] {
        if (PrivateRuntimeFolder().isEmpty()) {
            return InstanceLock::Unavailable;
        }
        // Kept open for the life of the process; not passed on to the programs it starts.
        const int file =
            ::open(lockPath().constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (file < 0) {
            return InstanceLock::Unavailable;
        }
        if (::flock(file, LOCK_EX | LOCK_NB) == 0) {
            return InstanceLock::Taken;
        }
        const bool held = errno == EWOULDBLOCK;
        ::close(file);
        return held ? InstanceLock::HeldByAnother : InstanceLock::Unavailable;
    }();
    return taken;
}

bool InstanceLockHeld() {
    if (PrivateRuntimeFolder().isEmpty()) {
        return false;
    }
    const int file = ::open(lockPath().constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (file < 0) {
        return false; // no instance has run here yet
    }
    const bool held = ::flock(file, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(file); // a lock taken here goes with it
    return held;
}

} // namespace yurane::platform
