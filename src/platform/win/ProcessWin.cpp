#include "platform/Process.h"

#include "platform/App.h"
#include "platform/System.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>

#include <windows.h>

#include <shellapi.h>

namespace yurane::platform {
namespace {

// The stream the program was given, else the console it was started from, if any: a program
// of the windows subsystem has neither by itself.
HANDLE outputHandle(Output output) {
    const HANDLE given =
        GetStdHandle(output == Output::Error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    if (given != nullptr && given != INVALID_HANDLE_VALUE) {
        return given;
    }
    static const HANDLE console = [] {
        if (!AttachConsole(ATTACH_PARENT_PROCESS)) {
            return INVALID_HANDLE_VALUE;
        }
        return CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    }();
    return console;
}

// The system's end of the session, and its request that the program close (taskkill sends one
// to each of its windows), run what the quit command runs, as does a quit event (Qt's own answer
// to the end of the session, should it come first). A window with a close box that is shown is
// closed by its user: only that form unloads.
class SystemRequests : public QObject, public QAbstractNativeEventFilter {
public:
    explicit SystemRequests(std::function<void()> end) : QObject(qApp), end_(std::move(end)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != qApp || event->type() != QEvent::Quit || App().Ending()) {
            return false;
        }
        endOnce();
        return true;
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override {
        if (type != "windows_generic_MSG") {
            return false;
        }
        const auto* msg = static_cast<const MSG*>(message);
        const bool sessionEnds = msg->message == WM_ENDSESSION && msg->wParam != FALSE;
        const bool closeRequested = msg->message == WM_CLOSE && !closedByItsUser(msg->hwnd);
        if (!sessionEnds && !closeRequested) {
            return false;
        }
        // Once the answer to WM_ENDSESSION is given the system may end the process at once:
        // the forms are unloaded, and their positions saved, before it. A close request is
        // answered first and handled from the event loop, outside the window's procedure.
        if (sessionEnds) {
            endOnce();
        } else {
            QMetaObject::invokeMethod(
                this, [this] { endOnce(); }, Qt::QueuedConnection);
        }
        if (result != nullptr) { // the event dispatcher's call has no result to give
            *result = 0;
        }
        return true;
    }

private:
    void endOnce() {
        if (!endStarted_ && !App().Ending()) {
            endStarted_ = true;
            end_();
        }
    }

    static bool closedByItsUser(HWND window) {
        return IsWindowVisible(window) && (GetWindowLongW(window, GWL_STYLE) & WS_SYSMENU) != 0;
    }

    std::function<void()> end_;
    bool endStarted_ = false;
};

} // namespace

// The arguments as UTF-16, whatever the ANSI code page could hold of them.
Arguments CommandLineArguments(int, char*[]) {
    int count = 0;
    wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
    Arguments arguments;
    for (int i = 0; i < count; ++i) {
        arguments.words << QString::fromWCharArray(words[i]);
    }
    LocalFree(words);
    return arguments;
}

// A console gets the text as UTF-16, whatever its code page; a pipe or a file gets UTF-8.
void PrintToConsole(Output output, const QString& text) {
    const HANDLE handle = outputHandle(output);
    if (handle == INVALID_HANDLE_VALUE) {
        return;
    }
    DWORD mode = 0;
    DWORD written = 0;
    if (GetConsoleMode(handle, &mode)) {
        WriteConsoleW(handle, text.utf16(), DWORD(text.size()), &written, nullptr);
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    WriteFile(handle, utf8.constData(), DWORD(utf8.size()), &written, nullptr);
}

void PrepareProcess() {}

void EndOnSystemRequest(std::function<void()> end) {
    auto* requests = new SystemRequests(std::move(end));
    qApp->installNativeEventFilter(requests);
    qApp->installEventFilter(requests);
}

// Blocks of a large text come straight from the system's virtual memory and go back to it when
// freed.
void ReturnFreedMemory() noexcept {}

// Large pages need a privilege that users do not have.
void UseLargePagesForLargeTexts() {}

} // namespace yurane::platform
