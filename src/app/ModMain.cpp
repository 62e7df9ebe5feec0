/*
 * Sets the program's shared state to its start values, then either reports a running instance or
 * loads the icon window. The settings functions read and write through gIniPath, which that
 * window's Form_Load builds from gIniName, so they depend on the window having been loaded first.
 */
#include "app/ModMain.h"

#include "app/dialogs/FrmOpt.h"
#include "app/iconwin/FrmMain.h"
#include "core/AppInfo.h"
#include "core/IniFile.h"
#include "platform/App.h"
#include "platform/Errors.h"
#include "platform/MsgBox.h"

#include <QDir>
#include <QFileInfo>

namespace yurane {

using namespace platform;

void Main() {
    gAppName = appTitle();
    gAppVersion = appVersion();
    gIniName = QStringLiteral("yurane.ini");
    gReplacing = 0;
    gUndoText.clear();
    gClipText.clear();
    gWorkText.clear();
    if (App().PrevInstance()) {
        gMsgResult = static_cast<int16_t>(
            MsgBox(QStringLiteral("「 ") + gAppName + QStringLiteral(" 」は既に起動しています。"),
                   vbInformation));
        return;
    }
    FrmMain.Get();
}

void End_BySystem() {
    Unload(FrmOpt);
    FrmMain->mnuEnd_Click();
}

QString Get_Ini(const QString& section, const QString& key) {
    return iniRead(gIniPath.toString(), section, key);
}

void Set_Ini(const QString& section, const QString& key, const QString& value) {
    // The user's configuration folder may not exist yet.
    const QString path = gIniPath.toString();
    QDir().mkpath(QFileInfo(path).path());
    // A failed write is reported here and not returned: callers carry on with the value they hold
    // in memory.
    if (!iniWrite(path, section, key, value)) {
        ReportQuietly(QStringLiteral("the setting [%1] %2 could not be saved in %3")
                          .arg(section, key, QDir::toNativeSeparators(path)));
    }
}

} // namespace yurane
