#pragma once

#include "platform/ClipboardSystem.h"
#include "platform/x11/ClipboardAtomsX11.h"
#include "platform/x11/Xcb.h"

#include <QByteArrayView>
#include <QString>

#include <xcb/xcb.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace yurane::platform {

// Reads another program's CLIPBOARD on a thread and an X connection of its own, so that the
// program's windows answer while a large text arrives. One read at a time: a newer one makes the
// one in progress moot, and its answers are dropped.
class X11ClipboardReader {
public:
    // What a read has learnt so far: first whether the owner offers text, then the text
    // (nothing when it was not delivered whole and valid).
    struct Progress {
        std::optional<Offer> offer;
        bool done = false;
        std::optional<QString> text;
    };

    // progressed runs on the reader's thread each time a read learns more.
    explicit X11ClipboardReader(std::function<void()> progressed);
    ~X11ClipboardReader();
    X11ClipboardReader(const X11ClipboardReader&) = delete;
    X11ClipboardReader& operator=(const X11ClipboardReader&) = delete;

    // Starts a read of the present content, of its text or only of whether it offers one, and
    // gives its number.
    uint64_t Start(bool text);
    // Ends the read in progress, whose answers are no longer wanted.
    void Cancel();
    // What that read has learnt; its text is taken out of the reader.
    Progress Look(uint64_t read);
    std::optional<QString> TakeText(uint64_t read);
    // Readable when a read has learnt more since the last call of Look or TakeText.
    int ProgressDescriptor() const { return progressed_; }

private:
    enum class Outcome { Delivered, Refused, Unanswered };
    using enum ClipboardAtoms::Name;
    // Takes the pieces of an answer; before the first piece of an INCR transfer, the size the
    // owner announced (a lower bound) comes as a piece of type INCR with no bytes.
    using Receive = std::function<void(xcb_atom_t type, QByteArrayView bytes, qsizetype size)>;
    // What one conversion may still take: its time, from the request to the last piece, and
    // its bytes. Past either it fails, so that an owner that never ends cannot hold the
    // program or fill its memory.
    struct Budget {
        std::chrono::steady_clock::time_point deadline;
        qsizetype bytes;
    };

    void run();
    bool connect();
    void newWindow();
    void read(uint64_t read);
    void publish(uint64_t read, const std::function<void(Progress&)>& learnt) noexcept;
    bool moot(uint64_t read);

    std::optional<QString> text(const std::vector<xcb_atom_t>& list);
    xcb_atom_t plainTarget(const std::vector<xcb_atom_t>& list) const;
    Outcome convert(xcb_atom_t target, qsizetype maxBytes, const Receive& receive);
    Outcome receiveIncrementally(Budget& budget, const Receive& receive);
    PropertyReply takeProperty(Budget& budget);
    const ClipboardAtoms& atoms() const { return *atoms_; }
    XcbReply<xcb_generic_event_t>
    waitFor(const std::function<bool(const xcb_generic_event_t&)>& wanted,
            std::chrono::steady_clock::time_point deadline);

    std::function<void()> progressedHook_;
    int progressed_;
    int cancelled_;
    std::mutex mutex_;
    std::condition_variable wanted_;
    // Under the mutex: the read wanted, whether it still waits to start, what it has learnt.
    uint64_t latest_ = 0;
    bool pending_ = false;
    bool wantsText_ = false;
    bool stopping_ = false;
    Progress progress_;
    // The reader's thread's own.
    uint64_t current_ = 0;
    bool currentWantsText_ = false;
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    xcb_visualid_t visual_ = 0;
    xcb_window_t window_ = XCB_WINDOW_NONE;
    std::optional<ClipboardAtoms> atoms_; // interned once connected
    std::thread thread_;
};

} // namespace yurane::platform
