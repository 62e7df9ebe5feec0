#include "platform/System.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

#include <memory>

namespace yurane::platform {

QString UserSettingsFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/yurane");
}

QString InstanceFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

namespace {

// The lock lives in the user's own runtime directory. A crashed instance leaves no stuck lock:
// the owner's process id is checked, and its age never makes it stale.
std::unique_ptr<QLockFile> instanceLock() {
    auto lock =
        std::make_unique<QLockFile>(QDir(InstanceFolder()).filePath(QStringLiteral("yurane.lock")));
    lock->setStaleLockTime(0);
    return lock;
}

} // namespace

InstanceLock TakeInstanceLock() {
    static const std::unique_ptr<QLockFile> lock = instanceLock();
    if (lock->tryLock(0)) {
        return InstanceLock::Taken;
    }
    return lock->error() == QLockFile::LockFailedError ? InstanceLock::HeldByAnother
                                                       : InstanceLock::Unavailable;
}

bool InstanceLockHeld() {
    const std::unique_ptr<QLockFile> lock = instanceLock();
    return !lock->tryLock(0) && lock->error() == QLockFile::LockFailedError;
}

} // namespace yurane::platform
