#pragma once

#include "platform/ClipboardChanges.h"
#include "platform/ClipboardSystem.h"
#include "platform/x11/ClipboardAtomsX11.h"
#include "platform/x11/SelectionOwnerX11.h"
#include "platform/x11/Xcb.h"

#include <QByteArrayView>
#include <QSocketNotifier>
#include <QTimer>

#include <xcb/xcb.h>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace yurane::platform {

// The CLIPBOARD selection on a connection of our own: read so that the reader can wait for an
// owner with a deadline of its own (Qt's reader waits 5 s and cannot tell a failure from an
// empty text), and owned by our own selection owner. Change notices come from XFixes and cost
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

    // The holder's write: the bytes are served as they came, without a conversion.
    bool SetUtf8(QByteArray utf8);
    bool Owns() const { return owner_.Owns() && xcb_connection_has_error(connection_) == 0; }
    bool Ready() const { return xfixesEvent_ != 0; }

private:
    enum class Outcome { Delivered, Refused, Unanswered };
    using enum ClipboardAtoms::Name;
    // Takes the pieces of an answer; before the first piece of an INCR transfer, the size the
    // owner announced (a lower bound) comes as a piece of type INCR with no bytes.
    using Receive = std::function<void(xcb_atom_t type, QByteArrayView bytes, qsizetype size)>;
    using Wanted = std::function<bool(const xcb_generic_event_t&)>;
    using Patience = std::chrono::steady_clock::duration;
    // What one conversion may still take: its time, from the request to the last piece, and
    // its bytes. Past either it fails, so that an owner that never ends cannot hold the
    // program or fill its memory.
    struct Budget {
        std::chrono::steady_clock::time_point deadline;
        qsizetype bytes;
    };

    void watchChanges();

    std::optional<QString> readOwnersText();
    // The plain-text target to ask for, or none.
    xcb_atom_t plainTarget(const std::vector<xcb_atom_t>& list) const;
    // The target list for the present content, asked once per change.
    Outcome targets(std::vector<xcb_atom_t>& list);
    Outcome convert(xcb_atom_t target, qsizetype maxBytes, const Receive& receive);
    Outcome receiveIncrementally(Budget& budget, const Receive& receive);
    PropertyReply takeProperty(Budget& budget);
    std::optional<xcb_timestamp_t> serverTime();
    XcbReply<xcb_generic_event_t> waitFor(const Wanted& wanted, Patience patience,
                                          bool endsAtChange = true,
                                          std::chrono::steady_clock::time_point latest =
                                              std::chrono::steady_clock::time_point::max());
    bool managerRuns();
    bool handOverToManager();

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
    // TARGETS of the content counted by targetsChange_.
    uint64_t targetsChange_ = ~uint64_t{0};
    Outcome targetsOutcome_ = Outcome::Unanswered;
    std::vector<xcb_atom_t> targets_;
};

// A connection of its own to the display of the environment; nothing when there is none.
std::unique_ptr<X11ClipboardSystem> ConnectX11Clipboard();

} // namespace yurane::platform
