/*
 * Lets the user switch clipboard watching on or off. Form_Load turns gClipCheck into a checked
 * button; OK turns the checked button back into gClipCheck, saves it and applies it to the
 * clipboard reader and the replace dialog. Cancel closes the form without touching any of these.
 */
#include "app/dialogs/FrmOpt.h"

#include "app/ModMain.h"
#include "app/replace/FrmReplace.h"
#include "platform/Clipboard.h"
#include "platform/Screen.h"

#include <cstdint>

namespace yurane {

using namespace platform;

FrmOptForm::FrmOptForm()
    : Form(QStringLiteral("FrmOpt"),
           {.frame = FormFrame::Fixed, .showInTaskbar = false, .centredWhenShown = true}) {
    setWindowTitle(QStringLiteral("ゆらねの設定"));
    setFixedSize(Screen.ToPixelsX(4680), Screen.ToPixelsY(3195));

    PicOpt = new QFrame(Client());
    PicOpt->setFrameStyle(QFrame::Box | QFrame::Plain);
    // The strip starts left of the window and is wider than it: only its top edge shows, a
    // line above the buttons across the whole dialog.
    PlaceTwips(PicOpt, -600, 2640, 5295, 615);
    // The buttons are children of the strip, so their left is measured from its edge at -600: 3120
    // puts OK about 2520 twips into the window.
    CmdOk = new QPushButton(QStringLiteral("OK"), PicOpt);
    PlaceTwips(CmdOk, 3120, 120, 975, 375);
    CmdCan = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), PicOpt);
    PlaceTwips(CmdCan, 4200, 120, 975, 375);
    for (QPushButton* button : {CmdOk, CmdCan}) {
        button->setAutoDefault(false);
    }
    OnClick(CmdOk, [this] { cmdOK_Click(); });
    OnClick(CmdCan, [this] { CmdCan_Click(); });

    FraClipCheck = new QGroupBox(QStringLiteral("ｸﾘｯﾌﾟﾎﾞｰﾄﾞ監視"), Client());
    PlaceTwips(FraClipCheck, 120, 600, 4455, 855);
    OptClCheck[1] = new OptionButton(QStringLiteral("監視する"), FraClipCheck);
    PlaceTwips(OptClCheck[1], 240, 240, 3495, 255);
    OptClCheck[0] = new OptionButton(QStringLiteral("監視しない"), FraClipCheck);
    PlaceTwips(OptClCheck[0], 240, 480, 3015, 255);
    OptClCheck[0]->setChecked(true);

    Label1 = new Label(QStringLiteral("ｸﾘｯﾌﾟﾎﾞｰﾄﾞの状態を監視し内容が変わった際、自動的に、"
                                      "ゆらねに反映するか否かを設定します。"),
                       Client());
    PlaceTwips(Label1, 240, 120, 4095, 375);
    Label2 = new Label(QStringLiteral("監視しないを設定した場合は「最新の情報に更新」や「更新」を"
                                      "選択したﾀｲﾐﾝｸﾞでｸﾘｯﾌﾟﾎﾞｰﾄﾞの内容を取得し反映します。"),
                       Client());
    PlaceTwips(Label2, 480, 1560, 3975, 615);

    // The keyboard order runs from the buttons to the group, and reaches the \"off\" choice before
    // the \"on\" choice that is placed above it.
    setTabOrder(CmdOk, CmdCan);
    setTabOrder(CmdCan, FraClipCheck);
    setTabOrder(FraClipCheck, OptClCheck[0]);
    setTabOrder(OptClCheck[0], OptClCheck[1]);
    CmdOk->setFocus();
}

void FrmOptForm::Form_Load() {
    // This test keeps the index within the two buttons; other text selects watching, the same
    // default the icon window uses.
    if (gClipCheck == QStringLiteral("0") || gClipCheck == QStringLiteral("1")) {
        OptClCheck[static_cast<std::size_t>(gClipCheck.toInt())]->setChecked(true);
    } else {
        OptClCheck[1]->setChecked(true);
    }
}

void FrmOptForm::cmdOK_Click() {
    for (uint8_t i = 0; i <= 1; ++i) {
        if (OptClCheck[i]->isChecked()) {
            gClipCheck = QString::number(i);
            Set_Ini(QStringLiteral("Options"), QStringLiteral("ClipCheck"), gClipCheck);
            break;
        }
    }
    // Watching() reads gClipCheck, so this has to come after the loop has stored the new choice.
    Clipboard().ReadAhead(Watching());
    // Changes reported while watching was off were ignored, so switching it on rereads the
    // clipboard at once.
    FrmReplace->Get_ClipInfo(Watching() ? FrmReplaceForm::RereadClipboard
                                        : FrmReplaceForm::ControlsOnly);
    Unload(FrmOpt);
}

void FrmOptForm::CmdCan_Click() {
    Unload(FrmOpt);
}

} // namespace yurane
