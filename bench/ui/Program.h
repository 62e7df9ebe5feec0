#pragma once

#include "platform/Clipboard.h"
#include "platform/Controls.h"
#include "platform/WindowSystem.h"
#include "support/ProgramDoubles.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <optional>

namespace yurane::bench {

using Clock = std::chrono::steady_clock;

struct RecordedBox {
    QString text;
    Clock::time_point shownAt; // when the box would have shown
};

// The program in-process on the X server, run from a scratch directory: message boxes are
// recorded with their moment instead of shown, and its end does not quit the event loop.
class Program {
public:
    // Starts it as the process's start does, with the replace dialog open.
    Program();
    // Ends it as "終了(&X)" does.
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // The box shown since the last call, if any.
    std::optional<RecordedBox> TakeBox();

private:
    QTemporaryDir dir_;
    std::optional<RecordedBox> box_;
    test::ScratchApplication application_;
    platform::ClipboardBinding clipboard_;
    test::RecordedMessageBoxes boxes_;
    platform::QtPopupMenus menus_;
    platform::SystemWindowManager windowManager_;
};

// Handles events until done() holds, without waiting in between; false on timeout.
bool ProcessEventsUntil(const std::function<bool()>& done,
                        std::chrono::milliseconds timeout = std::chrono::seconds(30));

// Puts text on the clipboard from another program, xclip, which stays the owner in the background
// until some program takes the clipboard over.
bool CopyFromAnotherProgram(const QString& text);

// Reads the clipboard as another program does, with xclip -o, while the program serves it;
// nothing when xclip fails. Bytes not kept go to /dev/null: taking 100 MB from a pipe here would
// be measured with the program, though it is the reader's work.
std::optional<QByteArray> ReadByAnotherProgram(bool keep = true);

// Copies text from another program and waits until the program, watching the clipboard, has read
// it and has no clipboard notice left to handle.
bool CopyAndWaitUntilRead(const QString& text);

} // namespace yurane::bench
