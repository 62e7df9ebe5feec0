#include "platform/x11/ClipboardSystemX11.h"

#include "core/TextReceiver.h"
#include "platform/ClipboardLimits.h"
#include "platform/Errors.h"
#include "platform/posix/ProcessPosix.h"
#include "platform/x11/ClipboardFactoryX11.h"

#include <QAbstractEventDispatcher>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <poll.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <vector>

namespace yurane::platform {
namespace {

using Clock = std::chrono::steady_clock;

// An owner silent this long is given up; one that is still sending (INCR) keeps its time.
constexpr auto kPatience = std::chrono::seconds(1);
// How long the ending program serves a clipboard manager that takes its text over.
constexpr auto kManagerPatience = std::chrono::seconds(5);
// A list of targets: a few dozen atoms from any real owner.
constexpr qsizetype kMostTargetsBytes = 64 * 1024;
// The most one turn of the event loop spends on this connection's events before the windows
// get theirs, so that the program answers within a tenth of a second while it serves: so many
// events (a piece of a transfer each, at most), or so much time.
constexpr int kTurnEvents = 16;
constexpr qint64 kTurnNs = 10'000'000;

} // namespace

X11ClipboardSystem::X11ClipboardSystem(xcb_connection_t* connection, const xcb_screen_t& screen)
    : connection_(connection), window_(xcb_generate_id(connection)), atoms_(connection),
      owner_(connection, window_, atoms_) {
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen.root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, screen.root_visual, XCB_CW_EVENT_MASK, &events);
    watchChanges();
}

X11ClipboardSystem::~X11ClipboardSystem() {
    delete notifier_;
    xcb_disconnect(connection_);
}

void X11ClipboardSystem::watchChanges() {
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(connection_, &xcb_xfixes_id);
    if (xfixes == nullptr || !xfixes->present) {
        return;
    }
    owned(xcb_xfixes_query_version_reply(connection_, xcb_xfixes_query_version(connection_, 1, 0),
                                         nullptr));
    xcb_xfixes_select_selection_input(connection_, window_, atoms_[Clipboard],
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    xcb_flush(connection_);
    xfixesEvent_ = xfixes->first_event;
    notifier_ = new QSocketNotifier(xcb_get_file_descriptor(connection_), QSocketNotifier::Read);
    moreEvents_ = new QTimer(this);
    moreEvents_->setSingleShot(true);
    moreEvents_->setInterval(0);
    connect(notifier_, &QSocketNotifier::activated, this,
            [this] { RunForPeers([this] { readEvents(); }); });
    connect(moreEvents_, &QTimer::timeout, this, [this] { RunForPeers([this] { readEvents(); }); });
    // xcb keeps the events that come along with a reply in a queue of its own, which the
    // socket's notifier never sees: a reader's request would wait there for the next event.
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            [this] { RunForPeers([this] { readQueuedEvents(); }); });
}

Offer X11ClipboardSystem::OffersText() {
    if (owner_.Owns()) {
        return Offer::Text;
    }
    std::vector<xcb_atom_t> list;
    switch (targets(list)) {
    case Outcome::Unanswered:
        return Offer::Unanswered;
    case Outcome::Refused:
        return Offer::NoText;
    case Outcome::Delivered:
        break;
    }
    return plainTarget(list) != XCB_ATOM_NONE ? Offer::Text : Offer::NoText;
}

// UTF-8 first; Latin-1 (STRING) only from an owner that offers no UTF-8.
xcb_atom_t X11ClipboardSystem::plainTarget(const std::vector<xcb_atom_t>& list) const {
    const std::array<xcb_atom_t, 3> preferred = {atoms_[Utf8String], atoms_[TextPlainUtf8],
                                                 XCB_ATOM_STRING};
    for (const xcb_atom_t target : preferred) {
        if (std::find(list.begin(), list.end(), target) != list.end()) {
            return target;
        }
    }
    return XCB_ATOM_NONE;
}

// A text too large for the memory left is a failed read, and its memory is given back.
std::optional<QString> X11ClipboardSystem::ReadText() {
    if (owner_.Owns()) {
        return owner_.Text();
    }
    try {
        return readOwnersText();
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

std::optional<QString> X11ClipboardSystem::readOwnersText() {
    std::vector<xcb_atom_t> list;
    if (targets(list) == Outcome::Unanswered) {
        return std::nullopt;
    }
    const xcb_atom_t target = plainTarget(list);
    if (target == XCB_ATOM_NONE) {
        return QString();
    }
    std::optional<TextReceiver> receiver;
    qsizetype announced = 0;
    bool unknownType = false;
    const Outcome outcome = convert(
        target, MostReadBytes(), [&](xcb_atom_t type, QByteArrayView bytes, qsizetype size) {
            if (type == atoms_[Incr]) {
                announced = size;
                return;
            }
            if (!receiver) {
                if (type == atoms_[Utf8String] || type == atoms_[TextPlainUtf8]) {
                    receiver.emplace(TextReceiver::Encoding::Utf8);
                } else if (type == XCB_ATOM_STRING) {
                    receiver.emplace(TextReceiver::Encoding::Latin1);
                } else {
                    unknownType = true;
                    return;
                }
                receiver->reserve(announced);
            }
            receiver->append(bytes);
        });
    if (outcome != Outcome::Delivered || unknownType) {
        return std::nullopt;
    }
    return receiver ? receiver->finish() : QString();
}

// Ownership needs a real server time: ICCCM owners refuse CurrentTime, and requestors tell
// this content's answers from an earlier owner's by it.
bool X11ClipboardSystem::SetText(const QString& text) {
    const std::optional<xcb_timestamp_t> time = serverTime();
    return time && owner_.Take(text, *time);
}

bool X11ClipboardSystem::SetUtf8(QByteArray utf8) {
    const std::optional<xcb_timestamp_t> time = serverTime();
    return time && owner_.TakeUtf8(std::move(utf8), *time);
}

// With a clipboard manager running it takes the text over; otherwise, or where it took none of
// it, a holder of our own does.
void X11ClipboardSystem::KeepAfterExit() {
    if (!owner_.Owns()) {
        return;
    }
    if (!managerRuns() || !handOverToManager()) {
        HandToHolder(owner_.Utf8());
    }
}

bool X11ClipboardSystem::managerRuns() {
    const auto owner = owned(xcb_get_selection_owner_reply(
        connection_, xcb_get_selection_owner(connection_, atoms_[Manager]), nullptr));
    return owner && owner->owner != XCB_WINDOW_NONE;
}

// The manager asks us for the targets it keeps while we wait for its answer, which comes when
// it has them; it takes the clipboard on the way, which does not end the wait. True when it has
// taken the text: weston's X11 bridge names itself the manager and answers at once, without
// asking for anything, and then offers an empty text.
bool X11ClipboardSystem::handOverToManager() {
    const std::optional<xcb_timestamp_t> time = serverTime();
    if (!time) {
        return false;
    }
    xcb_convert_selection(connection_, window_, atoms_[Manager], atoms_[SaveTargets],
                          atoms_[TransferProperty], *time);
    xcb_flush(connection_);
    bool asked = false;
    const auto answer = waitFor(
        [this, &asked](const xcb_generic_event_t& event) {
            const uint8_t type = event.response_type & 0x7f;
            if (type == XCB_SELECTION_REQUEST) {
                asked = asked ||
                        reinterpret_cast<const xcb_selection_request_event_t&>(event).selection ==
                            atoms_[Clipboard];
                return false;
            }
            return type == XCB_SELECTION_NOTIFY &&
                   reinterpret_cast<const xcb_selection_notify_event_t&>(event).selection ==
                       atoms_[Manager];
        },
        kManagerPatience, false);
    return answer && asked &&
           reinterpret_cast<const xcb_selection_notify_event_t*>(answer.get())->property !=
               XCB_ATOM_NONE;
}

X11ClipboardSystem::Outcome X11ClipboardSystem::targets(std::vector<xcb_atom_t>& list) {
    if (targetsChange_ != changes_) {
        targets_.clear();
        const uint64_t change = changes_;
        targetsOutcome_ =
            convert(atoms_[Targets], kMostTargetsBytes,
                    [this](xcb_atom_t type, QByteArrayView bytes, qsizetype) {
                        if (type == XCB_ATOM_ATOM) {
                            const auto* atoms = reinterpret_cast<const xcb_atom_t*>(bytes.data());
                            targets_.insert(targets_.end(), atoms,
                                            atoms + bytes.size() / qsizetype(sizeof(xcb_atom_t)));
                        }
                    });
        // An owner that answered too late is asked again when the read is tried again.
        targetsChange_ = targetsOutcome_ == Outcome::Unanswered ? ~uint64_t{0} : change;
    }
    list = targets_;
    return targetsOutcome_;
}

X11ClipboardSystem::Outcome X11ClipboardSystem::convert(xcb_atom_t target, qsizetype maxBytes,
                                                        const Receive& receive) {
    Budget budget{Clock::now() + kWholeRead, maxBytes};
    // A timestamp of our own tells this request's answer from a late answer to an earlier one.
    const std::optional<xcb_timestamp_t> time = serverTime();
    if (!time) {
        return Outcome::Unanswered;
    }
    xcb_delete_property(connection_, window_, atoms_[TransferProperty]);
    xcb_convert_selection(connection_, window_, atoms_[Clipboard], target, atoms_[TransferProperty],
                          *time);
    xcb_flush(connection_);
    const auto notify = waitFor(
        [&](const xcb_generic_event_t& event) {
            if ((event.response_type & 0x7f) != XCB_SELECTION_NOTIFY) {
                return false;
            }
            const auto& selection = reinterpret_cast<const xcb_selection_notify_event_t&>(event);
            return selection.requestor == window_ && selection.selection == atoms_[Clipboard] &&
                   selection.target == target &&
                   (selection.time == *time || selection.time == XCB_CURRENT_TIME);
        },
        kPatience, true, budget.deadline);
    if (!notify) {
        return Outcome::Unanswered;
    }
    if (reinterpret_cast<const xcb_selection_notify_event_t*>(notify.get())->property ==
        XCB_ATOM_NONE) {
        return Outcome::Refused;
    }
    const auto property = takeProperty(budget);
    if (!property || property->type == XCB_ATOM_NONE) {
        return Outcome::Refused;
    }
    if (property->type == atoms_[Incr]) {
        if (xcb_get_property_value_length(property.get()) >= 4) {
            uint32_t size = 0;
            std::memcpy(&size, xcb_get_property_value(property.get()), sizeof size);
            receive(atoms_[Incr], {}, size);
        }
        return receiveIncrementally(budget, receive);
    }
    receive(property->type, propertyBytes(*property), 0);
    return Outcome::Delivered;
}

// Each piece is offered by the owner as a new value of the property, which we delete to ask for
// the next; an empty piece ends the text.
X11ClipboardSystem::Outcome X11ClipboardSystem::receiveIncrementally(Budget& budget,
                                                                     const Receive& receive) {
    for (;;) {
        const auto newValue = waitFor(
            [this](const xcb_generic_event_t& event) {
                if ((event.response_type & 0x7f) != XCB_PROPERTY_NOTIFY) {
                    return false;
                }
                const auto& property = reinterpret_cast<const xcb_property_notify_event_t&>(event);
                return property.window == window_ && property.atom == atoms_[TransferProperty] &&
                       property.state == XCB_PROPERTY_NEW_VALUE;
            },
            kPatience, true, budget.deadline);
        if (!newValue) {
            return Outcome::Unanswered;
        }
        const auto piece = takeProperty(budget);
        if (!piece) {
            return Outcome::Unanswered;
        }
        const QByteArrayView bytes = propertyBytes(*piece);
        if (bytes.isEmpty()) {
            return Outcome::Delivered;
        }
        receive(piece->type, bytes, 0);
    }
}

// Nothing when the value is larger than the bytes the conversion may still take.
PropertyReply X11ClipboardSystem::takeProperty(Budget& budget) {
    const auto longs = static_cast<uint32_t>(
        std::min<qsizetype>(budget.bytes / 4 + 1, std::numeric_limits<uint32_t>::max() / 4));
    auto reply = getProperty(connection_, window_, atoms_[TransferProperty],
                             XCB_GET_PROPERTY_TYPE_ANY, longs, true);
    if (!reply) {
        return reply;
    }
    const qsizetype length = propertyBytes(*reply).size();
    if (reply->bytes_after != 0 || length > budget.bytes) {
        return owned<xcb_get_property_reply_t>(nullptr);
    }
    budget.bytes -= length;
    return reply;
}

// The server's time, from the notice of an empty append to a property of our window. The
// server answers at once, so a change of the clipboard meanwhile (our own write's, among
// others) does not end the wait.
std::optional<xcb_timestamp_t> X11ClipboardSystem::serverTime() {
    xcb_change_property(connection_, XCB_PROP_MODE_APPEND, window_, atoms_[Stamp], XCB_ATOM_STRING,
                        8, 0, nullptr);
    xcb_flush(connection_);
    const auto notice = waitFor(
        [this](const xcb_generic_event_t& event) {
            return (event.response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
                   reinterpret_cast<const xcb_property_notify_event_t&>(event).atom ==
                       atoms_[Stamp];
        },
        kPatience, false);
    if (!notice) {
        return std::nullopt;
    }
    return reinterpret_cast<const xcb_property_notify_event_t*>(notice.get())->time;
}

// Blocks the program for at most that patience; the events of this connection that arrive
// meanwhile are handled as usual (our own owner's requests among them). A change of the
// clipboard meanwhile ends the wait unless told otherwise: what was asked for is gone, and in a
// storm of changes an owner busy changing would otherwise hold the program for its full
// patience at each one.
XcbReply<xcb_generic_event_t> X11ClipboardSystem::waitFor(const Wanted& wanted, Patience patience,
                                                          bool endsAtChange,
                                                          Clock::time_point latest) {
    const auto deadline = std::min(Clock::now() + patience, latest);
    const uint64_t change = changes_;
    for (;;) {
        while (xcb_generic_event_t* raw = xcb_poll_for_event(connection_)) {
            auto event = owned(raw);
            if (wanted(*event)) {
                return event;
            }
            handle(*event);
            if (endsAtChange && changes_ != change) {
                return owned<xcb_generic_event_t>(nullptr);
            }
        }
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (xcb_connection_has_error(connection_) != 0 || left <= 0) {
            return owned<xcb_generic_event_t>(nullptr);
        }
        // The system's request to end the program is taken by the event loop: the wait gives
        // way to it.
        std::array<pollfd, 2> ready = {{{xcb_get_file_descriptor(connection_), POLLIN, 0},
                                        {EndRequestDescriptor(), POLLIN, 0}}};
        ::poll(ready.data(), ready.size(), static_cast<int>(left));
        if ((ready[1].revents & POLLIN) != 0) {
            return owned<xcb_generic_event_t>(nullptr);
        }
    }
}

// A bounded turn of the event loop: the pieces for many readers at once would otherwise keep
// the program from its windows for seconds; the rest waits for the next turn. A connection the
// server has closed keeps its socket readable: it is no longer watched, and what we owned is
// gone with it.
void X11ClipboardSystem::readEvents() {
    QElapsedTimer turn;
    turn.start();
    int handled = 0;
    while (xcb_generic_event_t* raw = xcb_poll_for_event(connection_)) {
        handle(*owned(raw));
        if (++handled == kTurnEvents || turn.nsecsElapsed() >= kTurnNs) {
            moreEvents_->start();
            return;
        }
    }
    if (xcb_connection_has_error(connection_) != 0) {
        notifier_->setEnabled(false);
        announceChange();
    }
}

void X11ClipboardSystem::readQueuedEvents() {
    if (xcb_generic_event_t* raw = xcb_poll_for_queued_event(connection_)) {
        handle(*owned(raw));
        moreEvents_->start();
    }
}

void X11ClipboardSystem::handle(const xcb_generic_event_t& event) {
    if (owner_.Handle(event)) {
        announceChange(); // the holder ends at it even before XFixes tells
    }
    if (xfixesEvent_ != 0 &&
        (event.response_type & 0x7f) == xfixesEvent_ + XCB_XFIXES_SELECTION_NOTIFY) {
        ++changes_;
        announceChange();
    }
}

void X11ClipboardSystem::announceChange() {
    notices_.Announce();
}

std::unique_ptr<X11ClipboardSystem> ConnectX11Clipboard() {
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        return nullptr;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) {
        xcb_screen_next(&screens);
    }
    auto system = std::make_unique<X11ClipboardSystem>(connection, *screens.data);
    if (!system->Ready()) {
        return nullptr;
    }
    return system;
}

} // namespace yurane::platform
