#include "platform/wayland/ClipboardSystemWayland.h"

#include "core/TextReceiver.h"
#include "platform/ClipboardLimits.h"
#include "platform/posix/ProcessPosix.h"
#include "platform/x11/ClipboardFactoryX11.h"

#include <QSocketNotifier>
#include <QtGlobal>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <new>

namespace yurane::platform {
namespace {

using Clock = std::chrono::steady_clock;

// An owner silent this long is given up; one that is still sending keeps its time.
constexpr auto kPatience = std::chrono::seconds(1);
// What one read takes at most, and the room asked for in the pipe: a long text then costs few
// wake-ups.
constexpr qsizetype kPiece = qsizetype{1} << 20;

} // namespace

const wl_registry_listener WaylandClipboardSystem::kRegistryListener = {
    &WaylandClipboardSystem::global, &WaylandClipboardSystem::globalRemove};
const zwlr_data_control_device_v1_listener WaylandClipboardSystem::kDeviceListener = {
    &WaylandClipboardSystem::dataOffer, &WaylandClipboardSystem::selection,
    &WaylandClipboardSystem::finished, nullptr}; // bound at version 1: no primary selection
const zwlr_data_control_offer_v1_listener WaylandClipboardSystem::kOfferListener = {
    &WaylandClipboardSystem::offerType};

WaylandClipboardSystem::WaylandClipboardSystem(wl_display* display)
    : display_(display, &wl_display_disconnect) {}

WaylandClipboardSystem::~WaylandClipboardSystem() {
    delete notifier_;
}

bool WaylandClipboardSystem::bind() {
    registry_.reset(wl_display_get_registry(display_.get()));
    wl_registry_add_listener(registry_.get(), &kRegistryListener, this);
    if (wl_display_roundtrip(display_.get()) < 0 || !manager_ || !seat_) {
        return false;
    }
    device_.reset(zwlr_data_control_manager_v1_get_data_device(manager_.get(), seat_.get()));
    zwlr_data_control_device_v1_add_listener(device_.get(), &kDeviceListener, this);
    // The answer brings the present content.
    if (wl_display_roundtrip(display_.get()) < 0 || broken()) {
        return false;
    }
    // A reader that closes its pipe before the end is no reason for the program to end.
    ::signal(SIGPIPE, SIG_IGN);
    notifier_ = new QSocketNotifier(wl_display_get_fd(display_.get()), QSocketNotifier::Read);
    connect(notifier_, &QSocketNotifier::activated, this, &WaylandClipboardSystem::readEvents);
    connected_ = true;
    return true;
}

void WaylandClipboardSystem::global(void* data, wl_registry* registry, uint32_t name,
                                    const char* interface, uint32_t) {
    auto* self = static_cast<WaylandClipboardSystem*>(data);
    if (std::strcmp(interface, zwlr_data_control_manager_v1_interface.name) == 0) {
        self->manager_.reset(static_cast<zwlr_data_control_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_data_control_manager_v1_interface, 1)));
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !self->seat_) {
        self->seat_.reset(
            static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1)));
    }
}

void WaylandClipboardSystem::globalRemove(void*, wl_registry*, uint32_t) {}

bool WaylandClipboardSystem::broken() const {
    return deviceGone_ || wl_display_get_error(display_.get()) != 0;
}

bool WaylandClipboardSystem::flush() {
    return (wl_display_flush(display_.get()) >= 0 || errno == EAGAIN) && !broken();
}

bool WaylandClipboardSystem::Owns() const {
    return source_ && !source_->Cancelled() && !broken();
}

Offer WaylandClipboardSystem::OffersText() {
    if (Owns()) {
        return Offer::Text;
    }
    if (broken() || contentIsOurs_) {
        return Offer::Unanswered;
    }
    return utf8Type() != nullptr ? Offer::Text : Offer::NoText;
}

// The charset's name is not case-sensitive.
const char* WaylandClipboardSystem::utf8Type() const {
    if (!content_) {
        return nullptr;
    }
    const char* fallback = nullptr;
    for (const std::string& type : content_->types) {
        if (::strcasecmp(type.c_str(), "text/plain;charset=utf-8") == 0) {
            return type.c_str();
        }
        if (type == "UTF8_STRING") {
            fallback = type.c_str();
        }
    }
    return fallback;
}

std::optional<QString> WaylandClipboardSystem::ReadText() {
    // A source of ours that another took the clipboard from serves nothing: its successor's
    // notice is on the way.
    if (Owns()) {
        return source_->Text();
    }
    if (broken() || contentIsOurs_) {
        return std::nullopt;
    }
    const char* type = utf8Type();
    if (type == nullptr) {
        return QString();
    }
    std::array<int, 2> pipe{};
    if (::pipe2(pipe.data(), O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    ::fcntl(pipe[0], F_SETPIPE_SZ, static_cast<int>(kPiece));
    zwlr_data_control_offer_v1_receive(content_->offer.get(), type, pipe[1]);
    const bool asked = flush();
    ::close(pipe[1]); // the owner's copy is the only writer left: its end is the text's end
    std::optional<QString> text;
    try {
        text = asked ? receive(pipe[0]) : std::nullopt;
    } catch (const std::bad_alloc&) {
        // A text too large for the memory left is a failed read; its memory is given back.
    }
    ::close(pipe[0]);
    return text;
}

// Blocks the program for at most the patience between two pieces, and the whole read for its
// limits; the compositor's events that arrive meanwhile are handled as usual. A change of the
// clipboard meanwhile ends the read: what was asked for is gone, and in a storm of changes an
// owner busy changing would otherwise hold the program for its full patience at each one. The
// system's request to end the program ends it too: the event loop takes that request.
std::optional<QString> WaylandClipboardSystem::receive(int fd) {
    const uint64_t change = changes_;
    const auto latest = Clock::now() + kWholeRead;
    qsizetype bytesLeft = MostReadBytes();
    TextReceiver receiver(TextReceiver::Encoding::Utf8);
    QByteArray piece(kPiece, Qt::Uninitialized);
    auto deadline = Clock::now() + kPatience;
    for (;;) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(std::min(deadline, latest) - Clock::now())
                .count();
        if (left <= 0) {
            return std::nullopt;
        }
        std::array<pollfd, 3> ready = {{{fd, POLLIN, 0},
                                        {wl_display_get_fd(display_.get()), POLLIN, 0},
                                        {EndRequestDescriptor(), POLLIN, 0}}};
        if (::poll(ready.data(), ready.size(), static_cast<int>(left)) < 0 && errno != EINTR) {
            return std::nullopt;
        }
        if ((ready[2].revents & POLLIN) != 0) {
            return std::nullopt;
        }
        if (ready[1].revents != 0) {
            dispatchWaiting();
            if (broken() || changes_ != change) {
                return std::nullopt;
            }
        }
        if (ready[0].revents == 0) {
            continue;
        }
        const ssize_t got = ::read(fd, piece.data(), piece.size());
        if (got == 0) {
            return receiver.finish();
        }
        if (got < 0 && errno != EINTR && errno != EAGAIN) {
            return std::nullopt;
        }
        if (got > 0) {
            bytesLeft -= got;
            if (bytesLeft < 0) {
                return std::nullopt;
            }
            receiver.append(QByteArrayView(piece.constData(), got));
            deadline = Clock::now() + kPatience;
        }
    }
}

bool WaylandClipboardSystem::SetText(const QString& text) {
    QByteArray room = source_ ? source_->TakeRoom() : QByteArray();
    return take(std::make_unique<DataSource>(manager_.get(), writer_, text, std::move(room)));
}

bool WaylandClipboardSystem::SetUtf8(QByteArray utf8) {
    return take(std::make_unique<DataSource>(manager_.get(), writer_, std::move(utf8)));
}

// One request replaces whatever the clipboard held: no moment without content.
bool WaylandClipboardSystem::take(std::unique_ptr<DataSource> source) {
    if (broken()) {
        return false;
    }
    zwlr_data_control_device_v1_set_selection(device_.get(), source->Handle());
    source_ = std::move(source);
    return flush();
}

// Our source ends with our connection: a holder of our own keeps the text.
void WaylandClipboardSystem::KeepAfterExit() {
    if (Owns()) {
        HandToHolder(source_->Utf8());
    }
}

void WaylandClipboardSystem::dataOffer(void* data, zwlr_data_control_device_v1*,
                                       zwlr_data_control_offer_v1* offer) {
    auto* self = static_cast<WaylandClipboardSystem*>(data);
    auto content = std::make_unique<OfferedContent>();
    content->offer.reset(offer);
    zwlr_data_control_offer_v1_add_listener(offer, &kOfferListener, content.get());
    self->announced_.push_back(std::move(content));
}

void WaylandClipboardSystem::offerType(void* data, zwlr_data_control_offer_v1*, const char* type) {
    static_cast<OfferedContent*>(data)->types.emplace_back(type);
}

// The new content, ours or another program's; offers announced before it are gone. A source of
// ours that another took the clipboard from is let go with its bytes.
void WaylandClipboardSystem::selection(void* data, zwlr_data_control_device_v1*,
                                       zwlr_data_control_offer_v1* offer) {
    auto* self = static_cast<WaylandClipboardSystem*>(data);
    self->content_.reset();
    for (std::unique_ptr<OfferedContent>& content : self->announced_) {
        if (offer != nullptr && content->offer.get() == offer) {
            self->content_ = std::move(content);
        }
    }
    self->announced_.clear();
    if (self->source_ && self->source_->Cancelled()) {
        self->source_.reset();
    }
    self->contentIsOurs_ = offer != nullptr && self->source_ != nullptr;
    ++self->changes_;
    if (self->connected_) {
        self->notices_.Announce();
    }
}

// The seat went: nothing more comes or goes through this device.
void WaylandClipboardSystem::finished(void* data, zwlr_data_control_device_v1*) {
    auto* self = static_cast<WaylandClipboardSystem*>(data);
    self->device_.reset();
    self->deviceGone_ = true;
    self->notices_.Announce();
}

// Reads what the compositor has sent without waiting for more, and handles it.
void WaylandClipboardSystem::dispatchWaiting() {
    wl_display* display = display_.get();
    while (wl_display_prepare_read(display) != 0) {
        wl_display_dispatch_pending(display);
    }
    wl_display_flush(display);
    pollfd socket{wl_display_get_fd(display), POLLIN, 0};
    if (::poll(&socket, 1, 0) > 0) {
        wl_display_read_events(display);
    } else {
        wl_display_cancel_read(display);
    }
    wl_display_dispatch_pending(display);
}

// A connection the compositor has closed keeps its socket readable: it is no longer watched,
// and what we owned is gone with it.
void WaylandClipboardSystem::readEvents() {
    dispatchWaiting();
    if (broken()) {
        notifier_->setEnabled(false);
        notices_.Announce();
    }
}

std::unique_ptr<WaylandClipboardSystem> ConnectWaylandClipboard() {
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        return nullptr;
    }
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        return nullptr;
    }
    std::unique_ptr<WaylandClipboardSystem> system(new WaylandClipboardSystem(display));
    if (!system->bind()) {
        return nullptr;
    }
    return system;
}

} // namespace yurane::platform
