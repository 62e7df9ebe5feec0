#include "platform/App.h"

#include "core/AppInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace yurane::platform {

QString Application::Title() const {
    return AppTitle();
}

QString Application::Path() const {
    return pathForTests_.isEmpty() ? QCoreApplication::applicationDirPath() : pathForTests_;
}

QString Application::SettingsFile(const QString& name) const {
    const QString dir = Path();
    const QString beside = dir.endsWith(u'/') ? dir + name : dir + u'/' + name;
    if (QFileInfo::exists(beside)) {
        return beside;
    }
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return config + QStringLiteral("/yurane/") + name;
}

namespace {

// Without a runtime directory (a root shell, su) Qt would warn and pick a folder itself; the
// lock goes into a folder of the user's own instead, refused unless it is private.
QString privateLockFolder() {
    const QByteArray folder = QFile::encodeName(QDir::tempPath()) + "/yurane-" +
                              QByteArray::number(static_cast<qulonglong>(::getuid()));
    ::mkdir(folder.constData(), 0700);
    struct stat status = {};
    const bool isPrivate = ::lstat(folder.constData(), &status) == 0 && S_ISDIR(status.st_mode) &&
                           status.st_uid == ::getuid() && (status.st_mode & 077) == 0;
    return isPrivate ? QFile::decodeName(folder) : QString();
}

QString lockFolder() {
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        return privateLockFolder();
    }
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

} // namespace

bool Application::PrevInstance() const {
    // The lock lives in the user's own runtime directory. A crashed instance leaves no stuck
    // lock: the owner's process id is checked, and its age never makes it stale.
    static std::unique_ptr<QLockFile> lock;
    static bool held = false;
    if (!lock) {
        const QString folder = lockFolder();
        if (folder.isEmpty()) {
            return false; // nowhere safe for a lock: run unguarded
        }
        lock = std::make_unique<QLockFile>(QDir(folder).filePath(QStringLiteral("yurane.lock")));
        lock->setStaleLockTime(0);
        held = lock->tryLock(0);
    }
    return !held && lock->error() == QLockFile::LockFailedError;
}

void Application::LastFormUnloaded() {
    ending_ = true;
    if (onLastFormUnloaded_) {
        onLastFormUnloaded_();
    } else {
        QCoreApplication::quit();
    }
}

void Application::SetOnLastFormUnloaded(std::function<void()> action) {
    onLastFormUnloaded_ = std::move(action);
}

} // namespace yurane::platform
