#pragma once

#include "platform/ClipboardSystem.h"

#include <windows.h>

namespace yurane::platform {

// The Windows clipboard's CF_UNICODETEXT, read and written as UTF-16 without a conversion, its
// changes learnt from the clipboard format listener. The program's text is rendered when it is
// written, so that it stays on the clipboard after the program ends.
class WindowsClipboardSystem final : public ClipboardSystem {
    Q_OBJECT
public:
    WindowsClipboardSystem();
    ~WindowsClipboardSystem() override;

    uint64_t ChangeCount() const override;
    Offer OffersText() override;
    std::optional<QString> ReadText() override;
    bool SetText(const QString& text) override;

private:
    static LRESULT CALLBACK listenerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Opens the clipboard for this window; false while another program holds it open.
    bool open() const;

    HWND listener_ = nullptr;
    // The program's own last write, and the clipboard's change number right after it: while it
    // is still the current content, reads give it without a copy.
    QString written_;
    std::optional<DWORD> writtenSequence_;
};

} // namespace yurane::platform
