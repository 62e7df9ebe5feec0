#include "platform/MsgBox.h"

#include "platform/App.h"
#include "platform/WindowSystem.h"

namespace yurane::platform {

int MsgBox(const QString& text, int style) {
    if (App().Ending()) {
        return vbOK; // no window comes back once the program is ending
    }
    return MessageBoxes::Current().Show(text, style);
}

// The window system's own box where it has one (Windows), else Qt's.
int QtMessageBoxes::Show(const QString& text, int style) {
    SystemMessageBox(text, style);
    return vbOK;
}

} // namespace yurane::platform
