#include "app/replace/ModReplace.h"

#include "app/ModMain.h"
#include "app/replace/FrmReplace.h"
#include "core/EventThrottle.h"
#include "core/ReplaceEngine.h"
#include "core/Threads.h"
#include "platform/Clipboard.h"
#include "platform/Controls.h"
#include "platform/Errors.h"
#include "platform/Events.h"

#include <QScopeGuard>

#include <utility>

namespace yurane {

using namespace platform;

namespace {

bool cancelled(RunStops stops) {
    return (stops == RunStops::WhenDialogCloses && !FrmReplace->Visible()) || gReplacing == 0;
}

// Enters the text at the top of the combo box's list unless the list holds it already.
void enterInHistory(QComboBox* combo, const QString& text) {
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemText(i) == text) {
            return;
        }
    }
    AddItem(combo, text, 0);
}

} // namespace

int32_t Replace_String(QString& text, const QString& search, const QString& replacement,
                       const QVariant& count, RunStops stops) {
    // Both hooks run once per occurrence: the throttle makes most event steps a mere count.
    EventThrottle throttle(DoEvents);
    return replaceText(
        text, search, replacement, replaceLimitFromCount(count), [&throttle] { throttle(); },
        [stops] {
            return stops == RunStops::WhenDialogCloses ? FrmReplace->Visible() : gReplacing != 0;
        });
}

// The dialog is reached by name throughout: closed during the run, its window is gone, and the
// first step that refers to it loads it again hidden.
std::optional<int32_t> Replace_Clipboard(const QString& source, const QString& replacement,
                                         RunStops stops) {
    ResumeNext([&] { enterInHistory(FrmReplace->CboSource, source); });
    ResumeNext([&] { enterInHistory(FrmReplace->CboReplace, replacement); });
    FrmReplace->CmdReplace->setEnabled(false);
    gReplacing = 1;
    int32_t n = 0;
    ResumeNext([&] { n = Replace_String(gWorkText, source, replacement, {}, stops); });
    // Nothing reads the result in gWorkText after the run: kept, it would outlive the clipboard's
    // text once another program copies. gClipText and the clipboard hold it as long as they need.
    const auto letGo = qScopeGuard([] { gWorkText = QString(); });
    if (cancelled(stops)) {
        return std::nullopt;
    }
    if (n > 0) {
        // Taken before the write: once the dialog has been closed meanwhile, the notification
        // of the write reads the new text into gClipText.
        const QString textBefore = gClipText;
        Write_ClipboardText(gWorkText);
        // A text read from another program lies on small pages: giving back those of the older
        // undo text would hold up the message by 15–40 ms at 100 MB.
        letGoAside(std::exchange(gUndoText, textBefore));
        FrmReplace->CmdUndo->setEnabled(true);
        gClipText = gWorkText;
        ResumeNext([] { FrmReplace->Get_ClipInfo(FrmReplaceForm::RereadClipboard); });
    } else {
        ResumeNext([] { FrmReplace->Get_ClipInfo(FrmReplaceForm::ControlsOnly); });
    }
    gReplacing = 0;
    FrmReplace->CmdReplace->setEnabled(true);
    return n;
}

// One step: the new text replaces the old at once. A clear before it left the clipboard empty
// for a moment, which other programs saw as a change of its own (a bridge or a manager then put
// an older text back).
void Write_ClipboardText(const QString& text) {
    ResumeNext([&text] { Clipboard().SetText(text); });
}

} // namespace yurane
