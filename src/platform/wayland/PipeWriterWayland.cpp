#include "platform/wayland/PipeWriterWayland.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace yurane::platform {
namespace {

using Clock = std::chrono::steady_clock;

// What one wake-up writes at most, and the room asked for in the pipe, so that a long text
// costs few wake-ups on either side while the other events still get through.
constexpr qsizetype kPiece = qsizetype{1} << 20;
// A reader that has taken nothing for this long is given up.
constexpr auto kStall = std::chrono::seconds(5);
constexpr int kStallCheckMs = 1000;

} // namespace

PipeWriter::PipeWriter() {
    stallCheck_.setInterval(kStallCheckMs);
    connect(&stallCheck_, &QTimer::timeout, this, &PipeWriter::dropStalled);
}

PipeWriter::~PipeWriter() {
    for (Transfer& transfer : transfers_) {
        delete transfer.notifier;
        ::close(transfer.fd);
    }
}

void PipeWriter::Send(int fd, std::shared_ptr<Utf8Encoding> encoding) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    ::fcntl(fd, F_SETPIPE_SZ, static_cast<int>(kPiece)); // a larger pipe where the system allows it
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Write, this);
    connect(notifier, &QSocketNotifier::activated, this, [this, fd] { writeMore(fd); });
    transfers_.push_back({fd, std::move(encoding), notifier, 0, Clock::now()});
    if (!stallCheck_.isActive()) {
        stallCheck_.start();
    }
    writeMore(fd);
}

// A reader that closed its end ends the transfer (the write fails with EPIPE: SIGPIPE is
// ignored where pipes are served).
void PipeWriter::writeMore(int fd) {
    const auto transfer =
        std::find_if(transfers_.begin(), transfers_.end(),
                     [fd](const Transfer& candidate) { return candidate.fd == fd; });
    if (transfer == transfers_.end()) {
        return;
    }
    const QByteArrayView bytes = transfer->encoding->start(transfer->sent + kPiece);
    const qsizetype length = std::min(kPiece, bytes.size() - transfer->sent);
    if (length > 0) {
        const ssize_t written = ::write(fd, bytes.data() + transfer->sent, length);
        if (written < 0 && errno != EAGAIN && errno != EINTR) {
            finish(fd);
            return;
        }
        if (written > 0) {
            transfer->sent += written;
            transfer->lastTaken = Clock::now();
        }
    }
    if (transfer->sent == transfer->encoding->size()) {
        finish(fd);
        return;
    }
    // The next piece, encoded while the reader takes this one.
    transfer->encoding->start(transfer->sent + kPiece);
}

// The notifier goes once its signal has returned.
void PipeWriter::finish(int fd) {
    const auto transfer =
        std::find_if(transfers_.begin(), transfers_.end(),
                     [fd](const Transfer& candidate) { return candidate.fd == fd; });
    transfer->notifier->setEnabled(false);
    transfer->notifier->deleteLater();
    ::close(fd);
    transfers_.erase(transfer);
    if (transfers_.empty()) {
        stallCheck_.stop();
    }
}

void PipeWriter::dropStalled() {
    const auto now = Clock::now();
    std::vector<int> stalled;
    for (const Transfer& transfer : transfers_) {
        if (now - transfer.lastTaken > kStall) {
            stalled.push_back(transfer.fd);
        }
    }
    for (const int fd : stalled) {
        finish(fd);
    }
}

} // namespace yurane::platform
