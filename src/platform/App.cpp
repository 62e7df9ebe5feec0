#include "platform/App.h"

#include "core/AppInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QTranslator>

#include <memory>

namespace yurane::platform {

QString Application::Title() const {
    return appTitle();
}

QString ProcessApplication::Path() const {
    return QCoreApplication::applicationDirPath();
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

// The lock lives in the user's own runtime directory. A crashed instance leaves no stuck lock:
// the owner's process id is checked, and its age never makes it stale.
std::unique_ptr<QLockFile> instanceLock() {
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    auto lock = std::make_unique<QLockFile>(QDir(dir).filePath(QStringLiteral("yurane.lock")));
    lock->setStaleLockTime(0);
    return lock;
}

} // namespace

bool Application::PrevInstance() const {
    static std::unique_ptr<QLockFile> lock;
    static bool held = false;
    if (!lock) {
        lock = instanceLock();
        held = lock->tryLock(0);
    }
    return !held && lock->error() == QLockFile::LockFailedError;
}

bool Application::OtherInstanceRuns() {
    const std::unique_ptr<QLockFile> lock = instanceLock();
    return !lock->tryLock(0) && lock->error() == QLockFile::LockFailedError;
}

void Application::LastFormUnloaded() {
    ending_ = true;
    Quit();
}

void ProcessApplication::Quit() {
    QCoreApplication::quit();
}

} // namespace yurane::platform

namespace yurane::platform {

void UseJapaneseQtTexts() {
    static QTranslator translator;
    if (translator.isEmpty() &&
        translator.load(QStringLiteral("qtbase_ja"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(&translator);
    }
}

} // namespace yurane::platform
