/*
 * Builds the replace dialog and connects its buttons to the clipboard text kept in gClipText.
 * Loading, painting, refresh and undo go through Get_ClipInfo, which sets the buttons' states and,
 * when asked, rereads the text. A replace copies gClipText to gWorkText and leaves the run to
 * Replace_Clipboard, which calls back into the dialog when it finishes. The search history belongs
 * to the dialog while it is loaded: loading takes it from FrmMain and unloading returns it.
 */
#include "app/replace/FrmReplace.h"

#include "app/ModMain.h"
#include "app/ModPlacement.h"
#include "app/clipboard/FrmClBord.h"
#include "app/iconwin/FrmMain.h"
#include "app/replace/ModReplace.h"
#include "core/AppInfo.h"
#include "platform/Clipboard.h"
#include "platform/Controls.h"
#include "platform/Errors.h"
#include "platform/MsgBox.h"
#include "platform/Screen.h"

#include <algorithm>

namespace yurane {

using namespace platform;

namespace {

// Stands before the error description where the clipboard window would show the text.
const QString kCannotShow = QStringLiteral("<<表示できません>>　・");

// A caption label that shows its whole caption, also where the font is wider than the layout's.
QLabel* addCaption(QWidget* parent, const QString& caption, float top, float width) {
    auto* label = new QLabel(caption, parent);
    PlaceTwips(label, 120, top, width, 255);
    // The layout's width is a minimum: with 89 pixels from the layout and a hint of 100, the label
    // becomes 100 wide.
    label->resize(std::max(label->width(), label->sizeHint().width()), label->height());
    return label;
}

QComboBox* addHistoryBox(QWidget* parent, float top) {
    auto* combo = new QComboBox(parent);
    // Typed text is not added on Enter; strings enter the list through Replace_Clipboard.
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    // What the user types is the string, exactly: no completion from the history, which in
    // Qt ignores case and would turn «ab» into an earlier «ABC».
    combo->setCompleter(nullptr);
    PlaceTwips(combo, 1560, top, 3615, 300);
    return combo;
}

// Moves every entry of one list to the end of another, in order.
void copyList(const QComboBox* from, QComboBox* to, bool skipEmpty) {
    // The source keeps its entries, so the callers clear the lists themselves.
    for (int i = 0; i < from->count(); ++i) {
        if (!skipEmpty || !from->itemText(i).isEmpty()) {
            AddItem(to, from->itemText(i));
        }
    }
}

} // namespace

FrmReplaceForm::FrmReplaceForm()
    : Form(QStringLiteral("FrmReplace"), {.frame = FormFrame::Fixed, .showInTaskbar = true}) {
    setWindowTitle(appTitle());
    setFixedSize(Screen.ToPixelsX(5295), Screen.ToPixelsY(1560));

    LblSource = addCaption(Client(), QStringLiteral("検索する文字列："), 250, 1335);
    CboSource = addHistoryBox(Client(), 240);
    Label1 = addCaption(Client(), QStringLiteral("置換後の文字列："), 610, 1455);
    CboReplace = addHistoryBox(Client(), 600);
    NameByLabel(CboSource, LblSource);
    NameByLabel(CboReplace, Label1);

    CmdShow = addButton(QStringLiteral("表示"), QStringLiteral("ｸﾘｯﾌﾟﾎﾞｰﾄﾞの内容を表示します"), 120,
                        855, &FrmReplaceForm::CmdShow_Click);
    // Lies exactly over CmdShow, at left 120 and 855 wide, so it starts hidden.
    CmdHide =
        addButton(QStringLiteral("非表示"), QStringLiteral("ｸﾘｯﾌﾟﾎﾞｰﾄﾞ内容表示画面を閉じます。"),
                  120, 855, &FrmReplaceForm::CmdHide_Click);
    CmdHide->setVisible(false);
    CmdReflesh = addButton(QStringLiteral("更新"), QStringLiteral("ｸﾘｯﾌﾟﾎﾞｰﾄﾞの情報を取得します"),
                           1080, 975, &FrmReplaceForm::CmdReflesh_Click);
    CmdReplace =
        addButton(QStringLiteral("置換"), QStringLiteral("ｸﾘｯﾌﾟﾎﾞｰﾄﾞ内の文字列を置換します"), 2160,
                  975, &FrmReplaceForm::CmdReplace_Click);
    CmdUndo = addButton(QStringLiteral("元に戻す"), QStringLiteral("置換した文字列を元に戻します"),
                        3240, 975, &FrmReplaceForm::CmdUndo_Click);
    CmdCan = addButton(QStringLiteral("閉じる"), QStringLiteral("閉じる"), 4320, 855,
                       &FrmReplaceForm::CmdCan_Click);

    // Each call places its second widget after its first, so the chain is built from front to
    // back.
    setTabOrder(CboSource, CboReplace);
    setTabOrder(CboReplace, CmdReplace);
    setTabOrder(CmdReplace, CmdUndo);
    setTabOrder(CmdUndo, CmdCan);
    setTabOrder(CmdCan, CmdShow);
    setTabOrder(CmdShow, CmdHide);
    setTabOrder(CmdHide, CmdReflesh);
    CboSource->setFocus();
}

QPushButton* FrmReplaceForm::addButton(const QString& caption, const QString& toolTip, float left,
                                       float width, void (FrmReplaceForm::*click)()) {
    auto* button = new QPushButton(caption, Client());
    button->setToolTip(toolTip);
    // In a QDialog, Enter would otherwise press an auto-default button.
    button->setAutoDefault(false);
    // All buttons share one row, from 1080 to 1455 twips in a form 1560 high.
    PlaceTwips(button, left, 1080, width, 375);
    OnClick(button, [this, click] { (this->*click)(); });
    return button;
}

void FrmReplaceForm::CmdShow_Click() {
    OnErrorGoTo(
        [] {
            // Shows the text as last read, without asking the clipboard again.
            FrmClBord->TxtClBord->setPlainText(gClipText);
            FrmClBord->Show();
        },
        [](const QString& description) {
            FrmClBord->TxtClBord->setPlainText(kCannotShow + description);
            FrmClBord->Show();
        });
}

void FrmReplaceForm::Get_ClipInfo(uint8_t mode) {
    CmdUndo->setEnabled(!gUndoText.isEmpty());
    if (Watching()) {
        CmdReflesh->setVisible(false);
        FrmClBord->mnuView->setVisible(false);
    } else {
        CmdReflesh->setVisible(true);
        FrmClBord->mnuView->setVisible(true);
    }
    // An error from this query reaches the caller, unlike one from the read below.
    if (Clipboard().GetFormat(vbCFText)) {
        // A text that could not be read is not replaced: the replace would write the previous
        // gClipText over it.
        CmdReplace->setEnabled(gReplacing == 0 && !Clipboard().TextUnreadable());
        CmdShow->setEnabled(true);
        // ControlsOnly ends here and leaves gClipText alone.
        if (mode == RereadClipboard) {
            OnErrorGoTo(
                [] {
                    // If the read raises an error, the assignment does not happen and gClipText
                    // keeps the older text, so the handler disables the replace.
                    gClipText = Clipboard().GetText(vbCFText);
                    if (FrmClBord->Visible()) {
                        FrmClBord->TxtClBord->setPlainText(gClipText);
                    }
                },
                [this](const QString& description) {
                    FrmClBord->TxtClBord->setPlainText(kCannotShow + description);
                    CmdReplace->setEnabled(false);
                });
        }
    } else {
        // gClipText is not cleared here; it keeps the last text read.
        CmdReplace->setEnabled(false);
        CmdShow->setEnabled(false);
    }
}

void FrmReplaceForm::Get_history() {
    // Empty entries are dropped on the way in: "a", "", "b" arrives as "a", "b". Clearing the
    // source afterwards leaves the dialog as the only holder.
    copyList(FrmMain->CboSource, CboSource, true);
    FrmMain->CboSource->clear();
    copyList(FrmMain->CboReplace, CboReplace, true);
    FrmMain->CboReplace->clear();
}

void FrmReplaceForm::Set_history() {
    // Cleared first, so that a repeated call does not double the entries.
    FrmMain->CboSource->clear();
    copyList(CboSource, FrmMain->CboSource, false);
    FrmMain->CboReplace->clear();
    copyList(CboReplace, FrmMain->CboReplace, false);
}

void FrmReplaceForm::Form_Load() {
    // An error in one step skips the steps after it and ends in the message box.
    OnErrorGoTo(
        [this] {
            // Must come before Get_ClipInfo, which keeps the replace button disabled while this is
            // not 0.
            gReplacing = 0;
            Restore_Position(*this, QStringLiteral("ReplTop"), QStringLiteral("ReplLeft"),
                             OnNotANumber::RaiseError);
            SetIcon(FrmMain->Icon());
            Get_ClipInfo(RereadClipboard);
            Get_history();
            // Overrides the disabled state Get_ClipInfo gives the button when the clipboard holds
            // no text, until its next call.
            if (!FrmClBord->Visible()) {
                CmdShow->setEnabled(true);
            }
        },
        [](const QString& description) {
            gMsgResult = static_cast<int16_t>(MsgBox(description, vbInformation));
        });
}

// The controls stay as they are when the clipboard cannot be asked.
void FrmReplaceForm::Form_Paint() {
    ResumeNext([this] { Get_ClipInfo(ControlsOnly); });
}

void FrmReplaceForm::Form_Terminate() {
    gReplacing = 0;
}

void FrmReplaceForm::Form_Unload() {
    // Ends a run in progress. An outside command's run stops on this zero, and the dialog's own
    // run is discarded by it.
    gReplacing = 0;
    Save_Position(*this, QStringLiteral("ReplTop"), QStringLiteral("ReplLeft"));
    // The combo boxes must still exist here, since their entries are copied back to FrmMain.
    Set_history();
}

void FrmReplaceForm::CmdCan_Click() {
    Unload(FrmReplace);
}

void FrmReplaceForm::CmdHide_Click() {
    Unload(FrmClBord);
}

void FrmReplaceForm::CmdReplace_Click() {
    // Watching, another program's copy whose text is still arriving is the text the user sees
    // copied: the run waits for it rather than write the older gClipText over it.
    if (Watching() && !Clipboard().TextRead()) {
        Get_ClipInfo(RereadClipboard);
        // Get_ClipInfo reports no result; the button's state tells whether the text can be
        // replaced now.
        if (!CmdReplace->isEnabled()) {
            return;
        }
    }
    // The run rewrites this copy, so gClipText still holds the old text for the undo buffer.
    gWorkText = gClipText;
    const QString source = CboSource->currentText();
    const QString replacement = CboReplace->currentText();
    if (source.isEmpty() || replacement.isEmpty()) {
        gMsgResult =
            static_cast<int16_t>(MsgBox(QStringLiteral("文字列を指定して下さい。"), vbExclamation));
        return;
    }
    // The comparison is exact: "ab" and "AB" count as different.
    if (source == replacement) {
        gMsgResult = static_cast<int16_t>(
            MsgBox(QStringLiteral("検索文字列と置換文字列が一致してます。"), vbExclamation));
        return;
    }
    const std::optional<int32_t> n =
        Replace_Clipboard(source, replacement, RunStops::WhenDialogCloses);
    // A cancelled run ends without a message.
    if (!n) {
        return;
    }
    // A run without a match is reported too, with the number 0.
    gMsgResult = static_cast<int16_t>(
        MsgBox(QString::number(*n) + QStringLiteral("個置換しました。"), vbInformation));
}

void FrmReplaceForm::CmdUndo_Click() {
    FrmMain->mnuUndo_Click();
    // Rereads what the undo put on the clipboard and sets the undo button again; a failure here is
    // passed over.
    ResumeNext([] { FrmReplace->Get_ClipInfo(RereadClipboard); });
}

void FrmReplaceForm::CmdReflesh_Click() {
    // Get_ClipInfo shows this button only while watching is off.
    Get_ClipInfo(RereadClipboard);
}

} // namespace yurane
