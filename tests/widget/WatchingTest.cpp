/*
 * Checks how the program reacts when the clipboard changes under it, with watching switched on or
 * off by the "1" or "0" given to StartWatching. A change is made directly on the clipboard, and
 * its effect is read from gClipText, the dialog's buttons and which forms are loaded. The checks
 * follow the change without handling events in between, so a notification must have been dealt
 * with by the time the change returns. Later tests cover changes that arrive at awkward moments:
 * during a replacement, from the program's own writes, while another change is being handled, and
 * after the end.
 */
#include "ReplaceDialogFixture.h"

#include "app/clipboard/FrmClBord.h"
#include "platform/Clipboard.h"
#include "platform/Form.h"
#include "platform/MsgBox.h"
#include "platform/Screen.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QTimer>

namespace yurane::testing {
namespace {

using namespace platform;

enum class Change { Text, Clear, Picture };

class WatchingTest : public ReplaceDialogFixture {
protected:
    // What another program does to the clipboard.
    static void change(Change what) {
        switch (what) {
        case Change::Text:
            SetClipboardText(QStringLiteral("after"));
            break;
        case Change::Clear:
            ClearClipboard();
            break;
        case Change::Picture:
            // The pixels are left unset because only the kind of content matters: the clipboard
            // now holds an image and no text.
            QGuiApplication::clipboard()->setImage(QImage(4, 4, QImage::Format_RGB32));
            break;
        }
    }
};

// The open dialog after another program changed the clipboard, without any action of the user.
struct ChangeCase {
    const char* name;
    QString clipCheck;
    Change what;
    // Expected in gClipText, which keeps "before" when the new content has no text; only the
    // buttons then show that there is nothing to replace.
    QString clipText;
    bool textButtons; // "置換" and "表示" enabled
};

class ChangeTest : public WatchingTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ChangeTest, WatchingBringsTheOpenDialogUpToDate) {
    const ChangeCase& c = GetParam();
    SetClipboardText(QStringLiteral("before"));
    StartWatching(c.clipCheck);
    FrmReplaceForm& dialog = OpenDialog();

    change(c.what);

    EXPECT_EQ(gClipText, c.clipText);
    EXPECT_EQ(dialog.CmdReplace->isEnabled(), c.textButtons);
    EXPECT_EQ(dialog.CmdShow->isEnabled(), c.textButtons);
    EXPECT_TRUE(boxes.empty());
}

// With watching on, a change without text disables both buttons but leaves gClipText alone. With
// watching off neither the text nor the buttons follow, so "OffClear" still has them enabled over
// an empty clipboard.
INSTANTIATE_TEST_SUITE_P(
    Watching, ChangeTest,
    ::testing::Values(
        ChangeCase{"OnText", QStringLiteral("1"), Change::Text, QStringLiteral("after"), true},
        ChangeCase{"OnClear", QStringLiteral("1"), Change::Clear, QStringLiteral("before"), false},
        ChangeCase{"OnPicture", QStringLiteral("1"), Change::Picture, QStringLiteral("before"),
                   false},
        ChangeCase{"OffText", QStringLiteral("0"), Change::Text, QStringLiteral("before"), true},
        ChangeCase{"OffClear", QStringLiteral("0"), Change::Clear, QStringLiteral("before"), true}),
    CaseName);

class FirstChangeTest : public ReplaceDialogFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(FirstChangeTest, WatchingLoadsTheDialogAndTheViewerHidden) {
    const bool watching = GetParam();
    StartWatching(watching ? QStringLiteral("1") : QStringLiteral("0"));

    SetClipboardText(QStringLiteral("first"));

    // The change alone must load both forms when watching is on, and neither when it is off.
    EXPECT_EQ(FrmReplace.IsLoaded(), watching);
    EXPECT_EQ(FrmClBord.IsLoaded(), watching);
    EXPECT_EQ(gClipText, watching ? QStringLiteral("first") : QString());
    // The forms are looked into only when they are expected to be loaded; the arrow is for
    // reaching a form, not for asking whether there is one.
    if (watching) {
        EXPECT_FALSE(FrmReplace->Visible());
        EXPECT_FALSE(FrmClBord->Visible());
    }
    EXPECT_TRUE(boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Watching, FirstChangeTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "On" : "Off"); });

TEST_F(WatchingTest, DialogLoadedByAChangeTakesOverItsHistoryAndPosition) {
    SetClipboardText(QStringLiteral("abc"));
    StartWatching(QStringLiteral("1"));
    OpenDialog();
    Replace(QStringLiteral("b"), QStringLiteral("X"));
    // Moved before the close, so that the position found after the reload can only come from what
    // the closed dialog left behind.
    FrmReplace->Move(1500, 900);
    FrmReplace->CmdCan->click();

    SetClipboardText(QStringLiteral("next"));

    ASSERT_TRUE(FrmReplace.IsLoaded());
    EXPECT_FALSE(FrmReplace->Visible());
    EXPECT_EQ(Items(FrmReplace->CboSource), QStringList{QStringLiteral("b")});
    EXPECT_EQ(Items(FrmReplace->CboReplace), QStringList{QStringLiteral("X")});
    EXPECT_NEAR(FrmReplace->Left(), 1500, Screen.TwipsPerPixelX());
    EXPECT_NEAR(FrmReplace->Top(), 900, Screen.TwipsPerPixelY());
    EXPECT_EQ(gClipText, QStringLiteral("next"));
}

// Another program changes the clipboard while a run handles events: the buttons follow it, the
// text is not read, and the run's result then replaces whatever the clipboard holds.
class ChangeDuringRunTest : public WatchingTest, public ::testing::WithParamInterface<Change> {};

TEST_P(ChangeDuringRunTest, ButtonsFollowButTheTextIsNotRead) {
    const Change what = GetParam();
    // Every character is expected to be "a", as the replacement count equals the length and the
    // result is that many "b". The text must be long enough for the run to handle events before it
    // ends.
    const QString text = LongText();
    SetClipboardText(text);
    StartWatching(QStringLiteral("1"));
    FrmReplaceForm& dialog = OpenDialog();
    bool changed = false;
    QString clipTextThen;
    // These start with the opposite of what a text change should give, false for CmdReplace and
    // true for CmdShow, so values that were not taken over would be noticed.
    bool replaceThen = true;
    bool showThen = false;
    // A timer of 0 ms fires as soon as events are handled, which is expected inside the run
    // started by Replace below. The states are copied there because the end of the run changes
    // them again.
    QTimer::singleShot(0, [&] {
        change(what);
        changed = true;
        clipTextThen = gClipText;
        replaceThen = FrmReplace->CmdReplace->isEnabled();
        showThen = FrmReplace->CmdShow->isEnabled();
    });

    Replace(QStringLiteral("a"), QStringLiteral("b"));

    ASSERT_TRUE(changed) << "the run ended before it handled events";
    EXPECT_EQ(clipTextThen, text);
    // CmdReplace stays disabled during the run even if the clipboard has text, while CmdShow
    // depends only on whether there is text.
    EXPECT_FALSE(replaceThen);
    EXPECT_EQ(showThen, what == Change::Text);
    const QString result(text.size(), u'b');
    EXPECT_EQ(boxes, std::vector<RecordedBox>{CountBox(text.size())});
    // The run works on the text it started with, so its result overwrites "after" or the emptied
    // clipboard, and undo keeps the original text.
    EXPECT_EQ(ClipboardText(), result);
    EXPECT_EQ(gClipText, result);
    EXPECT_EQ(gUndoText, text);
    EXPECT_TRUE(dialog.CmdReplace->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Watching, ChangeDuringRunTest,
                         ::testing::Values(Change::Text, Change::Clear), [](const auto& info) {
                             return std::string(info.param == Change::Text ? "Text" : "Clear");
                         });

// The commands' own writes come back as one notification each, with the new text.
struct Seen {
    QString clipText;
    bool replaceEnabled;
    bool showEnabled;
    // EXPECT_EQ compares whole vectors of Seen, which needs this operator.
    bool operator==(const Seen&) const = default;
};

// GoogleTest finds this overload through the namespace of Seen and prints it in failures. For
// {"abcabc", false, true} the text is followed by " - show".
void PrintTo(const Seen& seen, std::ostream* os) {
    ::PrintTo(seen.clipText, os);
    *os << (seen.replaceEnabled ? " replace" : " -") << (seen.showEnabled ? " show" : " -");
}

struct OwnWriteCase {
    const char* name;
    bool undo; // else replace
    // One entry per expected notification, so an extra or a missing one fails as well as a wrong
    // state.
    std::vector<Seen> seen;
};

class OwnWriteTest : public ReplaceDialogFixture,
                     public ::testing::WithParamInterface<OwnWriteCase> {};

TEST_P(OwnWriteTest, ReplaceDoesNotReadItsOwnWriteUndoReadsItBack) {
    const OwnWriteCase& c = GetParam();
    SetClipboardText(QStringLiteral("abcabc"));
    StartWatching(QStringLiteral("1"));
    FrmReplaceForm& dialog = OpenDialog();
    // Undo needs an earlier replacement. It runs before the connection is made, so that its own
    // notification is not recorded.
    if (c.undo) {
        Replace(QStringLiteral("bc"), QStringLiteral("X"));
    }
    std::vector<Seen> seen;
    // Connected after the icon window's hook, so it sees each notification once handled.
    QObject::connect(&Clipboard(), &ClipboardBinding::Changed, &dialog, [&] {
        seen.push_back({gClipText, dialog.CmdReplace->isEnabled(), dialog.CmdShow->isEnabled()});
    });

    if (c.undo) {
        dialog.CmdUndo->click();
    } else {
        Replace(QStringLiteral("bc"), QStringLiteral("X"));
    }

    EXPECT_EQ(seen, c.seen);
    EXPECT_EQ(gClipText, ClipboardText());
    EXPECT_TRUE(dialog.CmdReplace->isEnabled());
}

// Replace writes "aXaX", but when the notification comes gClipText is still "abcabc" and
// CmdReplace is disabled: the run has not finished. Undo's notification already finds the restored
// text and an enabled button.
INSTANTIATE_TEST_SUITE_P(
    Watching, OwnWriteTest,
    ::testing::Values(OwnWriteCase{"Replace", false, {{QStringLiteral("abcabc"), false, true}}},
                      OwnWriteCase{"Undo", true, {{QStringLiteral("abcabc"), true, true}}}),
    CaseName);

TEST_F(WatchingTest, ChangeWhileTheFirstIsHandledIsDropped) {
    // ReplTop is not a number, so loading the dialog shows a box, and that gives the test a moment
    // in the middle of handling the first change.
    WriteSettings({QStringLiteral("[Options]"), QStringLiteral("ClipCheck=1"),
                   QStringLiteral("[Position]"), QStringLiteral("ReplTop=abc"),
                   QStringLiteral("ReplLeft=300")});
    Start();
    // The first change loads the dialog, whose load reports the bad position in a box; another
    // program changes the clipboard while the box is open.
    QString clipTextInBox = QStringLiteral("unset");
    // This handler adds the box to the list itself. The nested change must leave gClipText empty
    // while the box is open, and the starting value "unset" shows whether the handler ran at all.
    OnMsgBox([&](const QString& text, int style) {
        boxes.push_back({text, style});
        SetClipboardText(QStringLiteral("second"));
        clipTextInBox = gClipText;
        return vbOK;
    });

    SetClipboardText(QStringLiteral("first"));

    // Exactly one box: had the second change been handled as well, it could have started another
    // load and another report.
    EXPECT_EQ(boxes,
              (std::vector<RecordedBox>{{QStringLiteral("型が一致しません。"), vbInformation}}));
    EXPECT_TRUE(clipTextInBox.isEmpty());
    // The first notification goes on and reads what the clipboard holds by then.
    EXPECT_EQ(gClipText, QStringLiteral("second"));
    ASSERT_TRUE(FrmReplace.IsLoaded());
    EXPECT_FALSE(FrmReplace->Visible());
}

TEST_F(WatchingTest, NoNotificationAfterTheProgramHasEnded) {
    SetClipboardText(QStringLiteral("before"));
    StartWatching(QStringLiteral("1"));
    OpenDialog();
    ChooseFromMenu(QStringLiteral("終了(&X)"));
    // The end must have been recorded before the next change is made; otherwise the checks below
    // would say nothing about a finished program.
    ASSERT_EQ(endings, 1);

    SetClipboardText(QStringLiteral("after"));

    EXPECT_EQ(gClipText, QStringLiteral("before"));
    // The late change must neither be read nor load a form again.
    EXPECT_EQ(FormSlot::LoadedCount(), 0);
}

} // namespace
} // namespace yurane::testing
