#include "platform/x11/ClipboardSystemX11.h"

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

namespace yurane::platform {
namespace {

using Clock = std::chrono::steady_clock;

// The server answers our own requests at once.
constexpr auto kPatience = std::chrono::seconds(1);
// How long the ending program serves a clipboard manager that takes its text over.
constexpr auto kManagerPatience = std::chrono::seconds(5);
// The most one turn of the event loop spends on this connection's events before the windows
// get theirs, so that the program answers within a tenth of a second while it serves: so many
// events (a piece of a transfer each, at most), or so much time.
constexpr int kTurnEvents = 16;
constexpr qint64 kTurnNs = 10'000'000;

bool readable(int descriptor) {
    pollfd ready{descriptor, POLLIN, 0};
    return ::poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN) != 0;
}

} // namespace

X11ClipboardSystem::X11ClipboardSystem(xcb_connection_t* connection, const xcb_screen_t& screen)
    : connection_(connection), window_(xcb_generate_id(connection)), atoms_(connection),
      owner_(connection, window_, atoms_), reader_([this] {
          QMetaObject::invokeMethod(
              this, [this] { RunForPeers([this] { readProgressed(); }); }, Qt::QueuedConnection);
      }) {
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
    readUnlessStarted(false);
    return await([](const X11ClipboardReader::Progress& progress) {
               return progress.offer.has_value();
           })
        .offer.value_or(Offer::Unanswered);
}

// A read given up here (the end of the program, its time) is dropped, and its memory with it.
std::optional<QString> X11ClipboardSystem::ReadText() {
    if (owner_.Owns()) {
        return owner_.Text();
    }
    readUnlessStarted(true);
    const uint64_t read = read_;
    const bool done =
        await([](const X11ClipboardReader::Progress& progress) { return progress.done; }).done;
    if (read_ != read) {
        return std::nullopt;
    }
    readTaken_ = true;
    if (!done) {
        cancelRead();
        return std::nullopt;
    }
    return reader_.TakeText(read);
}

void X11ClipboardSystem::ReadAhead(bool on) {
    readAhead_ = on;
}

// Read for the forms, its change has no report to wait for.
void X11ClipboardSystem::startRead(bool text) {
    read_ = reader_.Start(text);
    readWholeText_ = text;
    readChange_ = changes_;
    readTaken_ = false;
    reportPending_ = false;
}

// A read that cannot begin (no thread, no memory) leaves the change to be read when the forms
// ask.
bool X11ClipboardSystem::readsAhead() noexcept {
    try {
        startRead(true);
    } catch (...) {
        return false;
    }
    reportPending_ = true;
    return true;
}

void X11ClipboardSystem::cancelRead() {
    if (read_ != 0) {
        reader_.Cancel();
        read_ = 0;
    }
}

// A text the forms have taken is read anew when they ask again (after a failed read). Not
// reading ahead, a question for the offer alone transfers no text.
void X11ClipboardSystem::readUnlessStarted(bool text) {
    if (read_ == 0 || readChange_ != changes_ || readTaken_ || (text && !readWholeText_)) {
        startRead(text);
    }
}

// No event loop runs meanwhile: only this connection's events are handled (our owner's
// requests, the notice of a newer change, which ends the wait), as the read once did here.
X11ClipboardReader::Progress
X11ClipboardSystem::await(bool (*learnt)(const X11ClipboardReader::Progress&)) {
    const uint64_t read = read_;
    const auto deadline = Clock::now() + kWholeRead + kPatience;
    for (;;) {
        X11ClipboardReader::Progress progress = reader_.Look(read);
        if (learnt(progress)) {
            return progress;
        }
        if (read_ != read || Clock::now() >= deadline || readable(EndRequestDescriptor()) ||
            xcb_connection_has_error(connection_) != 0) {
            return {};
        }
        WaitForEvent(
            connection_, [](const xcb_generic_event_t&) { return false; },
            [this, read](const xcb_generic_event_t& event) {
                handle(event);
                return read_ == read;
            },
            deadline, {reader_.ProgressDescriptor(), EndRequestDescriptor()});
    }
}

// The forms hear of another program's copy once its text is in, or its read failed: once,
// however often the reader reports, and never for a read a newer change or our own write has
// made moot.
void X11ClipboardSystem::readProgressed() {
    if (read_ == 0 || !reportPending_ || !reader_.Look(read_).done) {
        return;
    }
    reportPending_ = false;
    announceChange();
}

// Ownership needs a real server time: ICCCM owners refuse CurrentTime, and requestors tell
// this content's answers from an earlier owner's by it.
bool X11ClipboardSystem::SetText(const QString& text) {
    cancelRead();
    const std::optional<xcb_timestamp_t> time = serverTime();
    return time && owner_.Take(text, *time);
}

bool X11ClipboardSystem::SetUtf8(QByteArray utf8) {
    cancelRead();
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
        kManagerPatience);
    return answer && asked &&
           reinterpret_cast<const xcb_selection_notify_event_t*>(answer.get())->property !=
               XCB_ATOM_NONE;
}

// A change of the clipboard meanwhile (our own write's, among others) does not end the wait.
std::optional<xcb_timestamp_t> X11ClipboardSystem::serverTime() {
    return ServerTime(connection_, window_, atoms_[Stamp],
                      [this](const XcbWanted& wanted) { return waitFor(wanted, kPatience); });
}

// The system's request to end the program is taken by the event loop: the wait gives way to it.
XcbReply<xcb_generic_event_t> X11ClipboardSystem::waitFor(const XcbWanted& wanted,
                                                          Patience patience) {
    return WaitForEvent(connection_, wanted,
                        [this](const xcb_generic_event_t& event) {
                            handle(event);
                            return true;
                        },
                        Clock::now() + patience, {EndRequestDescriptor()});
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

// Reading ahead, another program's change is announced once its read is over; the loss of our
// own ownership then waits for the change that comes with it.
void X11ClipboardSystem::handle(const xcb_generic_event_t& event) {
    if (owner_.Handle(event) && !readAhead_) {
        announceChange(); // the holder ends at it even before XFixes tells
    }
    if (xfixesEvent_ != 0 &&
        (event.response_type & 0x7f) == xfixesEvent_ + XCB_XFIXES_SELECTION_NOTIFY) {
        const xcb_window_t owner =
            reinterpret_cast<const xcb_xfixes_selection_notify_event_t&>(event).owner;
        ++changes_;
        if (owner == window_) {
            cancelRead();
        } else if (readAhead_ && readsAhead()) {
            return;
        }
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
