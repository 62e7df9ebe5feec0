#include "app/clipboard/ModClipboardView.h"

#include "app/ModMain.h"
#include "app/iconwin/FrmMain.h"
#include "platform/Clipboard.h"
#include "platform/Errors.h"

#include <cstdint>

namespace yurane {

// Watched, another program's copy is read as it comes, off the forms' way.
void Hook_Clipboard(FrmMainForm& window) {
    platform::Clipboard().ReadAhead(Watching());
    gOldWndProc = platform::Connect(&platform::Clipboard(), &platform::ClipboardBinding::Changed,
                                    &window, [&window] { Clipboard_WndProc(window); });
}

void Unhook_Clipboard(FrmMainForm&) {
    if (gOldWndProc) {
        QObject::disconnect(gOldWndProc);
        gOldWndProc = {};
    }
}

// A change reported while an earlier one is still being handled is dropped, not queued.
void Clipboard_WndProc(FrmMainForm& window) {
    static int16_t gInHook = 0;
    if (gInHook == 0) {
        gInHook = -1;
        window.ChangeClipBoard();
        gInHook = 0;
    }
}

} // namespace yurane
