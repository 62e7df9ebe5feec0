/*
 * Shows gClipText in a scrolling view and keeps the replace dialog's show and hide buttons in step
 * with whether the viewer is open. Painting swaps the buttons one way and unloading swaps them
 * back. Refreshing reads the clipboard into gClipText and then goes through the replace dialog's
 * CmdShow_Click.
 */
#include "app/clipboard/FrmClBord.h"

#include "app/ModMain.h"
#include "app/ModPlacement.h"
#include "app/iconwin/FrmMain.h"
#include "app/replace/FrmReplace.h"
#include "platform/Clipboard.h"
#include "platform/Controls.h"
#include "platform/Errors.h"
#include "platform/MsgBox.h"
#include "platform/Screen.h"

#include <QMenuBar>

namespace yurane {

using namespace platform;

FrmClBordForm::FrmClBordForm()
    : Form(QStringLiteral("FrmClBord"),
           {.frame = FormFrame::Sizable, .showInTaskbar = false, .withMenuBar = true}) {
    setWindowTitle(QStringLiteral("ゆらね（ｸﾘｯﾌﾟﾎﾞｰﾄﾞ表示）"));

    QMenu* file = MenuBar()->addMenu(QStringLiteral("ﾌｧｲﾙ(&F)"));
    mnuFIle = file->menuAction();
    mnuEnd = AddMenuItem(file, QStringLiteral("閉じる(&C)"), [this] { mnuEnd_Click(); });
    QMenu* view = MenuBar()->addMenu(QStringLiteral("表示(&V)"));
    mnuView = view->menuAction();
    mnuReflesh =
        AddMenuItem(view, QStringLiteral("最新の情報に更新(&R)"), [this] { mnuReflesh_Click(); });

    // Its own view, not QPlainTextEdit: that lays out every line when its text is set, which
    // takes seconds for a large clipboard text even while the viewer is hidden.
    TxtClBord = new TextView(Client());
    TxtClBord->setAccessibleName(windowTitle()); // the window's one control
    TxtClBord->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TxtClBord->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A starting size: Form_Resize replaces it with that of the client area.
    PlaceTwips(TxtClBord, 0, 0, 6615, 6015);

    SetClientSizeTwips(6765, 3015);
}

void FrmClBordForm::Form_Load() {
    Restore_Position(*this, QStringLiteral("ClipTop"), QStringLiteral("ClipLeft"),
                     OnNotANumber::Centre);
    SetIcon(FrmMain->Icon());
}

// CmdShow and CmdHide take turns: this leaves just CmdHide visible, and Form_Unload reverses it.
void FrmClBordForm::Form_Paint() {
    FrmReplace->CmdShow->setVisible(false);
    FrmReplace->CmdHide->setVisible(true);
}

void FrmClBordForm::Form_Resize() {
    TxtClBord->resize(Screen.ToPixelsX(ScaleWidth()), Screen.ToPixelsY(ScaleHeight()));
}

// The position is saved before the buttons change, while the form still has its coordinates.
void FrmClBordForm::Form_Unload() {
    Save_Position(*this, QStringLiteral("ClipTop"), QStringLiteral("ClipLeft"));
    FrmReplace->CmdShow->setVisible(true);
    FrmReplace->CmdHide->setVisible(false);
}

void FrmClBordForm::mnuEnd_Click() {
    Unload(FrmClBord);
}

void FrmClBordForm::mnuReflesh_Click() {
    // An error in GetText skips CmdShow_Click and leaves gClipText as it was; the user gets the
    // error's description in a message box.
    OnErrorGoTo(
        [] {
            gClipText = Clipboard().GetText(vbCFText);
            FrmReplace->CmdShow_Click();
        },
        [](const QString& description) {
            gMsgResult = static_cast<int16_t>(MsgBox(description, vbInformation));
        });
}

} // namespace yurane
