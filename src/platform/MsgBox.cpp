#include "platform/MsgBox.h"

#include "platform/App.h"
#include "platform/WindowSystem.h"

#include <QCoreApplication>
#include <QTimer>

namespace yurane::platform {

int MsgBox(const QString& text, int style) {
    if (App().Ending()) {
        return vbOK; // no window comes back once the program is ending
    }
    return MessageBoxes::Current().Show(text, style);
}

// The first box is readied once the event loop runs, so that it comes up as fast as the later
// ones.
QtMessageBoxes::QtMessageBoxes() {
    QTimer::singleShot(0, QCoreApplication::instance(), &PrepareSystemMessageBox);
}

// The window system's own box where it has one (Windows), else Qt's.
int QtMessageBoxes::Show(const QString& text, int style) {
    SystemMessageBox(text, style);
    return vbOK;
}

} // namespace yurane::platform
