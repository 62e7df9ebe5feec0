#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace yurane::platform {

// What the owner of the clipboard says it holds, learnt without a transfer of the data.
enum class Offer { NoText, Text, Unanswered };

// The window-system side of the clipboard: how its plain text is read and written and how its
// changes are learnt. Each window-system folder gives one.
class ClipboardSystem : public QObject {
    Q_OBJECT
public:
    // Counts the changes seen so far; what was read for one count holds until it moves on.
    virtual uint64_t ChangeCount() const = 0;
    virtual Offer OffersText() = 0;
    // The plain text; empty when none is present; nothing when the owner did not deliver it
    // whole and valid.
    virtual std::optional<QString> ReadText() = 0;
    // The program's own writes; false when the window system did not take them.
    virtual bool SetText(const QString& text) = 0;
    // As the program ends: where the window system would lose the program's text with the
    // program, it is handed to whoever keeps it.
    virtual void KeepAfterExit() {}
    // Whether another program's text is read as soon as it is copied, where the window system
    // can do it off the program's thread: its change is then reported once the text is in, and
    // a read meanwhile waits for that text.
    virtual void ReadAhead(bool /*on*/) {}

signals:
    // Changes that come faster than they are handled may come as one.
    void Changed();
};

// The window system's entry points, one file in each window-system folder
// (ClipboardFactory<system>.cpp) gives both.

// The clipboard of the window system the program runs on.
std::unique_ptr<ClipboardSystem> CreateClipboardSystem();

// The holder's side, at the very start of main: where the window system would lose a text with
// the program that copied it (X11), the program hands it to a small holder process of its own
// as it ends (ClipboardSystem::KeepAfterExit). When the command line asks for it, this offers the
// UTF-8 text read from standard input until another program takes the clipboard, and gives the
// exit status. Nothing for an ordinary start.
std::optional<int> RunClipboardHolder(int& argc, char** argv);

} // namespace yurane::platform
