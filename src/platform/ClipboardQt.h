#pragma once

#include "platform/ClipboardSystem.h"

namespace yurane::platform {

// The clipboard through Qt alone, for window systems without one of their own.
class QtClipboardSystem final : public ClipboardSystem {
    Q_OBJECT
public:
    QtClipboardSystem();

    uint64_t ChangeCount() const override { return changes_; }
    Offer OffersText() override;
    std::optional<QString> ReadText() override;
    bool SetText(const QString& text) override;

private:
    uint64_t changes_ = 0;
};

// Whether the clipboard's formats include plain text; a bare list of files does not count.
bool QtClipboardOffersText();
// The text Qt has; an empty text where there is none.
QString QtClipboardText();

} // namespace yurane::platform
