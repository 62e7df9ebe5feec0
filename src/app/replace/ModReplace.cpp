#include "app/replace/ModReplace.h"

#include "app/replace/FrmReplace.h"
#include "core/EventThrottle.h"
#include "core/ReplaceEngine.h"
#include "platform/Clipboard.h"
#include "platform/Errors.h"
#include "platform/Events.h"

namespace yurane {

using namespace platform;

int32_t Replace_String(QString& text, const QString& search, const QString& replacement,
                       const QVariant& count) {
    // Both hooks run once per occurrence: the throttle makes most event steps a mere count.
    EventThrottle throttle(DoEvents);
    return replaceText(
        text, search, replacement, replaceLimitFromCount(count), [&throttle] { throttle(); },
        [] { return FrmReplace->Visible(); });
}

void Write_ClipboardText(const QString& text) {
    ResumeNext([] { Clipboard().Clear(); });
    DoEvents();
    ResumeNext([&text] { Clipboard().SetText(text); });
}

} // namespace yurane
