/*
 * Finds the program's folder and settings file, tells whether another instance runs, and ends the
 * event loop. Path() and Quit() are virtual, so the settings lookup and the ending follow the
 * Application in use.
 */
#include "platform/App.h"

#include "core/AppInfo.h"
#include "platform/System.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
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
    // A root "/" already ends in a separator: "/" gives "/name", "/opt/x" gives "/opt/x/name".
    const QString beside = dir.endsWith(u'/') ? dir + name : dir + u'/' + name;
    if (QFileInfo::exists(beside)) {
        return beside;
    }
    return UserSettingsFolder() + u'/' + name;
}

bool Application::PrevInstance() const {
    return TakeInstanceLock() == InstanceLock::HeldByAnother;
}

bool Application::OtherInstanceRuns() {
    return InstanceLockHeld();
}

void Application::LastFormUnloaded() {
    // Set before Quit(), so whatever quitting runs already sees Ending() as true.
    ending_ = true;
    Quit();
}

void ProcessApplication::Quit() {
    QCoreApplication::quit();
}

} // namespace yurane::platform

namespace yurane::platform {

using namespace Qt::StringLiterals;

// Where Qt keeps its translations, else in the translations folder beside the program (a copy
// that carries its own, as the Windows one does).
void UseJapaneseQtTexts() {
    // Static because installTranslator keeps only the pointer, which must stay valid afterwards.
    static QTranslator translator;
    const QString besideProgram = QCoreApplication::applicationDirPath() + u"/translations"_s;
    for (const QString& folder :
         {QLibraryInfo::path(QLibraryInfo::TranslationsPath), besideProgram}) {
        // A successful load makes isEmpty() false, so the second folder is tried only after a
        // failure.
        if (translator.isEmpty() && translator.load(u"qtbase_ja"_s, folder)) {
            QCoreApplication::installTranslator(&translator);
        }
    }
}

} // namespace yurane::platform
