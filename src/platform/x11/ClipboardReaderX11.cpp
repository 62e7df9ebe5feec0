/*
 * Reads another X11 client's clipboard on a worker thread: first the list of targets it offers,
 * then, if wanted, its text. Start, Cancel, Look and TakeText serve the caller; run takes the
 * latest request, read converts the selection for it, and publish stores what was learnt. The two
 * sides meet in the fields under the mutex, where each request has a number and results count only
 * while that number is the latest. Two eventfds carry the wake-ups: one tells the caller of
 * progress, the other interrupts a thread that is waiting for X events.
 */
#include "platform/x11/ClipboardReaderX11.h"

#include "core/TextReceiver.h"
#include "platform/ClipboardLimits.h"
#include "platform/x11/XcbWait.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace yurane::platform {
namespace {

using Clock = std::chrono::steady_clock;

// An owner silent this long is given up; one that is still sending (INCR) keeps its time.
constexpr auto kPatience = std::chrono::seconds(1);
// A list of targets: a few dozen atoms from any real owner.
constexpr qsizetype kMostTargetsBytes = 64 * 1024;

// Adds one to the eventfd's counter, so several signals before the next drain merge into one
// readable state.
void signal(int descriptor) {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(descriptor, &one, sizeof one);
}

// One read sets the whole counter back to zero. The descriptors are non-blocking, so draining one
// that was not signalled returns at once.
void drain(int descriptor) {
    uint64_t count = 0;
    [[maybe_unused]] const ssize_t taken = ::read(descriptor, &count, sizeof count);
}

} // namespace

X11ClipboardReader::X11ClipboardReader(std::function<void()> progressed)
    : progressedHook_(std::move(progressed)), progressed_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      cancelled_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

// The thread may be asleep on the condition variable or waiting for X events, so both are woken.
// The connection and the descriptors are in the thread's use until the join, and are released only
// after it.
X11ClipboardReader::~X11ClipboardReader() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wanted_.notify_one();
    signal(cancelled_);
    if (thread_.joinable()) {
        thread_.join();
    }
    if (connection_ != nullptr) {
        xcb_disconnect(connection_);
    }
    ::close(progressed_);
    ::close(cancelled_);
}

// The thread and its connection are made at the first read: a program that never reads another
// program's text (the holder) has neither.
uint64_t X11ClipboardReader::Start(bool text) {
    uint64_t read = 0;
    {
        const std::lock_guard lock(mutex_);
        // A new number makes the earlier read moot. Two calls before the thread wakes leave one
        // pending read, the later one.
        read = ++latest_;
        pending_ = true;
        wantsText_ = text;
        progress_ = Progress{};
        if (!thread_.joinable()) {
            thread_ = std::thread([this] { run(); });
        }
        signal(cancelled_);
    }
    wanted_.notify_one();
    return read;
}

void X11ClipboardReader::Cancel() {
    {
        const std::lock_guard lock(mutex_);
        // The number moves on without a pending read: after Start gave 1, Cancel makes the latest
        // 2, so read 1 can no longer publish and the next Start gives 3.
        ++latest_;
        pending_ = false;
        progress_ = Progress{};
        signal(cancelled_);
    }
}

X11ClipboardReader::Progress X11ClipboardReader::Look(uint64_t read) {
    // Drained before the progress is read, while publish stores before it signals: progress that
    // arrives in between leaves the descriptor readable. The other order could swallow the signal
    // of something not yet seen.
    drain(progressed_);
    const std::lock_guard lock(mutex_);
    if (read != latest_) {
        return {};
    }
    Progress seen;
    seen.offer = progress_.offer;
    seen.done = progress_.done;
    return seen;
}

std::optional<QString> X11ClipboardReader::TakeText(uint64_t read) {
    drain(progressed_);
    const std::lock_guard lock(mutex_);
    if (read != latest_ || !progress_.done) {
        return std::nullopt;
    }
    // The exchange leaves nothing behind, so a second call for the same read gives nothing, just
    // as a failed read does.
    return std::exchange(progress_.text, std::nullopt);
}

void X11ClipboardReader::run() {
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wanted_.wait(lock, [this] { return stopping_ || pending_; });
            if (stopping_) {
                return;
            }
            pending_ = false;
            current_ = latest_;
            currentWantsText_ = wantsText_;
            // Under the lock: a newer read signals only once this one is taken.
            drain(cancelled_);
        }
        // Nothing may leave the thread: a text too large for the memory left is a failed read.
        try {
            read(current_);
        } catch (...) {
            // An offer already published is kept: if memory runs out during the text, the caller
            // still knows that text was offered, but gets none.
            publish(current_, [](Progress& progress) {
                progress.offer = progress.offer.value_or(Offer::Unanswered);
                progress.done = true;
                progress.text.reset();
            });
        }
    }
}

bool X11ClipboardReader::connect() {
    if (connection_ != nullptr && xcb_connection_has_error(connection_) == 0) {
        return true;
    }
    // xcb_connect gives an object even when it fails, so a failed attempt leaves one here that
    // must be released before the next.
    if (connection_ != nullptr) {
        xcb_disconnect(connection_);
    }
    int screenNumber = 0;
    connection_ = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection_) != 0) {
        return false;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    // Steps from the first screen to the one the display name selects: for screen number 1, one
    // step.
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) {
        xcb_screen_next(&screens);
    }
    // Atoms and window ids hold for one connection's server only. Both are renewed here, so that
    // newWindow does not destroy an id that belonged to the old connection.
    atoms_.emplace(connection_);
    root_ = screens.data->root;
    visual_ = screens.data->root_visual;
    window_ = XCB_WINDOW_NONE;
    return true;
}

// Each read on a window of its own: the owner of a read given up may still send its pieces, to
// the window that is gone.
void X11ClipboardReader::newWindow() {
    if (window_ != XCB_WINDOW_NONE) {
        xcb_destroy_window(connection_, window_);
    }
    window_ = xcb_generate_id(connection_);
    // Without this mask the server would send no PropertyNotify, and receiveIncrementally would
    // wait in vain for its pieces.
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, root_, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, visual_, XCB_CW_EVENT_MASK, &events);
}

// The targets first, which is all the forms ask before they want the text; then the text.
void X11ClipboardReader::read(uint64_t read) {
    std::vector<xcb_atom_t> list;
    Outcome listed = Outcome::Unanswered;
    if (connect()) {
        newWindow();
        listed = convert(atoms()[Targets], kMostTargetsBytes,
                         [&list](xcb_atom_t type, QByteArrayView bytes, qsizetype) {
                             // An answer of another type leaves the list empty and ends as NoText.
                             // A long list may come in several pieces, hence the insertion at the
                             // end.
                             if (type == XCB_ATOM_ATOM) {
                                 const auto* atoms =
                                     reinterpret_cast<const xcb_atom_t*>(bytes.data());
                                 list.insert(list.end(), atoms,
                                             atoms + bytes.size() / qsizetype(sizeof(xcb_atom_t)));
                             }
                         });
    }
    // A refusal and a list without a usable target both mean NoText; silence or a failed
    // connection stays Unanswered.
    Offer offer = Offer::Unanswered;
    if (listed == Outcome::Delivered && plainTarget(list) != XCB_ATOM_NONE) {
        offer = Offer::Text;
    } else if (listed != Outcome::Unanswered) {
        offer = Offer::NoText;
    }
    // Published ahead of the text, so that the caller knows of the offer while a large text is
    // still arriving. A read of the offer alone ends here, with done still false.
    publish(read, [offer](Progress& progress) { progress.offer = offer; });
    if (!currentWantsText_) {
        return;
    }
    // Three results are told apart: the text, an empty string when the owner offers none, and
    // nothing when the transfer failed.
    std::optional<QString> got;
    if (offer == Offer::Text) {
        got = text(list);
    } else if (offer == Offer::NoText) {
        got = QString();
    }
    publish(read, [&got](Progress& progress) {
        progress.done = true;
        progress.text = std::move(got);
    });
}

// The hook posts to the program's thread; a post that finds no memory leaves the program to
// learn of it when it next waits for the read.
void X11ClipboardReader::publish(uint64_t read,
                                 const std::function<void(Progress&)>& learnt) noexcept {
    {
        const std::lock_guard lock(mutex_);
        // Checked under the same lock as the store, so an outdated read cannot overwrite the
        // progress that Start or Cancel has just reset.
        if (read != latest_) {
            return;
        }
        learnt(progress_);
    }
    signal(progressed_);
    try {
        progressedHook_();
    } catch (...) {
    }
}

bool X11ClipboardReader::moot(uint64_t read) {
    const std::lock_guard lock(mutex_);
    return stopping_ || read != latest_;
}

std::optional<QString> X11ClipboardReader::text(const std::vector<xcb_atom_t>& list) {
    const xcb_atom_t target = plainTarget(list);
    // Made at the first piece with data, since the type of that piece, not the target asked for,
    // decides the decoding. An INCR announcement comes earlier and only supplies the size to
    // reserve.
    std::optional<TextReceiver> receiver;
    qsizetype announced = 0;
    bool unknownType = false;
    const Outcome outcome = convert(
        target, MostReadBytes(), [&](xcb_atom_t type, QByteArrayView bytes, qsizetype size) {
            if (type == atoms()[Incr]) {
                announced = size;
                return;
            }
            if (!receiver) {
                if (type == atoms()[Utf8String] || type == atoms()[TextPlainUtf8]) {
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
    // No receiver after a delivery means an INCR transfer that ended with its first piece: an
    // empty text, not a failure.
    return receiver ? receiver->finish() : QString();
}

// UTF-8 first; Latin-1 (STRING) only from an owner that offers no UTF-8.
xcb_atom_t X11ClipboardReader::plainTarget(const std::vector<xcb_atom_t>& list) const {
    const std::array<xcb_atom_t, 3> preferred = {atoms()[Utf8String], atoms()[TextPlainUtf8],
                                                 XCB_ATOM_STRING};
    for (const xcb_atom_t target : preferred) {
        if (std::find(list.begin(), list.end(), target) != list.end()) {
            return target;
        }
    }
    return XCB_ATOM_NONE;
}

X11ClipboardReader::Outcome X11ClipboardReader::convert(xcb_atom_t target, qsizetype maxBytes,
                                                        const Receive& receive) {
    // The deadline covers the whole conversion, while each wait below gets at most kPatience of
    // it. An owner that sends a piece every 0.9 seconds is therefore heard until the deadline, and
    // no longer.
    Budget budget{Clock::now() + kWholeRead, maxBytes};
    // A timestamp of our own tells this request's answer from a late answer to an earlier one.
    const std::optional<xcb_timestamp_t> time =
        ServerTime(connection_, window_, atoms()[Stamp], [this](const XcbWanted& wanted) {
            return waitFor(wanted, Clock::now() + kPatience);
        });
    if (!time) {
        return Outcome::Unanswered;
    }
    // Removes what an earlier conversion on this window left, so that it cannot be taken for this
    // answer.
    xcb_delete_property(connection_, window_, atoms()[TransferProperty]);
    xcb_convert_selection(connection_, window_, atoms()[Clipboard], target,
                          atoms()[TransferProperty], *time);
    xcb_flush(connection_);
    const auto notify = waitFor(
        [&](const xcb_generic_event_t& event) {
            // The top bit marks an event sent by another client, as a selection owner's answer is:
            // 159 & 0x7f gives 31, XCB_SELECTION_NOTIFY.
            if ((event.response_type & 0x7f) != XCB_SELECTION_NOTIFY) {
                return false;
            }
            const auto& selection = reinterpret_cast<const xcb_selection_notify_event_t&>(event);
            return selection.requestor == window_ && selection.selection == atoms()[Clipboard] &&
                   selection.target == target &&
                   (selection.time == *time || selection.time == XCB_CURRENT_TIME);
        },
        std::min(Clock::now() + kPatience, budget.deadline));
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
    // INCR means that the text follows in pieces. The owner starts to send them once this property
    // is deleted.
    if (property->type == atoms()[Incr]) {
        if (xcb_get_property_value_length(property.get()) >= 4) {
            uint32_t size = 0;
            std::memcpy(&size, xcb_get_property_value(property.get()), sizeof size);
            receive(atoms()[Incr], {}, size);
        }
        return receiveIncrementally(budget, receive);
    }
    receive(property->type, propertyBytes(*property), 0);
    return Outcome::Delivered;
}

// Each piece is offered by the owner as a new value of the property, which we delete to ask for
// the next; an empty piece ends the text.
X11ClipboardReader::Outcome X11ClipboardReader::receiveIncrementally(Budget& budget,
                                                                     const Receive& receive) {
    for (;;) {
        // Our own deletions raise PropertyNotify too, with another state, so only new values
        // count. Each piece starts a new patience, within the conversion's deadline.
        const auto newValue = waitFor(
            [this](const xcb_generic_event_t& event) {
                if ((event.response_type & 0x7f) != XCB_PROPERTY_NOTIFY) {
                    return false;
                }
                const auto& property = reinterpret_cast<const xcb_property_notify_event_t&>(event);
                return property.window == window_ && property.atom == atoms()[TransferProperty] &&
                       property.state == XCB_PROPERTY_NEW_VALUE;
            },
            std::min(Clock::now() + kPatience, budget.deadline));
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
PropertyReply X11ClipboardReader::takeProperty(Budget& budget) {
    // The length is asked for in units of four bytes, and one unit more than the budget holds.
    // With 10 bytes left, 10 / 4 + 1 = 3 units or 12 bytes: a value of 11 bytes fails on its
    // length, one of 13 on bytes_after. With 0 left, the empty last piece can still be read.
    const auto longs = static_cast<uint32_t>(
        std::min<qsizetype>(budget.bytes / 4 + 1, std::numeric_limits<uint32_t>::max() / 4));
    auto reply = getProperty(connection_, window_, atoms()[TransferProperty],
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

// Only this read's answers come on this connection; a newer read ends the wait.
XcbReply<xcb_generic_event_t>
X11ClipboardReader::waitFor(const std::function<bool(const xcb_generic_event_t&)>& wanted,
                            Clock::time_point deadline) {
    for (;;) {
        auto event =
            WaitForEvent(connection_, wanted, [](const xcb_generic_event_t&) { return true; },
                         deadline, {cancelled_});
        // No event, with time left and a working connection, means that cancelled_ ended the wait.
        // It is drained so that the next wait can block, and moot then decides whether this read
        // goes on, with the same deadline.
        if (event || Clock::now() >= deadline || xcb_connection_has_error(connection_) != 0) {
            return event;
        }
        drain(cancelled_);
        if (moot(current_)) {
            return owned<xcb_generic_event_t>(nullptr);
        }
    }
}

} // namespace yurane::platform
