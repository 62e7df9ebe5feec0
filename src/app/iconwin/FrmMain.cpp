/*
 * Runs the small always-present icon window, from which the rest of the program is reached by
 * mouse, keyboard and popup menu. Loading it builds the settings path, restores the position,
 * settles the watching option and subscribes to clipboard changes. Those changes arrive in
 * ChangeClipBoard, which passes them to the replace dialog. The menu's entries are brought up to
 * date from the shared state just before it opens, and ending the program unloads the forms from
 * here, this one last.
 */
#include "app/iconwin/FrmMain.h"

#include "app/ModMain.h"
#include "app/ModPlacement.h"
#include "app/clipboard/FrmClBord.h"
#include "app/clipboard/ModClipboardView.h"
#include "app/dialogs/FrmAbout.h"
#include "app/dialogs/FrmOpt.h"
#include "app/iconwin/ModTop.h"
#include "app/replace/FrmReplace.h"
#include "app/replace/ModReplace.h"
#include "core/AppInfo.h"
#include "core/NumberText.h"
#include "platform/App.h"
#include "platform/Clipboard.h"
#include "platform/Errors.h"
#include "platform/Screen.h"
#include "platform/WindowSystem.h"

namespace yurane {

using namespace platform;

FrmMainForm::FrmMainForm()
    : Form(QStringLiteral("FrmMain"),
           {.frame = FormFrame::RaisedBorder, .showInTaskbar = false, .onEveryWorkspace = true}) {
    SetClientSizeTwips(480, 495);
    // Freezes the size just set, so it must follow SetClientSizeTwips.
    setFixedSize(size());
    // The icon's tooltip shows while another program is active, too.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Qt::white);
    setPalette(background);
    setWindowIcon(ProgramIcon());

    ImgForm = new Image(Client());
    PlaceTwips(ImgForm, 0, 0, 480, 480);
    ImgForm->SetPicture(Icon());
    ImgForm->setToolTip(QStringLiteral("ゆらね　～ｸﾘｯﾌﾟﾎﾞｰﾄﾞ文字列置換～"));
    // A window without a caption: a screen reader names it, and its icon, by the program.
    setAccessibleName(appTitle());
    ImgForm->setAccessibleName(appTitle());
    ImgForm->setAccessibleDescription(ImgForm->toolTip());
    ImgForm->MouseDown = [this](int button) { ImgForm_MouseDown(button); };
    ImgForm->DblClick = [this] { ImgForm_DblClick(); };

    // The hidden lists keep the dialog's history while it is not loaded; their edit texts are
    // the designer's default names and are never shown.
    CboSource = new QComboBox(Client());
    CboSource->setEditable(true);
    CboSource->setEditText(QStringLiteral("Combo1"));
    PlaceTwips(CboSource, 120, 1080, 735, 300);
    CboSource->hide();
    CboReplace = new QComboBox(Client());
    CboReplace->setEditable(true);
    CboReplace->setEditText(QStringLiteral("Combo2"));
    PlaceTwips(CboReplace, 1320, 1080, 735, 300);
    CboReplace->hide();

    buildMenu();
}

// Builds the entries once; Show_Menu decides at each opening which of them are visible or enabled.
void FrmMainForm::buildMenu() {
    mnuMain = new QMenu(QStringLiteral("mnuMain"), this);
    mnuReplace = AddMenuItem(mnuMain, QStringLiteral("置換(&E)"), [this] { mnuReplace_Click(); });
    mnuUndo = AddMenuItem(mnuMain, QStringLiteral("元に戻す(&U)"), [this] { mnuUndo_Click(); });
    mnuMain->addSeparator();
    mnuReflesh = AddMenuItem(mnuMain, QStringLiteral("最新の情報に更新(&R)"),
                             [this] { mnuReflesh_Click(); });
    mnuClShow = AddMenuItem(mnuMain, QStringLiteral("ｸﾘｯﾌﾟﾎﾞｰﾄﾞ内容表示(&V)"),
                            [this] { mnuClShow_Click(); });
    mnuClHide = AddMenuItem(mnuMain, QStringLiteral("ｸﾘｯﾌﾟﾎﾞｰﾄﾞ内容非表示(&D)"),
                            [this] { mnuClHide_Click(); });
    mnuMain->addSeparator();
    mnuOpt = AddMenuItem(mnuMain, QStringLiteral("設定(&S)"), [this] { mnuOpt_Click(); });
    mnuTop = AddMenuItem(
        mnuMain, QStringLiteral("常に手前に表示"), [this] { mnuTop_Click(); }, true);
    mnuTop->setChecked(true);
    mnuMain->addSeparator();
    mnuAbout =
        AddMenuItem(mnuMain, QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報(&A)"), [this] { mnuAbout_Click(); });
    mnuMain->addSeparator();
    mnuEnd = AddMenuItem(mnuMain, QStringLiteral("終了(&X)"), [this] { mnuEnd_Click(); });
}

// Reached through Clipboard_WndProc. While gReplacing is nonzero the dialog refreshes its controls
// without rereading the clipboard, so a change does not bring in new text in the middle of a run.
void FrmMainForm::ChangeClipBoard() {
    ResumeNext([] {
        if (!Watching()) {
            return;
        }
        if (gReplacing == 0) {
            FrmReplace->Get_ClipInfo(FrmReplaceForm::RereadClipboard);
        } else {
            FrmReplace->Get_ClipInfo(FrmReplaceForm::ControlsOnly);
        }
    });
}

// One step of undo: the old text goes to the clipboard, the viewer and gClipText, and is cleared
// last because each of those steps reads it. Empty, it also disables the menu entry at the next
// opening.
void FrmMainForm::mnuUndo_Click() {
    Write_ClipboardText(gUndoText);
    FrmClBord->TxtClBord->setPlainText(gUndoText);
    gClipText = gUndoText;
    gUndoText.clear();
    FrmReplace->CmdUndo->setEnabled(false);
}

void FrmMainForm::Form_Load() {
    // Comes first because Restore_Position and Get_Ini below read the file through gIniPath.
    gIniPath = App().SettingsFile(gIniName);
    Restore_Position(*this, QStringLiteral("MainTop"), QStringLiteral("MainLeft"),
                     OnNotANumber::Centre);
    setVisible(true);
    gClipCheck = Get_Ini(QStringLiteral("Options"), QStringLiteral("ClipCheck"));
    // A missing or unknown setting counts as watching; the default is held in memory and not
    // written to the file here.
    if (gClipCheck != QStringLiteral("0") && gClipCheck != QStringLiteral("1")) {
        gClipCheck = QStringLiteral("1");
    }
    // Needs gClipCheck settled, since Hook_Clipboard passes Watching() on to the reader.
    Hook_Clipboard(*this);
    // Matches the check mark that buildMenu gave mnuTop.
    Set_TopMost(*this, 1);
}

void FrmMainForm::Form_Unload() {
    // Two separate guards, so that an error while unhooking does not keep the position from being
    // saved.
    ResumeNext([this] { Unhook_Clipboard(*this); });
    ResumeNext(
        [this] { Save_Position(*this, QStringLiteral("MainTop"), QStringLiteral("MainLeft")); });
}

// The keyboard's way to what the mouse does on the icon: the menu key and Shift+F10 open the
// menu, Enter and Space open the replace dialog as a double-click does.
void FrmMainForm::Form_KeyDown(int keyCode, int shift) {
    // The modifier must match exactly for F10, so Ctrl+Shift+F10 does nothing, while the menu key
    // works with any modifier.
    if (keyCode == vbKeyApps || (keyCode == vbKeyF10 && shift == vbShiftMask)) {
        Show_Menu(MenuAt::Icon);
    } else if ((keyCode == vbKeyReturn || keyCode == vbKeySpace) && shift == 0) {
        ImgForm_DblClick();
    }
}

void FrmMainForm::ImgForm_DblClick() {
    mnuReplace_Click();
}

void FrmMainForm::ImgForm_MouseDown(int button) {
    if (button == vbRightButton) {
        Show_Menu();
        return;
    }
    mGrabX = 0;
    mGrabY = 0;
    // A button other than the right one drags the window; the move that follows brings it back
    // inside the work area if it was left outside.
    FollowPointerUntilRelease(this, button, ImgForm->PressPosition());
    Move_InWorkArea(roundHalfEven(Left()), roundHalfEven(Top()));
}

void FrmMainForm::mnuClShow_Click() {
    // Text already held is shown without asking the clipboard again. The read has its own guard,
    // so an error in it still lets the viewer open.
    ResumeNext([] {
        if (gClipText.isEmpty()) {
            gClipText = Clipboard().GetText(vbCFText);
        }
    });
    ResumeNext([] { FrmReplace->CmdShow_Click(); });
}

void FrmMainForm::mnuClHide_Click() {
    Unload(FrmClBord);
}

void FrmMainForm::mnuReplace_Click() {
    // The retry precedes the dialog so that it can open with the recovered text. Each step below
    // is guarded by itself: an error in one does not stop the dialog from being shown.
    Retry_FailedRead();
    ResumeNext([this] { FrmReplace->SetIcon(Icon()); });
    ResumeNext([] { FrmReplace->CmdShow->setEnabled(true); });
    ResumeNext([] { FrmReplace->Show(); });
}

void FrmMainForm::mnuOpt_Click() {
    FrmOpt->SetIcon(Icon());
    FrmOpt->Show(vbModal);
}

void FrmMainForm::mnuReflesh_Click() {
    FrmReplace->Get_ClipInfo(FrmReplaceForm::RereadClipboard);
}

void FrmMainForm::mnuTop_Click() {
    int16_t mode = 0;
    if (!mnuTop->isChecked()) {
        mnuTop->setChecked(true);
        mode = 1;
    } else {
        mnuTop->setChecked(false);
        mode = 0;
    }
    Set_TopMost(*this, mode);
}

void FrmMainForm::mnuAbout_Click() {
    // The picture is handed over before the modal Show, because the form does not fetch it itself.
    FrmAbout->Image1->SetPicture(Icon());
    FrmAbout->Show(vbModal);
}

// The order matters: the viewer's Form_Unload sets buttons on FrmReplace, so the viewer goes
// before that dialog. The options dialog is not unloaded here; End_BySystem does that first.
void FrmMainForm::mnuEnd_Click() {
    Unload(FrmAbout);
    Unload(FrmClBord);
    Unload(FrmReplace);
    Unload(FrmMain);
}

WorkArea FrmMainForm::Get_WorkArea() const {
    // Where no available area is reported, the whole screen serves as the work area.
    return Screen.AvailableArea(this).value_or(
        wholeScreenWorkArea(Screen.Size(), Screen.Factors()));
}

void FrmMainForm::Move_InWorkArea(int32_t left, int32_t top) {
    const ClampedPosition clamped = clampToWorkArea(left, top, Width(), Height(), Get_WorkArea(),
                                                    Screen.Factors(), mGrabX, mGrabY);
    mNewLeft = clamped.left;
    mNewTop = clamped.top;
    Move(static_cast<float>(mNewLeft), static_cast<float>(mNewTop));
}

// A read that failed (an owner that answered too late) is tried again when the user turns to
// the program, so that a momentary failure does not leave "置換" disabled until the next copy.
void FrmMainForm::Retry_FailedRead() {
    if (Clipboard().ForgetFailedRead()) {
        ResumeNext([] { FrmReplace->Get_ClipInfo(FrmReplaceForm::RereadClipboard); });
    }
}

// Where the window manager keeps no window above the others, "常に手前に表示" cannot do what its
// check mark says: it shows none and cannot be chosen.
void FrmMainForm::Check_TopMostSupport() {
    const bool supported = WindowManager::Current().KeepsWindowsAbove();
    mnuTop->setEnabled(supported);
    // The mark is not put back if support returns: the entry can then be chosen again but stays
    // unmarked until the user does so.
    if (!supported && mnuTop->isChecked()) {
        mnuTop->setChecked(false);
        Set_TopMost(*this, 0);
    }
}

void FrmMainForm::Show_Menu(MenuAt at) {
    // Done before the format is queried, so the entries reflect the clipboard after the retry.
    Retry_FailedRead();
    const bool text = Clipboard().GetFormat(vbCFText);
    mnuReplace->setEnabled(text);
    // A minimised viewer has no task-bar entry: the menu brings it back.
    if (FrmClBord->Visible() && FrmClBord->WindowState() != vbMinimized) {
        mnuClHide->setVisible(true);
        mnuClShow->setVisible(false);
    } else {
        mnuClShow->setVisible(true);
        // Showing needs text on the clipboard; hiding an open viewer does not.
        mnuClShow->setEnabled(text);
        mnuClHide->setVisible(false);
    }
    // With watching on, changes arrive by themselves and the manual refresh is hidden.
    if (Watching()) {
        mnuReflesh->setVisible(false);
    } else {
        mnuReflesh->setVisible(true);
        mnuReflesh->setEnabled(text);
    }
    mnuUndo->setEnabled(!gUndoText.isEmpty());
    // Keeps the watching option from being changed while gReplacing is nonzero.
    mnuOpt->setEnabled(gReplacing == 0);
    Check_TopMostSupport();
    // Opened from the keyboard, the menu hangs from the icon's lower left corner.
    if (at == MenuAt::Icon) {
        PopupMenu(mnuMain, ImgForm->mapToGlobal(QPoint(0, ImgForm->height())));
    } else {
        PopupMenu(mnuMain);
    }
}

} // namespace yurane
