/*
 * Serves one clipboard content to its readers. Construction creates the protocol source, names the
 * text types and registers the listener; the compositor's events drive the rest. A send event
 * makes sure the UTF-8 encoding exists and hands the pipe to the writer, and a cancelled event
 * stops later requests.
 */
#include "platform/wayland/DataSourceWayland.h"

#include "platform/Utf8Room.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace yurane::platform {
namespace {

// UTF-8 text as Wayland programs and, through the compositor's bridge, X11 programs name it
// (UTF8_STRING and TEXT map to the first two). text/plain, for readers that name no charset,
// gets UTF-8 as well, as from most programs.
constexpr std::array<const char*, 3> kUtf8Types = {"text/plain;charset=utf-8", "UTF8_STRING",
                                                   "text/plain"};

// The match is exact: "text/plain;charset=UTF-8" in capitals is refused.
bool offered(const char* type) {
    return std::any_of(kUtf8Types.begin(), kUtf8Types.end(),
                       [type](const char* ours) { return std::strcmp(type, ours) == 0; });
}

} // namespace

const zwlr_data_control_source_v1_listener DataSource::kListener = {&DataSource::send,
                                                                    &DataSource::cancelled};

DataSource::DataSource(zwlr_data_control_manager_v1* manager, PipeWriter& writer)
    : source_(zwlr_data_control_manager_v1_create_data_source(manager)), writer_(writer) {
    for (const char* type : kUtf8Types) {
        zwlr_data_control_source_v1_offer(source_.get(), type);
    }
    // The listener keeps this address, so the object must stay where it is.
    zwlr_data_control_source_v1_add_listener(source_.get(), &kListener, this);
}

DataSource::DataSource(zwlr_data_control_manager_v1* manager, PipeWriter& writer, QString text,
                       QByteArray room)
    : DataSource(manager, writer) {
    text_ = std::move(text);
    room_ = std::move(room);
}

DataSource::DataSource(zwlr_data_control_manager_v1* manager, PipeWriter& writer, QByteArray utf8)
    : DataSource(manager, writer) {
    utf8_ = std::make_shared<Utf8Encoding>(std::move(utf8));
}

// Each public constructor sets either text_ or utf8_, so text_ holds a value whenever utf8_ is
// still null.
Utf8Encoding& DataSource::encoding() {
    if (!utf8_) {
        utf8_ = EncodeInRoom(*text_, std::move(room_));
    }
    return *utf8_;
}

const QString& DataSource::Text() {
    if (!text_) {
        text_ = QString::fromUtf8(encoding().whole());
    }
    return *text_;
}

QByteArray DataSource::TakeRoom() {
    return utf8_ ? TakeUtf8Room(utf8_) : std::move(room_);
}

void DataSource::send(void* data, zwlr_data_control_source_v1*, const char* type, int32_t fd) {
    auto* self = static_cast<DataSource*>(data);
    // Closing the pipe unwritten gives a refused reader an immediate end of file instead of a
    // wait.
    if (self->cancelled_ || !offered(type)) {
        ::close(fd);
        return;
    }
    // Fills utf8_ before it is shared; the transfer's own reference keeps the bytes alive if this
    // source goes first.
    self->encoding();
    self->writer_.Send(fd, self->utf8_);
}

void DataSource::cancelled(void* data, zwlr_data_control_source_v1*) {
    auto* self = static_cast<DataSource*>(data);
    // Set before the callback, which may ask Cancelled().
    self->cancelled_ = true;
    if (self->onCancelled_) {
        self->onCancelled_();
    }
}

} // namespace yurane::platform
