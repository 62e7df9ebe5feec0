/*
 * Checks that the controls listed for the program's five forms carry the caption, tooltip and
 * place written down for them in one table. A row holds a function that fetches its control, so
 * building the table touches no form; the form is loaded when the test calls that function, after
 * Start(). The expected rectangle is turned from twips into a QRect by TwipsRect and compared with
 * the control's geometry(), which is relative to the parent widget. For labels whose row says so,
 * the height is a lower bound.
 */
#include "ProgramFixture.h"

#include "app/clipboard/FrmClBord.h"
#include "app/dialogs/FrmAbout.h"
#include "app/dialogs/FrmOpt.h"
#include "app/iconwin/FrmMain.h"
#include "app/replace/FrmReplace.h"
#include "platform/Controls.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QPlainTextEdit>

#include <functional>
#include <optional>

namespace yurane::testing {
namespace {

using namespace platform;

// One control of a form's layout table: its caption (or edit text), tooltip and rectangle in
// twips. A label may be taller than its row where the font's lines need it.
struct LayoutRow {
    const char* name;
    std::function<QWidget*()> control; // loads its form hidden, as any reference does
    std::optional<QString> caption;    // nullopt: set at load, and tested with its load
    QString toolTip;
    float left, top, width, height;
    // Loosens the height check alone: the corner and the width must still match exactly. A row
    // that leaves it out demands the exact height too.
    bool growsInHeight = false;
};

// Reads the text a control shows by trying one widget class after another. Label is asked before
// QLabel, so a control that is both is read through Caption() and not through text(). The two can
// differ: the about box's caption is parted by carriage returns, its text() by line feeds.
QString captionOf(const QWidget* control) {
    if (const auto* label = qobject_cast<const Label*>(control)) {
        return label->Caption();
    }
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        return label->text();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
        return button->text();
    }
    if (const auto* frame = qobject_cast<const QGroupBox*>(control)) {
        return frame->title();
    }
    if (const auto* combo = qobject_cast<const QComboBox*>(control)) {
        return combo->currentText();
    }
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(control)) {
        return text->toPlainText();
    }
    // A control of none of these classes gives a null string, which QString counts as equal to an
    // empty one.
    return {};
}

// A caption given as {} is an empty optional, just like std::nullopt, so the caption of that row
// is not compared. A tooltip given as {} is an empty string and is compared: the control must have
// none. Positions count from the parent's corner, so the option buttons at 240 stand 240 twips
// inside FraClipCheck, not inside the form. CmdShow and CmdHide are expected in the same
// rectangle.
const LayoutRow kLayout[] = {
    {"FrmMain_ImgForm",
     [] { return FrmMain->ImgForm; },
     {},
     QStringLiteral("ゆらね　～ｸﾘｯﾌﾟﾎﾞｰﾄﾞ文字列置換～"),
     0,
     0,
     480,
     480},
    {"FrmMain_CboSource",
     [] { return FrmMain->CboSource; },
     QStringLiteral("Combo1"),
     {},
     120,
     1080,
     735,
     300},
    {"FrmMain_CboReplace",
     [] { return FrmMain->CboReplace; },
     QStringLiteral("Combo2"),
     {},
     1320,
     1080,
     735,
     300},

    {"FrmReplace_LblSource",
     [] { return FrmReplace->LblSource; },
     QStringLiteral("検索する文字列："),
     {},
     120,
     250,
     1335,
     255,
     true},
    {"FrmReplace_CboSource", [] { return FrmReplace->CboSource; }, {}, {}, 1560, 240, 3615, 300},
    {"FrmReplace_Label1",
     [] { return FrmReplace->Label1; },
     QStringLiteral("置換後の文字列："),
     {},
     120,
     610,
     1455,
     255,
     true},
    {"FrmReplace_CboReplace", [] { return FrmReplace->CboReplace; }, {}, {}, 1560, 600, 3615, 300},
    {"FrmReplace_CmdShow", [] { return FrmReplace->CmdShow; }, QStringLiteral("表示"),
     QStringLiteral("ｸﾘｯﾌﾟﾎﾞｰﾄﾞの内容を表示します"), 120, 1080, 855, 375},
    {"FrmReplace_CmdHide", [] { return FrmReplace->CmdHide; }, QStringLiteral("非表示"),
     QStringLiteral("ｸﾘｯﾌﾟﾎﾞｰﾄﾞ内容表示画面を閉じます。"), 120, 1080, 855, 375},
    {"FrmReplace_CmdReflesh", [] { return FrmReplace->CmdReflesh; }, QStringLiteral("更新"),
     QStringLiteral("ｸﾘｯﾌﾟﾎﾞｰﾄﾞの情報を取得します"), 1080, 1080, 975, 375},
    {"FrmReplace_CmdReplace", [] { return FrmReplace->CmdReplace; }, QStringLiteral("置換"),
     QStringLiteral("ｸﾘｯﾌﾟﾎﾞｰﾄﾞ内の文字列を置換します"), 2160, 1080, 975, 375},
    {"FrmReplace_CmdUndo", [] { return FrmReplace->CmdUndo; }, QStringLiteral("元に戻す"),
     QStringLiteral("置換した文字列を元に戻します"), 3240, 1080, 975, 375},
    {"FrmReplace_CmdCan", [] { return FrmReplace->CmdCan; }, QStringLiteral("閉じる"),
     QStringLiteral("閉じる"), 4320, 1080, 855, 375},

    {"FrmClBord_TxtClBord", [] { return FrmClBord->TxtClBord; }, {}, {}, 0, 0, 6615, 6015},

    {"FrmOpt_Label1",
     [] { return FrmOpt->Label1; },
     QStringLiteral("ｸﾘｯﾌﾟﾎﾞｰﾄﾞの状態を監視し内容が変わった際、自動的に、ゆらねに反映するか否か"
                    "を設定します。"),
     {},
     240,
     120,
     4095,
     375,
     true},
    {"FrmOpt_FraClipCheck",
     [] { return FrmOpt->FraClipCheck; },
     QStringLiteral("ｸﾘｯﾌﾟﾎﾞｰﾄﾞ監視"),
     {},
     120,
     600,
     4455,
     855},
    {"FrmOpt_OptClCheck1",
     [] { return FrmOpt->OptClCheck[1]; },
     QStringLiteral("監視する"),
     {},
     240,
     240,
     3495,
     255},
    {"FrmOpt_OptClCheck0",
     [] { return FrmOpt->OptClCheck[0]; },
     QStringLiteral("監視しない"),
     {},
     240,
     480,
     3015,
     255},
    {"FrmOpt_Label2",
     [] { return FrmOpt->Label2; },
     QStringLiteral("監視しないを設定した場合は「最新の情報に更新」や「更新」を選択したﾀｲﾐﾝｸﾞで"
                    "ｸﾘｯﾌﾟﾎﾞｰﾄﾞの内容を取得し反映します。"),
     {},
     480,
     1560,
     3975,
     615,
     true},
    {"FrmOpt_PicOpt", [] { return FrmOpt->PicOpt; }, {}, {}, -600, 2640, 5295, 615},
    {"FrmOpt_CmdOk", [] { return FrmOpt->CmdOk; }, QStringLiteral("OK"), {}, 3120, 120, 975, 375},
    {"FrmOpt_CmdCan",
     [] { return FrmOpt->CmdCan; },
     QStringLiteral("ｷｬﾝｾﾙ"),
     {},
     4200,
     120,
     975,
     375},

    {"FrmAbout_CmdOk",
     [] { return FrmAbout->CmdOk; },
     QStringLiteral("OK"),
     {},
     4200,
     120,
     735,
     375},
    {"FrmAbout_LblVerInfo",
     [] { return FrmAbout->LblVerInfo; },
     std::nullopt,
     {},
     600,
     120,
     3495,
     1215,
     true},
    {"FrmAbout_Image1", [] { return FrmAbout->Image1; }, {}, {}, 50, 120, 480, 480},
};

class LayoutTest : public ProgramFixture, public ::testing::WithParamInterface<LayoutRow> {};

// The program must be started before row.control() runs, since that call loads the form. At 15
// twips to a pixel, for example, the row of CmdShow with 120, 1080, 855, 375 asks for a corner at
// (8, 72) and a size of 57 by 25 pixels.
TEST_P(LayoutTest, ControlStandsWhereItsLayoutTableSays) {
    const LayoutRow& row = GetParam();
    Start();
    const QWidget* control = row.control();
    if (row.caption) {
        EXPECT_EQ(captionOf(control), *row.caption);
    }
    EXPECT_EQ(control->toolTip(), row.toolTip);
    const QRect expected = TwipsRect(row.left, row.top, row.width, row.height);
    const QRect actual = control->geometry();
    EXPECT_EQ(actual.topLeft(), expected.topLeft());
    EXPECT_EQ(actual.width(), expected.width());
    // At that scale 255 twips are 17 pixels: a label that may grow passes with 20, while
    // OptClCheck1, whose row has the same height, must have exactly 17.
    if (row.growsInHeight) {
        EXPECT_GE(actual.height(), expected.height());
    } else {
        EXPECT_EQ(actual.height(), expected.height());
    }
}

// Must stay below kLayout: namespace objects of one file are initialised from top to bottom, and
// ValuesIn copies the rows at this point.
INSTANTIATE_TEST_SUITE_P(Forms, LayoutTest, ::testing::ValuesIn(kLayout), CaseName);

} // namespace
} // namespace yurane::testing
