// A Windows program beside ゆらね in the same Wine session, for the end-to-end tests: it tells
// what the system knows of the program's windows and its clipboard, and presses buttons of the
// system's own dialogs. Answers are JSON on standard output.
//   probe windows <exe name>      top-level windows of processes of that executable
//   probe texts <hwnd>            the child controls' classes and texts (a message box)
//   probe press <hwnd> <caption>  clicks the child button with that caption
//   probe clipboard               the clipboard's CF_UNICODETEXT, or null
//   probe workarea <hwnd>         the work area of the monitor the window is on
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string utf8(const std::wstring& text) {
    // The explicit length keeps a terminator out of the count, so the result holds the text alone;
    // an empty text gives size 0 and an empty string.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string out(size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), size, nullptr,
                        nullptr);
    return out;
}

std::wstring wide(const char* text) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring out(size_t(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, out.data(), size);
    // The length of -1 makes the size count the terminator: "OK" measures 3, and this leaves 2.
    out.resize(size_t(size) - 1);
    return out;
}

std::string json(const std::wstring& text) {
    std::string out = "\"";
    for (const char c : utf8(text)) {
        if (c == '"' || c == '\\') {
            out += '\\';
            // The cast matters where char is signed: the bytes of a multi-byte character are
            // negative there and would pass for control characters.
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            // Six characters of escape and the terminator take 7 of the 8.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::wstring windowText(HWND window) {
    // One more than the length, for the terminator that GetWindowTextW writes. The resize then
    // goes by the count really copied, since the length asked for beforehand may be larger than
    // the text.
    std::wstring text(size_t(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(size_t(GetWindowTextW(window, text.data(), int(text.size()))));
    return text;
}

std::wstring className(HWND window) {
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

// The file name of the process's executable without its folder; empty when the process cannot be
// opened, so that its windows match no name given.
std::wstring imageName(DWORD pid) {
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (process == nullptr) {
        return {};
    }
    wchar_t path[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    // The size goes in as the buffer's capacity and comes back as the path's length without
    // terminator.
    QueryFullProcessImageNameW(process, 0, path, &size);
    CloseHandle(process);
    const std::wstring full(path, size);
    // With no separator, npos + 1 wraps to 0 and the whole string is kept.
    return full.substr(full.find_last_of(L"\\/") + 1);
}

// Position and size rather than the four edges: left 10, top 20, right 110, bottom 70 print as
// [10, 20, 100, 50].
std::string rect(const RECT& r) {
    char out[96];
    std::snprintf(out, sizeof out, "[%ld, %ld, %ld, %ld]", r.left, r.top, r.right - r.left,
                  r.bottom - r.top);
    return out;
}

// Handed to listWindow through its LPARAM: the executable name to match, and the JSON objects
// gathered so far.
struct Listing {
    std::wstring image;
    std::vector<std::string> entries;
};

// Adds one JSON object for each window whose process has the wanted image name, compared without
// regard to case. It returns TRUE for the others too, because FALSE would end the enumeration.
BOOL CALLBACK listWindow(HWND window, LPARAM data) {
    auto* listing = reinterpret_cast<Listing*>(data);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (_wcsicmp(imageName(pid).c_str(), listing->image.c_str()) != 0) {
        return TRUE;
    }
    RECT outer = {};
    GetWindowRect(window, &outer);
    // The client rectangle comes relative to itself, starting at 0, 0. Moving it by the screen
    // position of that corner puts it in the same coordinates as the outer one: a 300 by 200 area
    // at 108, 130 prints as [108, 130, 300, 200].
    RECT client = {};
    GetClientRect(window, &client);
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    OffsetRect(&client, origin.x, origin.y);
    char head[160];
    // The handle is written in decimal, the form handleArgument reads back, so a listed window can
    // be passed to the other commands.
    std::snprintf(head, sizeof head, "{\"hwnd\": %llu, \"pid\": %lu, \"visible\": %s, ",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(window)), pid,
                  IsWindowVisible(window) ? "true" : "false");
    const LONG_PTR exStyle = GetWindowLongPtrW(window, GWL_EXSTYLE);
    const HWND owner = GetWindow(window, GW_OWNER);
    char tail[128];
    std::snprintf(tail, sizeof tail,
                  ", \"topmost\": %s, \"owner\": %llu, \"enabled\": %s, \"foreground\": %s}",
                  (exStyle & WS_EX_TOPMOST) != 0 ? "true" : "false",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(owner)),
                  IsWindowEnabled(window) ? "true" : "false",
                  GetForegroundWindow() == window ? "true" : "false");
    // Title and class have no fixed bound here, so they are joined as strings between the two
    // formatted buffers.
    listing->entries.push_back(std::string(head) + "\"title\": " + json(windowText(window)) +
                               ", \"class\": " + json(className(window)) + ", \"rect\": " +
                               rect(outer) + ", \"client\": " + rect(client) + tail);
    return TRUE;
}

// EnumChildWindows also descends into children of children, so nested controls are listed in the
// same flat array.
BOOL CALLBACK listChild(HWND child, LPARAM data) {
    auto* entries = reinterpret_cast<std::vector<std::string>*>(data);
    entries->push_back("{\"class\": " + json(className(child)) +
                       ", \"text\": " + json(windowText(child)) + "}");
    return TRUE;
}

void printArray(const std::vector<std::string>& entries) {
    std::printf("[");
    for (size_t i = 0; i < entries.size(); ++i) {
        std::printf("%s%s", i ? ", " : "", entries[i].c_str());
    }
    std::printf("]\n");
}

HWND handleArgument(const char* text) {
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(std::strtoull(text, nullptr, 10)));
}

// The button stays null until findButton meets a match, which is how main tells that there was
// none.
struct Press {
    std::wstring caption;
    HWND button = nullptr;
};

BOOL CALLBACK findButton(HWND child, LPARAM data) {
    auto* press = reinterpret_cast<Press*>(data);
    // The class is compared without regard to case, the caption exactly, including any & that
    // marks its access key: "&Yes" is not found as "Yes".
    if (_wcsicmp(className(child).c_str(), L"Button") == 0 && windowText(child) == press->caption) {
        press->button = child;
        // Ends the enumeration, so the first match wins over later buttons with the same caption.
        return FALSE;
    }
    return TRUE;
}

// Returns 3 when the clipboard cannot be opened, as while another window holds it open. A
// clipboard without text is no failure: it prints null and returns 0.
int clipboard() {
    if (!OpenClipboard(nullptr)) {
        return 3;
    }
    const HANDLE data = GetClipboardData(CF_UNICODETEXT);
    const auto* text = data != nullptr ? static_cast<const wchar_t*>(GlobalLock(data)) : nullptr;
    // The memory remains the clipboard's, so the text is copied and printed before the unlock and
    // the close.
    std::printf("%s\n", text != nullptr ? json(text).c_str() : "null");
    if (text != nullptr) {
        GlobalUnlock(data);
    }
    CloseClipboard();
    return 0;
}

int workArea(HWND window) {
    MONITORINFO info = {};
    // GetMonitorInfoW needs the structure's size set beforehand and fails without it.
    info.cbSize = sizeof info;
    // A window outside every monitor is answered with the nearest one.
    if (!GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info)) {
        return 3;
    }
    std::printf("%s\n", rect(info.rcWork).c_str());
    return 0;
}

} // namespace

// Runs one command and exits: 0 when it was carried out, 1 for wrong usage, 2 when no button has
// the caption, 3 when the clipboard or the monitor could not be queried.
int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "windows" && argc == 3) {
        Listing listing{wide(argv[2]), {}};
        EnumWindows(listWindow, reinterpret_cast<LPARAM>(&listing));
        printArray(listing.entries);
        return 0;
    }
    if (command == "texts" && argc == 3) {
        std::vector<std::string> entries;
        EnumChildWindows(handleArgument(argv[2]), listChild, reinterpret_cast<LPARAM>(&entries));
        printArray(entries);
        return 0;
    }
    if (command == "press" && argc == 4) {
        Press press{wide(argv[3]), nullptr};
        EnumChildWindows(handleArgument(argv[2]), findButton, reinterpret_cast<LPARAM>(&press));
        if (press.button == nullptr) {
            return 2;
        }
        // Posted, not sent: the probe returns at once, even if the click's handler opens another
        // modal dialog. An exit code of 0 therefore does not mean that the click has been handled
        // yet.
        PostMessageW(press.button, BM_CLICK, 0, 0);
        return 0;
    }
    if (command == "clipboard") {
        return clipboard();
    }
    if (command == "workarea" && argc == 3) {
        return workArea(handleArgument(argv[2]));
    }
    std::fprintf(stderr, "usage: probe windows|texts|press|clipboard|workarea ...\n");
    return 1;
}
