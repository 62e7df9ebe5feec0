#include "platform/win/ClipboardSystemWin.h"

#include <QMetaObject>

#include <cstring>
#include <string>

namespace yurane::platform {
namespace {

constexpr wchar_t kListenerClass[] = L"YuraneClipboardListener";

// Frees the memory unless it was handed to the clipboard.
struct GlobalText {
    HGLOBAL memory = nullptr;
    ~GlobalText() {
        if (memory != nullptr) {
            GlobalFree(memory);
        }
    }
};

struct ClipboardOpen {
    ~ClipboardOpen() { CloseClipboard(); }
};

} // namespace

WindowsClipboardSystem::WindowsClipboardSystem() {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = listenerProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kListenerClass;
    RegisterClassW(&windowClass);
    listener_ = CreateWindowExW(0, kListenerClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                windowClass.hInstance, nullptr);
    SetWindowLongPtrW(listener_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    AddClipboardFormatListener(listener_);
}

WindowsClipboardSystem::~WindowsClipboardSystem() {
    RemoveClipboardFormatListener(listener_);
    DestroyWindow(listener_);
}

// The notice comes while the writer closes the clipboard, which may be this program inside its
// own write: the change is handled from the event loop.
LRESULT CALLBACK WindowsClipboardSystem::listenerProc(HWND window, UINT message, WPARAM wParam,
                                                      LPARAM lParam) {
    if (message == WM_CLIPBOARDUPDATE) {
        auto* system =
            reinterpret_cast<WindowsClipboardSystem*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (system != nullptr) {
            QMetaObject::invokeMethod(
                system, [system] { emit system->Changed(); }, Qt::QueuedConnection);
        }
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// The system's own count of the clipboard's changes.
uint64_t WindowsClipboardSystem::ChangeCount() const {
    return GetClipboardSequenceNumber();
}

bool WindowsClipboardSystem::open() const {
    return OpenClipboard(listener_) != 0;
}

// The system offers CF_UNICODETEXT for any text format it holds; other formats are no text.
Offer WindowsClipboardSystem::OffersText() {
    return IsClipboardFormatAvailable(CF_UNICODETEXT) ? Offer::Text : Offer::NoText;
}

std::optional<QString> WindowsClipboardSystem::ReadText() {
    if (writtenSequence_ == GetClipboardSequenceNumber()) {
        return written_;
    }
    if (!open()) {
        return std::nullopt;
    }
    const ClipboardOpen closes;
    const HANDLE data = GetClipboardData(CF_UNICODETEXT);
    if (data == nullptr) {
        // No text is an empty text; a text the owner did not render is a failed read.
        return IsClipboardFormatAvailable(CF_UNICODETEXT) ? std::nullopt : std::optional(QString());
    }
    const auto* units = static_cast<const char16_t*>(GlobalLock(data));
    if (units == nullptr) {
        return std::nullopt;
    }
    // The text ends at its NUL, or with the memory where the owner left none.
    const size_t capacity = GlobalSize(data) / sizeof(char16_t);
    const char16_t* end = std::char_traits<char16_t>::find(units, capacity, u'\0');
    QString text(reinterpret_cast<const QChar*>(units),
                 end != nullptr ? end - units : qsizetype(capacity));
    GlobalUnlock(data);
    return text;
}

bool WindowsClipboardSystem::SetText(const QString& text) {
    GlobalText copy{GlobalAlloc(GMEM_MOVEABLE, size_t(text.size() + 1) * sizeof(char16_t))};
    if (copy.memory == nullptr) {
        return false;
    }
    auto* units = static_cast<char16_t*>(GlobalLock(copy.memory));
    std::memcpy(units, text.utf16(), size_t(text.size()) * sizeof(char16_t));
    units[text.size()] = u'\0';
    GlobalUnlock(copy.memory);
    if (!open()) {
        return false;
    }
    {
        const ClipboardOpen closes;
        if (!EmptyClipboard() || SetClipboardData(CF_UNICODETEXT, copy.memory) == nullptr) {
            return false;
        }
        copy.memory = nullptr; // the clipboard's now
    }
    written_ = text;
    writtenSequence_ = GetClipboardSequenceNumber();
    return true;
}

} // namespace yurane::platform
