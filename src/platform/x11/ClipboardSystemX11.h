#pragma once

#include "platform/ClipboardChanges.h"
#include "platform/ClipboardSystem.h"
#include "platform/x11/ClipboardAtomsX11.h"
#include "platform/x11/ClipboardReaderX11.h"
#include "platform/x11/SelectionOwnerX11.h"
#include "platform/x11/Xcb.h"
#include "platform/x11/XcbWait.h"

#include <QSocketNotifier>
#include <QTimer>

#include <xcb/xcb.h>

#include <array>
#include <chrono>
#include <memory>
#include <optional>

namespace yurane::platform {

// The CLIPBOARD selection on a connection of our own: read by a reader of our own, on a thread
// and a connection of its own, so that it can wait for an owner with a deadline of its own (Qt's
// reader waits 5 s and cannot tell a failure from an empty text) while the windows answer, and
// owned by our own selection owner. Change notices come from XFixes and cost
// the owner nothing; the reader never asks the server for our own text.
class X11ClipboardSystem final : public ClipboardSystem {
public:
    X11ClipboardSystem(xcb_connection_t* connection, const xcb_screen_t& screen);
    ~X11ClipboardSystem() override;

    uint64_t ChangeCount() const override { return changes_; }
    Offer OffersText() override;
    std::optional<QString> ReadText() override;
    bool SetText(const QString& text) override;
    void KeepAfterExit() override;
    void ReadAhead(bool on) override;

    // The holder's write: the bytes are served as they came, without a conversion.
    bool SetUtf8(QByteArray utf8);
    bool Owns() const { return owner_.Owns() && xcb_connection_has_error(connection_) == 0; }
    bool Ready() const { return xfixesEvent_ != 0; }

private:
    using enum ClipboardAtoms::Name;
    using Patience = std::chrono::steady_clock::duration;

    void watchChanges();

    std::optional<xcb_timestamp_t> serverTime();
    // Blocks the program for at most that patience; the events of this connection that arrive
    // meanwhile are handled as usual (our own owner's requests among them).
    XcbReply<xcb_generic_event_t> waitFor(const XcbWanted& wanted, Patience patience);
    bool managerRuns();
    bool handOverToManager();

    // The read of another program's present content, started at its change notice when the
    // program reads ahead, else when the forms first ask.
    void startRead(bool text);
    // Starts the read of another program's copy whose change is reported once it is in.
    bool readsAhead() noexcept;
    void cancelRead();
    void readUnlessStarted(bool text);
    // Waits for the read to have learnt that much; nothing when a change or the end of the
    // program comes first, or the read's own time is up.
    X11ClipboardReader::Progress await(bool (*learnt)(const X11ClipboardReader::Progress&));
    void readProgressed();

    void readEvents();
    void readQueuedEvents();
    void handle(const xcb_generic_event_t& event);
    void announceChange();

    xcb_connection_t* connection_;
    xcb_window_t window_;
    ClipboardAtoms atoms_;
    SelectionOwner owner_;
    uint8_t xfixesEvent_ = 0;
    QSocketNotifier* notifier_ = nullptr;
    QTimer* moreEvents_ = nullptr;
    uint64_t changes_ = 0;
    ClipboardChanges notices_{*this};
    bool readAhead_ = false;
    // The read of the content counted by readChange_; 0: none. Taken: its text went to the forms.
    // Report pending: it was read ahead, and its change is reported once it is in.
    uint64_t read_ = 0;
    uint64_t readChange_ = 0;
    bool readWholeText_ = false;
    bool readTaken_ = false;
    bool reportPending_ = false;
    // Last, so that its thread ends before anything it reports to.
    X11ClipboardReader reader_;
};

// A connection of its own to the display of the environment; nothing when there is none.
std::unique_ptr<X11ClipboardSystem> ConnectX11Clipboard();

} // namespace yurane::platform
