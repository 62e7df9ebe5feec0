#include "platform/x11/SelectionOwnerX11.h"

#include "core/Threads.h"
#include "platform/Errors.h"
#include "platform/x11/Xcb.h"

#include <algorithm>
#include <limits>
#include <new>

namespace yurane::platform {
namespace {

using Clock = std::chrono::steady_clock;

// The size of an INCR piece: the fastest of 64 KiB to 4 MiB for xclip and for Qt's reader
// at 100 MB (smaller pieces cost round trips, larger ones the reader's fresh pages).
constexpr qsizetype kPiece = qsizetype{1} << 20;
// A requestor that has not asked for the next piece for this long is given up.
constexpr auto kStall = std::chrono::seconds(5);
constexpr int kStallCheckMs = 1000;
// A change of a property: the request's header before its data.
constexpr qsizetype kChangePropertyHeader = 24;
// A MULTIPLE request is served for this many of its pairs, more than any program asks for at
// once; the pairs after them are refused, and a list longer than the second number is not read.
constexpr int kMultiplePairs = 64;
constexpr uint32_t kMultipleListedPairs = 4096;

// The highest code unit, in blocks the compiler vectorises, stopping at the first block
// above the limit: a text that is not Latin-1 usually shows it early.
template <typename Unit> bool unitsAtMost(const Unit* units, qsizetype size, unsigned limit) {
    constexpr qsizetype block = 4096;
    for (qsizetype at = 0; at < size; at += block) {
        unsigned highest = 0;
        for (const Unit* unit = units + at; unit != units + std::min(size, at + block); ++unit) {
            highest = std::max<unsigned>(highest, *unit);
        }
        if (highest > limit) {
            return false;
        }
    }
    return true;
}

bool isLatin1(const QString& text) {
    return unitsAtMost(reinterpret_cast<const char16_t*>(text.constData()), text.size(), 0xFF);
}

// In UTF-8, characters above U+00FF begin with a byte from 0xC4 on.
bool isLatin1(const QByteArray& utf8) {
    return unitsAtMost(reinterpret_cast<const unsigned char*>(utf8.constData()), utf8.size(), 0xC3);
}

} // namespace

SelectionOwner::SelectionOwner(xcb_connection_t* connection, xcb_window_t window,
                               const ClipboardAtoms& atoms)
    : connection_(connection), window_(window), atoms_(atoms),
      maxRequestBytes_(qsizetype{xcb_get_maximum_request_length(connection)} * 4) {
    stallCheck_.setInterval(kStallCheckMs);
    connect(&stallCheck_, &QTimer::timeout, this,
            [this] { RunForPeers([this] { dropStalled(); }); });
}

bool SelectionOwner::Take(QString text, xcb_timestamp_t time) {
    forgetContent();
    text_ = std::move(text);
    return takeAt(time);
}

bool SelectionOwner::TakeUtf8(QByteArray utf8, xcb_timestamp_t time) {
    forgetContent();
    utf8_.emplace(std::move(utf8));
    return takeAt(time);
}

bool SelectionOwner::takeAt(xcb_timestamp_t time) {
    xcb_set_selection_owner(connection_, window_, atoms_[Clipboard], time);
    const auto owner = owned(xcb_get_selection_owner_reply(
        connection_, xcb_get_selection_owner(connection_, atoms_[Clipboard]), nullptr));
    owns_ = owner && owner->owner == window_;
    time_ = time;
    if (!owns_) {
        forgetContent();
    }
    return owns_;
}

// Transfers under way keep their own share of the text or the bytes.
void SelectionOwner::forgetContent() {
    text_ = QString();
    utf8_.reset();
    latin1_.reset();
    latin1Bytes_ = QByteArray();
}

// The text's UTF-8 once per write, from the first request for it on: counted, and encoded whole
// only where it is wanted whole.
Utf8Encoding& SelectionOwner::encoding() {
    if (!utf8_) {
        utf8_.emplace(text_);
    }
    return *utf8_;
}

const QByteArray& SelectionOwner::Utf8() {
    return encoding().whole();
}

bool SelectionOwner::latin1() {
    if (!latin1_) {
        latin1_ = text_.isEmpty() && utf8_ ? isLatin1(utf8_->whole()) : isLatin1(text_);
    }
    return *latin1_;
}

// Made once per content, as the UTF-8 is: every STRING request shares these bytes. The text is
// all Latin-1, so each unit is its byte; a long one is written in parts on the work threads,
// whose first touches of the fresh memory then go on at once.
const QByteArray& SelectionOwner::latin1Bytes() {
    if (latin1Bytes_.isNull()) {
        const QString text = text_.isEmpty() && utf8_ ? QString::fromUtf8(utf8_->whole()) : text_;
        latin1Bytes_ = QByteArray(text.size(), Qt::Uninitialized);
        const qsizetype parts =
            std::clamp<qsizetype>(text.size() / threadPartUnits, 1, workThreads());
        const qsizetype part = (text.size() + parts - 1) / parts;
        char* const bytes = latin1Bytes_.data();
        acrossThreads(int(parts), [&](int i) {
            const qsizetype begin = i * part;
            const qsizetype end = std::min(text.size(), begin + part);
            std::transform(text.cbegin() + begin, text.cbegin() + end, bytes + begin,
                           [](QChar unit) { return static_cast<char>(unit.unicode()); });
        });
    }
    return latin1Bytes_;
}

bool SelectionOwner::Handle(const xcb_generic_event_t& event) {
    switch (event.response_type & 0x7f) {
    case 0: // an error: a request to a requestor whose window has gone meanwhile
        if (reinterpret_cast<const xcb_generic_error_t&>(event).error_code == XCB_WINDOW) {
            drop(reinterpret_cast<const xcb_generic_error_t&>(event).resource_id);
        }
        return false;
    case XCB_SELECTION_REQUEST:
        handleRequest(reinterpret_cast<const xcb_selection_request_event_t&>(event));
        return false;
    case XCB_SELECTION_CLEAR: {
        // Only the server's own tells us that another program took the clipboard: any program
        // can send one that looks alike.
        const auto& clear = reinterpret_cast<const xcb_selection_clear_event_t&>(event);
        if ((event.response_type & 0x80) != 0 || !owns_ || clear.owner != window_ ||
            clear.selection != atoms_[Clipboard]) {
            return false;
        }
        owns_ = false;
        forgetContent();
        return true;
    }
    case XCB_PROPERTY_NOTIFY: {
        const auto& notice = reinterpret_cast<const xcb_property_notify_event_t&>(event);
        if (notice.state == XCB_PROPERTY_DELETE) {
            sendNextPiece(notice.window, notice.atom);
        }
        return false;
    }
    case XCB_DESTROY_NOTIFY:
        drop(reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window);
        return false;
    default:
        return false;
    }
}

void SelectionOwner::handleRequest(const xcb_selection_request_event_t& request) {
    // Requestors older than ICCCM 2 name no property: the target is the property then.
    const xcb_atom_t property =
        request.property != XCB_ATOM_NONE ? request.property : request.target;
    // A request from before the ownership began is for an earlier owner's content. One that
    // names our own window as the requestor would have its events watched and changed: no
    // program of ours asks that way.
    const bool forThisContent =
        owns_ && request.owner == window_ && request.requestor != window_ &&
        request.selection == atoms_[Clipboard] &&
        (request.time == XCB_CURRENT_TIME || static_cast<int32_t>(request.time - time_) >= 0);
    bool served = false;
    if (forThisContent && request.target == atoms_[Multiple]) {
        served = request.property != XCB_ATOM_NONE && serveMultiple(request.requestor, property);
    } else if (forThisContent) {
        served = serve(request.requestor, request.target, property);
    }
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.property = served ? property : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    xcb_send_event(connection_, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&notify));
    xcb_flush(connection_);
    // Once the answer is out: the first piece of a transfer it announced is encoded while the
    // requestor reads it.
    for (Transfer& transfer : transfers_) {
        if (transfer.pieces) {
            transfer.pieces->encodeAhead();
        }
    }
}

// A target that would need more memory than is left is refused; the program goes on.
bool SelectionOwner::serve(xcb_window_t requestor, xcb_atom_t target, xcb_atom_t property) {
    try {
        return convert(requestor, target, property);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool SelectionOwner::convert(xcb_window_t requestor, xcb_atom_t target, xcb_atom_t property) {
    if (target == atoms_[Targets]) {
        serveTargets(requestor, property);
    } else if (target == atoms_[Timestamp]) {
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, requestor, property,
                            XCB_ATOM_INTEGER, 32, 1, &time_);
    } else if (target == atoms_[Utf8String] || target == atoms_[TextPlainUtf8] ||
               target == atoms_[TextPlain]) {
        putUtf8(requestor, property, target);
    } else if ((target == XCB_ATOM_STRING || target == atoms_[TextAtom]) && latin1()) {
        put(requestor, property, XCB_ATOM_STRING, latin1Bytes());
    } else if (target == atoms_[SaveTargets]) {
        // Only named for clipboard managers; asking for it yields nothing, as they answer it.
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, requestor, property, atoms_[Null],
                            32, 0, nullptr);
    } else {
        return false;
    }
    return true;
}

// The requestor's property lists pairs of a target and a property; each pair it cannot have
// comes back with its property replaced by None.
bool SelectionOwner::serveMultiple(xcb_window_t requestor, xcb_atom_t property) {
    const PropertyReply pairs = getProperty(connection_, requestor, property,
                                            XCB_GET_PROPERTY_TYPE_ANY, 2 * kMultipleListedPairs);
    if (!pairs || pairs->format != 32 || pairs->bytes_after != 0) {
        return false;
    }
    auto* atoms = static_cast<xcb_atom_t*>(xcb_get_property_value(pairs.get()));
    const int count = xcb_get_property_value_length(pairs.get()) / 4;
    for (int i = 0; i + 1 < count; i += 2) {
        if (i >= 2 * kMultiplePairs || atoms[i] == atoms_[Multiple] ||
            !serve(requestor, atoms[i], atoms[i + 1])) {
            atoms[i + 1] = XCB_ATOM_NONE;
        }
    }
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, requestor, property, atoms_[AtomPair],
                        32, static_cast<uint32_t>(count), atoms);
    return true;
}

void SelectionOwner::serveTargets(xcb_window_t requestor, xcb_atom_t property) {
    std::vector<xcb_atom_t> targets = {
        atoms_[Targets],    atoms_[Timestamp],     atoms_[Multiple], atoms_[SaveTargets],
        atoms_[Utf8String], atoms_[TextPlainUtf8], atoms_[TextPlain]};
    if (latin1()) {
        targets.insert(targets.end(), {XCB_ATOM_STRING, atoms_[TextAtom]});
    }
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, requestor, property, XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(targets.size()), targets.data());
}

qsizetype SelectionOwner::pieceSize() const {
    return std::min(kPiece, maxRequestBytes_ - kChangePropertyHeader);
}

// What fits one request goes at once; more goes in pieces, announced by an INCR property that
// gives the size.
void SelectionOwner::put(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t type,
                         QByteArray bytes) {
    if (bytes.size() <= pieceSize()) {
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, requestor, property, type, 8,
                            static_cast<uint32_t>(bytes.size()), bytes.constData());
        return;
    }
    const qsizetype size = bytes.size();
    startTransfer({requestor, property, type, std::move(bytes), std::nullopt}, size);
}

// A large text goes to each requestor in pieces encoded for it as it asks: the whole encoding
// would cost nearly the text's size again. Its size comes from a count; the piece's memory is
// taken before the transfer is announced. Once the readers' pieces together would cost more than
// the whole (many readers of a text of a few pieces), the whole is made and shared instead.
void SelectionOwner::putUtf8(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t type) {
    Utf8Encoding& utf8 = encoding();
    const auto readersInPieces =
        std::count_if(transfers_.begin(), transfers_.end(),
                      [](const Transfer& t) { return t.pieces.has_value(); });
    if (text_.isEmpty() || utf8.isWhole() || (readersInPieces + 1) * pieceSize() >= utf8.size()) {
        put(requestor, property, type, utf8.whole());
        return;
    }
    startTransfer({requestor, property, type, {}, Utf8Pieces(text_, pieceSize())}, utf8.size());
}

void SelectionOwner::startTransfer(Transfer transfer, qsizetype size) {
    // A requestor that asks again on the same property has given up the earlier transfer.
    std::erase_if(transfers_, [&](const Transfer& other) {
        return other.requestor == transfer.requestor && other.property == transfer.property;
    });
    watch(transfer.requestor);
    const auto announced =
        static_cast<uint32_t>(std::min<qsizetype>(size, std::numeric_limits<uint32_t>::max()));
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, transfer.requestor, transfer.property,
                        atoms_[Incr], 32, 1, &announced);
    transfer.lastAsked = Clock::now();
    transfers_.push_back(std::move(transfer));
    if (!stallCheck_.isActive()) {
        stallCheck_.start();
    }
}

// The requestor deleted the property: it has taken the last piece and asks for the next. An
// empty piece ends the transfer.
void SelectionOwner::sendNextPiece(xcb_window_t requestor, xcb_atom_t property) {
    const auto transfer =
        std::find_if(transfers_.begin(), transfers_.end(), [&](const Transfer& candidate) {
            return candidate.requestor == requestor && candidate.property == property;
        });
    if (transfer == transfers_.end()) {
        return;
    }
    const QByteArrayView piece = nextPiece(*transfer);
    const qsizetype length = piece.size();
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, requestor, property, transfer->type, 8,
                        static_cast<uint32_t>(length), piece.data());
    // Written out: the piece's buffer is free for the next.
    xcb_flush(connection_);
    transfer->sent += length;
    transfer->lastAsked = Clock::now();
    if (transfer->pieces) {
        // The next piece, encoded while the requestor takes this one.
        transfer->pieces->encodeAhead();
    }
    if (length == 0) {
        transfers_.erase(transfer);
        unwatch(requestor);
    }
}

// Encoded ahead for a text, cut from the whole for bytes.
QByteArrayView SelectionOwner::nextPiece(Transfer& transfer) const {
    if (transfer.pieces) {
        return transfer.pieces->next();
    }
    const qsizetype left = transfer.bytes.size() - transfer.sent;
    return QByteArrayView(transfer.bytes).sliced(transfer.sent, std::min(pieceSize(), left));
}

// A requestor whose window is gone: nothing more can reach it.
void SelectionOwner::drop(xcb_window_t requestor) {
    std::erase_if(transfers_,
                  [&](const Transfer& transfer) { return transfer.requestor == requestor; });
    watched_.erase(requestor);
}

void SelectionOwner::dropStalled() {
    const auto now = Clock::now();
    std::vector<xcb_window_t> stalled;
    for (const Transfer& transfer : transfers_) {
        if (now - transfer.lastAsked > kStall) {
            stalled.push_back(transfer.requestor);
        }
    }
    for (const xcb_window_t requestor : stalled) {
        std::erase_if(transfers_,
                      [&](const Transfer& transfer) { return transfer.requestor == requestor; });
        unwatch(requestor);
    }
    xcb_flush(connection_);
    if (transfers_.empty()) {
        stallCheck_.stop();
    }
}

// The requestor's property deletions ask for the pieces, its window's end ends the transfer.
// Our connection may have selected events of that window already: they are kept, and the watch
// ends, with the requestor's last transfer, by giving back what it found.
void SelectionOwner::watch(xcb_window_t requestor) {
    if (watched_.contains(requestor)) {
        return;
    }
    const auto found = owned(xcb_get_window_attributes_reply(
        connection_, xcb_get_window_attributes(connection_, requestor), nullptr));
    const uint32_t before = found ? found->your_event_mask : 0;
    watched_.emplace(requestor, before);
    const uint32_t events =
        before | XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, requestor, XCB_CW_EVENT_MASK, &events);
}

void SelectionOwner::unwatch(xcb_window_t requestor) {
    const auto watch = watched_.find(requestor);
    if (watch == watched_.end() ||
        std::any_of(transfers_.begin(), transfers_.end(),
                    [&](const Transfer& other) { return other.requestor == requestor; })) {
        return;
    }
    xcb_change_window_attributes(connection_, requestor, XCB_CW_EVENT_MASK, &watch->second);
    watched_.erase(watch);
}

} // namespace yurane::platform
