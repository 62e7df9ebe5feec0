#pragma once

#include "core/Utf8.h"
#include "platform/wayland/PipeWriterWayland.h"
#include "platform/wayland/Wayland.h"

#include <QByteArray>
#include <QString>

#include <wlr-data-control-client.h>

#include <functional>
#include <memory>
#include <optional>

namespace yurane::platform {

// The program's own text as a data-control source: offered as UTF-8 text, its bytes encoded
// once from the first request on and written by the writer to each reader. Given UTF-8 as it
// came (the holder's), it is served without a conversion.
class DataSource {
public:
    // `room`: an earlier encoding's buffer, for the bytes of this one.
    DataSource(zwlr_data_control_manager_v1* manager, PipeWriter& writer, QString text,
               QByteArray room);
    DataSource(zwlr_data_control_manager_v1* manager, PipeWriter& writer, QByteArray utf8);

    zwlr_data_control_source_v1* Handle() const { return source_.get(); }
    // The compositor gave the clipboard to another source: ours serves nothing more.
    bool Cancelled() const { return cancelled_; }
    void OnCancelled(std::function<void()> cancelled) { onCancelled_ = std::move(cancelled); }
    const QString& Text();
    const QByteArray& Utf8() { return encoding().whole(); }
    // The encoding's buffer when no reader still takes from it, for the next content's room.
    QByteArray TakeRoom();

private:
    explicit DataSource(zwlr_data_control_manager_v1* manager, PipeWriter& writer);
    Utf8Encoding& encoding();
    static void send(void* data, zwlr_data_control_source_v1* source, const char* type, int32_t fd);
    static void cancelled(void* data, zwlr_data_control_source_v1* source);
    static const zwlr_data_control_source_v1_listener kListener;

    WaylandObject<zwlr_data_control_source_v1> source_;
    PipeWriter& writer_;
    std::optional<QString> text_;
    QByteArray room_;
    std::shared_ptr<Utf8Encoding> utf8_;
    bool cancelled_ = false;
    std::function<void()> onCancelled_;
};

} // namespace yurane::platform
