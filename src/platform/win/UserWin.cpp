#include "platform/System.h"

#include <QDir>

#include <shlobj.h>
#include <windows.h>

namespace yurane::platform {
namespace {

// A folder the environment names (a test gives each run its own), else the system's.
QString knownFolder(const char* variable, const KNOWNFOLDERID& id) {
    QString folder = qEnvironmentVariable(variable);
    if (folder.isEmpty()) {
        wchar_t* path = nullptr;
        if (SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path) == S_OK) {
            folder = QString::fromWCharArray(path);
        }
        CoTaskMemFree(path);
    }
    return QDir::fromNativeSeparators(folder);
}

} // namespace

// %APPDATA%\yurane: the user's roaming settings.
QString UserSettingsFolder() {
    return knownFolder("APPDATA", FOLDERID_RoamingAppData) + QStringLiteral("/yurane");
}

// %LOCALAPPDATA%\yurane: the profile's folders are the user's alone, as their access lists say.
QString PrivateRuntimeFolder() {
    static const QString folder = [] {
        const QString local = knownFolder("LOCALAPPDATA", FOLDERID_LocalAppData);
        const QString ours = local + QStringLiteral("/yurane");
        return QDir::isAbsolutePath(local) && QDir().mkpath(ours) ? ours : QString();
    }();
    return folder;
}

namespace {

// Opens the lock file without sharing: the handle, or why not.
InstanceLock openLock(HANDLE* lock) {
    const QString folder = PrivateRuntimeFolder();
    if (folder.isEmpty()) {
        return InstanceLock::Unavailable;
    }
    const std::wstring path =
        QDir::toNativeSeparators(folder + QStringLiteral("/yurane.lock")).toStdWString();
    *lock = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (*lock != INVALID_HANDLE_VALUE) {
        return InstanceLock::Taken;
    }
    return GetLastError() == ERROR_SHARING_VIOLATION ? InstanceLock::HeldByAnother
                                                     : InstanceLock::Unavailable;
}

} // namespace

// A file in %LOCALAPPDATA%\yurane held open without sharing: a second open fails while the
// first instance lives, and the system closes it when the process ends, however it ends (a
// process id, which Windows reuses, plays no part).
InstanceLock TakeInstanceLock() {
    static const InstanceLock taken = [] {
        HANDLE lock = INVALID_HANDLE_VALUE;
        return openLock(&lock); // held until the process ends
    }();
    return taken;
}

bool InstanceLockHeld() {
    HANDLE lock = INVALID_HANDLE_VALUE;
    const InstanceLock state = openLock(&lock);
    if (state == InstanceLock::Taken) {
        CloseHandle(lock);
    }
    return state == InstanceLock::HeldByAnother;
}

} // namespace yurane::platform
