#pragma once

#include <QMetaObject>

namespace yurane {

class FrmMainForm;

// The subscription to the clipboard's change notification while the icon window is hooked.
inline QMetaObject::Connection gOldWndProc;

void Hook_Clipboard(FrmMainForm& window);
void Unhook_Clipboard(FrmMainForm& window);
// Handles one change notification for the hooked window.
void Clipboard_WndProc(FrmMainForm& window);

} // namespace yurane
