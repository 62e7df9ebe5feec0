#pragma once

#include "platform/ClipboardChanges.h"
#include "platform/ClipboardSystem.h"
#include "platform/wayland/DataSourceWayland.h"
#include "platform/wayland/PipeWriterWayland.h"
#include "platform/wayland/Wayland.h"

#include <QByteArray>
#include <QString>

#include <wayland-client.h>
#include <wlr-data-control-client.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QSocketNotifier;

namespace yurane::platform {

// The regular clipboard of a Wayland compositor through its data-control protocol, on a
// connection of our own: it sees and sets the clipboard of native programs whatever window has
// the focus, where the compositor hands it to X11 programs only while one of them has it. A read
// is one transfer through a pipe, taken at the owner's pace with the reader's patience; the
// offer's types come with the change notice and cost the owner nothing. The reader never
// transfers our own text.
class WaylandClipboardSystem final : public ClipboardSystem {
public:
    ~WaylandClipboardSystem() override;

    uint64_t ChangeCount() const override { return changes_; }
    Offer OffersText() override;
    std::optional<QString> ReadText() override;
    bool SetText(const QString& text) override;
    void KeepAfterExit() override;

    // The holder's write: the bytes are served as they came, without a conversion.
    bool SetUtf8(QByteArray utf8);
    bool Owns() const;

private:
    friend std::unique_ptr<WaylandClipboardSystem> ConnectWaylandClipboard();
    // An offer of another program's content and the types it named.
    struct OfferedContent {
        WaylandObject<zwlr_data_control_offer_v1> offer;
        std::vector<std::string> types;
    };
    explicit WaylandClipboardSystem(wl_display* display);
    bool bind();
    bool take(std::unique_ptr<DataSource> source);
    bool flush();
    bool broken() const;
    const char* utf8Type() const;
    std::optional<QString> receive(int fd);
    void readEvents();
    void dispatchWaiting();

    static void global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                       uint32_t version);
    static void globalRemove(void* data, wl_registry* registry, uint32_t name);
    static void dataOffer(void* data, zwlr_data_control_device_v1* device,
                          zwlr_data_control_offer_v1* offer);
    static void selection(void* data, zwlr_data_control_device_v1* device,
                          zwlr_data_control_offer_v1* offer);
    static void finished(void* data, zwlr_data_control_device_v1* device);
    static void offerType(void* data, zwlr_data_control_offer_v1* offer, const char* type);
    static const wl_registry_listener kRegistryListener;
    static const zwlr_data_control_device_v1_listener kDeviceListener;
    static const zwlr_data_control_offer_v1_listener kOfferListener;

    std::unique_ptr<wl_display, decltype(&wl_display_disconnect)> display_;
    WaylandObject<wl_registry> registry_;
    WaylandObject<wl_seat> seat_;
    WaylandObject<zwlr_data_control_manager_v1> manager_;
    WaylandObject<zwlr_data_control_device_v1> device_;
    // Offers announced but not yet made the selection, and the selection's.
    std::vector<std::unique_ptr<OfferedContent>> announced_;
    std::unique_ptr<OfferedContent> content_;
    PipeWriter writer_;
    std::unique_ptr<DataSource> source_;
    QSocketNotifier* notifier_ = nullptr;
    ClipboardChanges notices_{*this};
    uint64_t changes_ = 0;
    // The selection is the content of a source of ours, served by us or by nobody.
    bool contentIsOurs_ = false;
    bool deviceGone_ = false;
    bool connected_ = false;
};

// A connection of its own to the compositor of WAYLAND_DISPLAY when that offers data control;
// nothing otherwise.
std::unique_ptr<WaylandClipboardSystem> ConnectWaylandClipboard();

} // namespace yurane::platform
