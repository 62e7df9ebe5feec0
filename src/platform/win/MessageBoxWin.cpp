#include "platform/App.h"
#include "platform/MsgBox.h"
#include "platform/WindowSystem.h"

#include <QApplication>
#include <QWidget>

#include <windows.h>

namespace yurane::platform {

// The system's box needs nothing ahead.
void PrepareSystemMessageBox() {}

// The styles are the system's own icon flags (16 MB_ICONHAND, 48 MB_ICONEXCLAMATION, 64
// MB_ICONINFORMATION), which also choose the sound. The active window owns the box; the whole
// program is modal while it is up.
void SystemMessageBox(const QString& text, int style) {
    QWidget* active = QApplication::activeModalWidget();
    if (active == nullptr) {
        active = QApplication::activeWindow();
    }
    const HWND owner = active != nullptr ? reinterpret_cast<HWND>(active->winId()) : nullptr;
    const UINT icon = UINT(style) & MB_ICONMASK;
    MessageBoxW(owner, reinterpret_cast<const wchar_t*>(text.utf16()),
                reinterpret_cast<const wchar_t*>(App().Title().utf16()),
                MB_OK | icon | (owner == nullptr ? MB_TASKMODAL : MB_APPLMODAL));
}

} // namespace yurane::platform
