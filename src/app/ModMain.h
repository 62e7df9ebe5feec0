#pragma once

#include <QString>
#include <QVariant>

#include <cstdint>

namespace yurane {

// The state the forms share.
inline QString gAppName;
inline QString gAppVersion;
inline QString gIniName;
inline int16_t gMsgResult = 0;
inline QString gClipText;  // the clipboard text as last read or written
inline QString gWorkText;  // the text a replace run rewrites
inline QString gUndoText;  // the text from before the last replace; empty: nothing to undo
inline QString gClipCheck; // "1" watch the clipboard, "0" do not
inline uint8_t gReplacing = 0;
inline QVariant gIniPath; // holds nothing until the icon window builds it

// The clipboard is watched: every change by any program brings the replace dialog up to date.
inline bool Watching() {
    return gClipCheck == QStringLiteral("1");
}

// The process's start: refuses a second instance, else loads the icon window.
void Main();

// The system ends the program (a signal, the end of the session, the display gone): as
// "終了(&X)" does, after closing the options dialog, which that command never finds open.
void End_BySystem();

QString Get_Ini(const QString& section, const QString& key);
void Set_Ini(const QString& section, const QString& key, const QString& value);

} // namespace yurane
