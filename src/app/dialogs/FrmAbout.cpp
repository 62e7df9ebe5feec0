/*
 * Builds a small fixed window and fills in its text on load from gAppName and gAppVersion, which
 * Main sets at start. The icon is not set here: the icon window's menu command puts it into Image1
 * before showing the form.
 */
#include "app/dialogs/FrmAbout.h"

#include "core/AppInfo.h"

#include "app/ModMain.h"
#include "platform/Screen.h"

#include <algorithm>

namespace yurane {

using namespace platform;

namespace {

const QString kNotice = QStringLiteral("Copyright (C) 2026 ゆらね developers");
const QString kMail = QStringLiteral("yurane@example.org");
const QString kWeb = QStringLiteral("https://yurane.example.org/");

} // namespace

FrmAboutForm::FrmAboutForm()
    : Form(QStringLiteral("FrmAbout"),
           {.frame = FormFrame::Fixed, .showInTaskbar = false, .centredWhenShown = true}) {
    setWindowTitle(QStringLiteral("バージョン情報"));
    setFixedSize(Screen.ToPixelsX(5040), Screen.ToPixelsY(1440));

    CmdOk = new QPushButton(QStringLiteral("OK"), Client());
    PlaceTwips(CmdOk, 4200, 120, 735, 375);
    CmdOk->setAutoDefault(false);
    OnClick(CmdOk, [this] { cmdOK_Click(); });
    LblVerInfo = new Label(QString(), Client());
    LblVerInfo->setFrameStyle(QFrame::Box | QFrame::Plain);
    LblVerInfo->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    PlaceTwips(LblVerInfo, 600, 120, 3495, 1215);
    Image1 = new Image(Client());
    PlaceTwips(Image1, 50, 120, 480, 480);
    Image1->setAccessibleName(appTitle()); // the program's icon
    CmdOk->setFocus();
}

void FrmAboutForm::Form_Load() {
    const QString cr(QChar(u'\r'));
    LblVerInfo->SetCaption(gAppName + QStringLiteral("  Version ") + gAppVersion + cr + cr +
                           kNotice + cr + QStringLiteral("<< ") + kMail + QStringLiteral(" >>") +
                           cr + cr + kWeb + cr);
    // The window grows to fit the caption but does not shrink. At 15 twips a pixel, a label still
    // at its designed size ends at pixel 88 (8 + 81 - 1); with 7 pixels of margin that makes 95,
    // so the height of 96 stays.
    setFixedHeight(std::max(height(), LblVerInfo->geometry().bottom() + Screen.ToPixelsY(105)));
}

void FrmAboutForm::cmdOK_Click() {
    Unload(FrmAbout);
}

} // namespace yurane
