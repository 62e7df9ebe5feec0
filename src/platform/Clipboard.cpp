#include "platform/Clipboard.h"

#include "platform/Errors.h"

namespace yurane::platform {
namespace {

QString readFailure() {
    return QStringLiteral("クリップボードからテキストを取得できませんでした。");
}

QString writeFailure() {
    return QStringLiteral("クリップボードを開けませんでした。");
}

} // namespace

ClipboardBinding::ClipboardBinding(std::unique_ptr<ClipboardSystem> system)
    : system_(std::move(system)) {
    connect(system_.get(), &ClipboardSystem::Changed, this, &ClipboardBinding::Changed);
}

ClipboardBinding::~ClipboardBinding() = default;

ClipboardBinding::Snapshot& ClipboardBinding::current() const {
    const uint64_t changes = system_->ChangeCount();
    if (snapshot_.changes != changes || snapshot_.writes != writes_) {
        snapshot_ = Snapshot{};
        snapshot_.changes = changes;
        snapshot_.writes = writes_;
    }
    return snapshot_;
}

Offer ClipboardBinding::offer() const {
    Snapshot& snapshot = current();
    if (!snapshot.offer) {
        snapshot.offer = system_->OffersText();
    }
    return *snapshot.offer;
}

// An owner that did not answer counts as offering text: the read that follows fails without
// asking it again, and the failure is shown where a failed read is shown.
bool ClipboardBinding::GetFormat(int format) const {
    return format == vbCFText && offer() != Offer::NoText;
}

QString ClipboardBinding::GetText(int format) const {
    if (format != vbCFText || offer() == Offer::NoText) {
        return {};
    }
    Snapshot& snapshot = current();
    if (!snapshot.read) {
        snapshot.text = snapshot.offer == Offer::Unanswered ? std::nullopt : system_->ReadText();
        snapshot.read = true;
    }
    snapshot.failed = !snapshot.text;
    if (snapshot.failed) {
        throw Error(readFailure());
    }
    return *snapshot.text;
}

bool ClipboardBinding::TextRead() const {
    const Snapshot& snapshot = current();
    return snapshot.read && snapshot.text.has_value();
}

bool ClipboardBinding::TextUnreadable() const {
    return current().failed;
}

bool ClipboardBinding::ForgetFailedRead() {
    Snapshot& snapshot = current();
    if (!snapshot.failed) {
        return false;
    }
    snapshot.offer.reset();
    snapshot.read = false;
    snapshot.text.reset();
    snapshot.failed = false;
    return true;
}

// Each write starts a new content at once, before the window system reports the change.
// A write the window system did not take fails as a write that could not begin.
void ClipboardBinding::SetText(const QString& text) {
    ++writes_;
    if (!system_->SetText(text)) {
        throw Error(writeFailure());
    }
}

void ClipboardBinding::KeepAfterExit() {
    system_->KeepAfterExit();
}

void ClipboardBinding::ReadAhead(bool on) {
    system_->ReadAhead(on);
}

} // namespace yurane::platform
