#include "platform/ClipboardQt.h"
#include "platform/ClipboardSystem.h"
#include "platform/win/ClipboardSystemWin.h"

#include <QGuiApplication>

namespace yurane::platform {

// The tests' offscreen platform has Qt's own clipboard.
std::unique_ptr<ClipboardSystem> CreateClipboardSystem() {
    if (QGuiApplication::platformName() == QStringLiteral("windows")) {
        return std::make_unique<WindowsClipboardSystem>();
    }
    return std::make_unique<QtClipboardSystem>();
}

// The program's text is rendered when it is written: the clipboard keeps it without the
// program, and no holder is needed.
std::optional<int> RunClipboardHolder(int&, char**) {
    return std::nullopt;
}

} // namespace yurane::platform
