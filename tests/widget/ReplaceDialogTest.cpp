/*
 * Works the replace dialog through its own buttons and fields inside a started program, and checks
 * what ends up in its controls, in gClipText, in the hidden viewer and in the icon window's lists.
 * What a button shows depends on which step ran last: the load, a paint or a press of "更新"; the
 * tests stop between these steps to tell them apart. The program is started before a test opens
 * the dialog or assigns a global, because the start sets the globals itself.
 */
#include "ReplaceDialogFixture.h"

#include "app/clipboard/FrmClBord.h"
#include "platform/Clipboard.h"
#include "platform/MsgBox.h"

#include <QLineEdit>
#include <QTest>

#include <optional>

namespace yurane::testing {
namespace {

using namespace platform;

using ReplaceDialogTest = ReplaceDialogFixture;

// Compared with the viewer's entire text, so a change of wording or of a full-width character in
// the program's message has to be made here as well.
const QString kCannotRead =
    QStringLiteral("<<表示できません>>　・クリップボードからテキストを取得できませんでした。");

// The dialog's controls after it has opened and painted, by what the clipboard holds, the
// watching setting and the undo buffer.
struct ButtonStateCase {
    const char* name;
    std::optional<QString> clipboard; // nullopt: no text on it
    QString clipCheck;                // as Get_ClipInfo finds it
    QString undoText;
    // In the rows below, "置換" and "表示" follow the clipboard alone, "更新" is visible unless
    // clipCheck is exactly "1", and undo is enabled where undoText is not empty.
    bool replaceEnabled;
    bool showEnabled;
    bool refreshVisible; // "更新", and the viewer's "表示(&V)" menu with it
    bool undoEnabled;
};

class ButtonStateTest : public ReplaceDialogFixture,
                        public ::testing::WithParamInterface<ButtonStateCase> {};

TEST_P(ButtonStateTest, ControlsFollowTheClipboardWatchingAndUndoBuffer) {
    const ButtonStateCase& c = GetParam();
    if (c.clipboard) {
        SetClipboardText(*c.clipboard);
    }
    StartWatching(QStringLiteral("0"));
    // Assigned after the start, which reads the setting and empties the undo text and would
    // overwrite both. Going past the settings file also puts the empty string and "1 " into
    // gClipCheck exactly as the row has them.
    gClipCheck = c.clipCheck;
    gUndoText = c.undoText;

    FrmReplaceForm& dialog = OpenDialog();

    ASSERT_TRUE(dialog.Visible());
    EXPECT_EQ(dialog.focusWidget(), dialog.CboSource);
    EXPECT_EQ(dialog.CmdReplace->isEnabled(), c.replaceEnabled);
    EXPECT_EQ(dialog.CmdShow->isEnabled(), c.showEnabled);
    EXPECT_TRUE(dialog.CmdShow->isVisible());
    EXPECT_FALSE(dialog.CmdHide->isVisible());
    EXPECT_EQ(dialog.CmdReflesh->isVisible(), c.refreshVisible);
    EXPECT_EQ(FrmClBord->mnuView->isVisible(), c.refreshVisible);
    EXPECT_EQ(dialog.CmdUndo->isEnabled(), c.undoEnabled);
    // Opening the dialog has already read the clipboard. Without text the expected value is a null
    // QString, which compares equal to an empty one.
    EXPECT_EQ(gClipText, c.clipboard.value_or(QString()));
    // The viewer is loaded along with the dialog but stays hidden, which is why CmdShow is the
    // visible one of the pair and CmdHide is not.
    EXPECT_TRUE(FrmClBord.IsLoaded());
    EXPECT_FALSE(FrmClBord->Visible());
    EXPECT_TRUE(boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    ReplaceDialog, ButtonStateTest,
    ::testing::Values(
        ButtonStateCase{"TextWatching",
                        QStringLiteral("abc"),
                        QStringLiteral("1"),
                        {},
                        true,
                        true,
                        false,
                        false},
        ButtonStateCase{"TextNotWatchingWithUndo", QStringLiteral("abc"), QStringLiteral("0"),
                        QStringLiteral("old"), true, true, true, true},
        ButtonStateCase{
            "NoTextWatching", std::nullopt, QStringLiteral("1"), {}, false, false, false, false},
        ButtonStateCase{"NoTextNotWatchingWithUndo", std::nullopt, QStringLiteral("0"),
                        QStringLiteral("old"), false, false, true, true},
        // Only exactly "1" means watching.
        ButtonStateCase{
            "EmptySettingIsOff", QStringLiteral("abc"), QString(), {}, true, true, true, false},
        ButtonStateCase{"OtherSettingIsOff",
                        QStringLiteral("abc"),
                        QStringLiteral("1 "),
                        {},
                        true,
                        true,
                        true,
                        false}),
    CaseName);

// Get() loads the dialog without showing it, so the first two checks see the state before any
// paint. The test puts no text on the clipboard, and the paint then turns CmdShow from enabled to
// disabled.
TEST_F(ReplaceDialogTest, ShowIsEnabledAtLoadAndFollowsTheClipboardFromTheFirstPaint) {
    StartWatching(QStringLiteral("1"));
    FrmReplaceForm& dialog = FrmReplace.Get();
    EXPECT_FALSE(dialog.CmdReplace->isEnabled());
    EXPECT_TRUE(dialog.CmdShow->isEnabled());

    dialog.Show();
    ProcessEvents();
    EXPECT_FALSE(dialog.CmdShow->isEnabled());
}

// Form_Paint follows what the window system shows, not the children's own repaints (a caret's
// blink): with watching off, only an uncover brings the buttons up to date.
TEST_F(ReplaceDialogTest, OnlyAnUncoverRunsFormPaintNotAChildsRepaint) {
    SetClipboardText(QStringLiteral("text"));
    StartWatching(QStringLiteral("0"));
    FrmReplaceForm& dialog = OpenDialog();
    // The button has to be enabled here, or finding it disabled at the end would prove nothing.
    ASSERT_TRUE(dialog.CmdReplace->isEnabled());
    ClearClipboard();

    dialog.CboSource->lineEdit()->repaint();
    dialog.CboReplace->repaint();
    ProcessEvents();
    EXPECT_TRUE(dialog.CmdReplace->isEnabled());

    // Until this call the button still shows the state from before ClearClipboard.
    Uncover(&dialog);
    EXPECT_FALSE(dialog.CmdReplace->isEnabled());
}

// "更新" with watching off: a repaint only sets the controls, "更新" also reads the text.
struct RefreshCase {
    const char* name;
    std::optional<QString> clipboard; // what another program left; nullopt: no text
    bool readFails;
    // Finding no text differs from finding an empty one: NoText keeps "before" from the opening,
    // while EmptyText overwrites it with an empty string and leaves "置換" enabled.
    QString clipText;   // after "更新"
    // Empty even in the NewText row: "更新" does not pass the new text on to the hidden viewer, only
    // the message of a failed read.
    QString viewerText; // the hidden viewer's text after "更新"
    bool textOffered;   // "表示", and "置換" until "更新"
    bool replaceAfterRefresh;
};

class RefreshTest : public ReplaceDialogFixture,
                    public ::testing::WithParamInterface<RefreshCase> {};

TEST_P(RefreshTest, RepaintSetsTheControlsAndRefreshReadsTheText) {
    const RefreshCase& c = GetParam();
    SetClipboardText(QStringLiteral("before"));
    StartWatching(QStringLiteral("0"));
    FrmReplaceForm& dialog = OpenDialog();
    if (c.clipboard) {
        SetClipboardText(*c.clipboard);
    } else {
        ClearClipboard();
    }
    // Set only after the dialog has opened, so that the opening itself reads "before" successfully
    // and there is an older text to keep.
    SetReadFails(c.readFails);

    Uncover(&dialog);
    // The uncover has already adjusted the buttons to the new clipboard, yet gClipText still holds
    // the text read at the opening.
    EXPECT_EQ(gClipText, QStringLiteral("before"));
    EXPECT_EQ(dialog.CmdReplace->isEnabled(), c.textOffered);

    dialog.CmdReflesh->click();
    EXPECT_EQ(gClipText, c.clipText);
    EXPECT_EQ(FrmClBord->TxtClBord->toPlainText(), c.viewerText);
    EXPECT_EQ(dialog.CmdReplace->isEnabled(), c.replaceAfterRefresh);
    EXPECT_EQ(dialog.CmdShow->isEnabled(), c.textOffered);
    // Matters most for ReadFails, where the clipboard still offers text: "置換" is enabled after the
    // uncover, disabled by "更新", and must not be enabled again by a later paint that sees only
    // that text is there.
    dialog.update();
    ProcessEvents();
    EXPECT_EQ(dialog.CmdReplace->isEnabled(), c.replaceAfterRefresh) << "after a repaint";
    EXPECT_TRUE(boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    ReplaceDialog, RefreshTest,
    ::testing::Values(
        RefreshCase{
            "NewText", QStringLiteral("after"), false, QStringLiteral("after"), {}, true, true},
        RefreshCase{"NoText", std::nullopt, false, QStringLiteral("before"), {}, false, false},
        RefreshCase{"EmptyText", QString(), false, QString(), {}, true, true},
        // The owner does not deliver: the viewer says so, and the old text, kept in gClipText,
        // is not replaced over the owner's text.
        RefreshCase{"ReadFails", QStringLiteral("after"), true, QStringLiteral("before"),
                    kCannotRead, true, false}),
    CaseName);

// The history goes to the icon window's hidden lists while the dialog is closed, and comes back.
class HistoryCarryOverTest : public ReplaceDialogFixture,
                             public ::testing::WithParamInterface<bool> {};

// The newest string comes first and a repeated one is listed once: the replacements X, X, y give
// the list y, X. The source "zz" occurs neither in "abcabc" nor in what the first two runs make of
// it, and is recorded all the same.
TEST_P(HistoryCarryOverTest, ListsComeBackInOrderWithEmptyEditFields) {
    const bool closeBox = GetParam();
    SetClipboardText(QStringLiteral("abcabc"));
    StartWatching(QStringLiteral("1"));
    OpenDialog();
    Replace(QStringLiteral("bc"), QStringLiteral("X"));
    Replace(QStringLiteral("a"), QStringLiteral("X"));
    Replace(QStringLiteral("zz"), QStringLiteral("y"));
    const QStringList sources{QStringLiteral("zz"), QStringLiteral("a"), QStringLiteral("bc")};
    const QStringList replacements{QStringLiteral("y"), QStringLiteral("X")};

    if (closeBox) {
        FrmReplace->close();
    } else {
        FrmReplace->CmdCan->click();
    }
    // The lists are read from FrmMain only once the dialog is unloaded, since that is when they
    // are handed over.
    ASSERT_FALSE(FrmReplace.IsLoaded());
    EXPECT_EQ(Items(FrmMain->CboSource), sources);
    EXPECT_EQ(Items(FrmMain->CboReplace), replacements);

    FrmReplaceForm& dialog = OpenDialog();
    EXPECT_EQ(Items(dialog.CboSource), sources);
    EXPECT_EQ(Items(dialog.CboReplace), replacements);
    EXPECT_TRUE(dialog.CboSource->currentText().isEmpty());
    EXPECT_TRUE(dialog.CboReplace->currentText().isEmpty());
    // The entries are moved back, not copied: once the dialog has them, the icon window's lists
    // are empty.
    EXPECT_EQ(FrmMain->CboSource->count(), 0);
    EXPECT_EQ(FrmMain->CboReplace->count(), 0);
}

INSTANTIATE_TEST_SUITE_P(ReplaceDialog, HistoryCarryOverTest, ::testing::Bool(),
                         [](const auto& info) {
                             return std::string(info.param ? "CloseBox" : "CloseButton");
                         });

TEST_F(ReplaceDialogTest, SavedTopNotANumberIsReportedAndTheDialogOpensWithoutHistory) {
    SetClipboardText(QStringLiteral("abc"));
    StartWatching(QStringLiteral("0"));
    OpenDialog();
    Replace(QStringLiteral("b"), QStringLiteral("X"));
    FrmReplace->CmdCan->click();
    // Drops whatever the replace run reported, so that the comparison below sees only the boxes of
    // the second opening.
    boxes.clear();
    // Written after the dialog has closed, so that nothing saved on closing can replace the bad
    // value. Only ReplTop is not a number; ReplLeft is valid, and one box is expected.
    WriteSettings({QStringLiteral("[Options]"), QStringLiteral("ClipCheck=0"),
                   QStringLiteral("[Position]"), QStringLiteral("ReplTop=abc"),
                   QStringLiteral("ReplLeft=300")});
    ClearClipboard();

    FrmReplaceForm& dialog = OpenDialog();

    EXPECT_EQ(boxes,
              (std::vector<RecordedBox>{{QStringLiteral("型が一致しません。"), vbInformation}}));
    EXPECT_TRUE(dialog.Visible());
    // The run above put "b" and "X" into the history, so empty lists mean that the error kept them
    // from coming back, not that there was nothing to bring.
    EXPECT_EQ(dialog.CboSource->count(), 0);
    EXPECT_EQ(dialog.CboReplace->count(), 0);
    // Set by the first paint.
    EXPECT_FALSE(dialog.CmdReplace->isEnabled());
    // CmdShow is enabled at load, so finding it disabled shows that the paint still ran after the
    // reported error.
    EXPECT_FALSE(dialog.CmdShow->isEnabled());
    EXPECT_TRUE(dialog.CmdReflesh->isVisible());
}

// Typed text is taken as typed: the history offers no completion, which would ignore case.
TEST_F(ReplaceDialogTest, TypingTheBeginningOfAnEarlierStringKeepsWhatWasTyped) {
    StartWatching(QStringLiteral("1"));
    SetClipboardText(QStringLiteral("abcABCab"));
    FrmReplaceForm& dialog = OpenDialog();
    Replace(QStringLiteral("ABC"), QStringLiteral("x"));
    // Empties the field first, so that the final text can come only from the keys.
    dialog.CboSource->setEditText({});
    dialog.CboSource->setFocus();
    // Real key events are needed, because a combo box completes while the user types and not on
    // setEditText. "ab" matches the start of the recorded "ABC" only when case is ignored.
    QTest::keyClicks(dialog.CboSource, QStringLiteral("ab"));
    EXPECT_EQ(dialog.CboSource->currentText(), QStringLiteral("ab"));
}

} // namespace
} // namespace yurane::testing
