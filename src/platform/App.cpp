#include "platform/App.h"

#include "core/AppInfo.h"
#include "platform/RuntimeFolder.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QStandardPaths>
#include <QTranslator>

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

bool Application::PrevInstance() const {
    return TakeInstanceLock() == InstanceLock::HeldElsewhere;
}

bool Application::OtherInstanceRuns() {
    return InstanceLockHeld();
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
