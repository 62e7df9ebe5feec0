/*
 * Drives the replace dialog as a user would and checks what a run leaves behind: the message box,
 * the clipboard, the two history lists, the buttons and the globals for the clipboard text, the
 * undo text and the run's state. The cases go from refusals over counts and history to failed
 * writes, unreported copies, undo and a dialog closed in mid-run. A test fills the clipboard,
 * starts the program with watching on or off, opens the dialog and calls Replace. Where a later
 * copy or failure falls in that order decides which text the run takes.
 */
#include "ReplaceDialogFixture.h"

#include "app/clipboard/FrmClBord.h"
#include "platform/Clipboard.h"
#include "platform/Form.h"
#include "platform/MsgBox.h"

#include <QTimer>

using namespace Qt::StringLiterals;

namespace yurane::testing {
namespace {

using namespace platform;

using ReplaceCommandTest = ReplaceDialogFixture;

// A refused command changes nothing but gWorkText, which every click copies first.
struct RefusalCase {
    const char* name;
    QString source;
    QString replacement;
    QString message;
};

class RefusalTest : public ReplaceDialogFixture,
                    public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusalTest, RefusesWithItsMessageAndChangesNothing) {
    const RefusalCase& c = GetParam();
    SetClipboardText(QStringLiteral("abcabc"));
    StartWatching(QStringLiteral("1"));
    FrmReplaceForm& dialog = OpenDialog();
    // Differs from the clipboard's text, so that the check below proves the click copied that text
    // before it refused.
    gWorkText = QStringLiteral("stale");

    Replace(c.source, c.replacement);

    EXPECT_EQ(boxes, (std::vector<RecordedBox>{{c.message, vbExclamation}}));
    EXPECT_EQ(gWorkText, QStringLiteral("abcabc"));
    EXPECT_EQ(ClipboardText(), QStringLiteral("abcabc"));
    EXPECT_EQ(gClipText, QStringLiteral("abcabc"));
    EXPECT_TRUE(gUndoText.isEmpty());
    EXPECT_EQ(gReplacing, 0);
    EXPECT_EQ(dialog.CboSource->count(), 0);
    EXPECT_EQ(dialog.CboReplace->count(), 0);
    EXPECT_TRUE(dialog.CmdReplace->isEnabled());
}

// A missing search string, a missing replacement and both missing share one message: the dialog
// refuses an empty replacement, whereas the Replace request in RemoteCommandTest takes it as a
// deletion.
const QString kNoStrings = QStringLiteral("文字列を指定して下さい。");
const QString kSameStrings = QStringLiteral("検索文字列と置換文字列が一致してます。");

INSTANTIATE_TEST_SUITE_P(
    ReplaceCommand, RefusalTest,
    ::testing::Values(
        RefusalCase{"NoSource", {}, QStringLiteral("X"), kNoStrings},
        RefusalCase{"NoReplacement", QStringLiteral("bc"), {}, kNoStrings},
        RefusalCase{"Neither", {}, {}, kNoStrings},
        RefusalCase{"Same", QStringLiteral("abc"), QStringLiteral("abc"), kSameStrings},
        RefusalCase{"SameFullWidth", QStringLiteral("ａ"), QStringLiteral("ａ"), kSameStrings}),
    CaseName);

// A run reports its count, also 0; only a run that changed the text writes the clipboard and
// fills the undo buffer.
struct CountCase {
    const char* name;
    QString text;
    QString source;
    QString replacement;
    int count;
    QString result;
};

class CountTest : public ReplaceDialogFixture, public ::testing::WithParamInterface<CountCase> {};

TEST_P(CountTest, ReportsTheCountAndKeepsTheOldTextForUndo) {
    const CountCase& c = GetParam();
    SetClipboardText(c.text);
    StartWatching(QStringLiteral("1"));
    FrmReplaceForm& dialog = OpenDialog();
    // Planted to tell the two outcomes apart: a run with count 0 must leave it, a run that
    // replaced something must overwrite it.
    gUndoText = QStringLiteral("older");

    Replace(c.source, c.replacement);

    EXPECT_EQ(boxes, std::vector<RecordedBox>{CountBox(c.count)});
    EXPECT_EQ(ClipboardText(), c.result);
    EXPECT_EQ(gClipText, c.result);
    EXPECT_EQ(gUndoText, c.count > 0 ? c.text : QStringLiteral("older"));
    EXPECT_TRUE(dialog.CmdUndo->isEnabled());
    EXPECT_TRUE(dialog.CmdReplace->isEnabled());
    EXPECT_EQ(gReplacing, 0);
    EXPECT_EQ(Items(dialog.CboSource), QStringList{c.source});
    EXPECT_EQ(Items(dialog.CboReplace), QStringList{c.replacement});
    EXPECT_EQ(dialog.CboSource->currentText(), c.source);
    EXPECT_EQ(dialog.CboReplace->currentText(), c.replacement);
}

// CaseDiffers shows that strings differing in case are not refused as the same. OnlyTheExactCase
// leaves ABC and turns abc into X; WidthCounts finds no full-width kana in half-width text.
// ReplacementHoldsTheSearch gives 3 and six letters: the inserted aa is not searched again.
INSTANTIATE_TEST_SUITE_P(
    ReplaceCommand, CountTest,
    ::testing::Values(CountCase{"Two", QStringLiteral("abcabc"), QStringLiteral("bc"),
                                QStringLiteral("X"), 2, QStringLiteral("aXaX")},
                      CountCase{"None", QStringLiteral("abc"), QStringLiteral("zz"),
                                QStringLiteral("y"), 0, QStringLiteral("abc")},
                      CountCase{"CaseDiffers", QStringLiteral("abc"), QStringLiteral("abc"),
                                QStringLiteral("ABC"), 1, QStringLiteral("ABC")},
                      CountCase{"OnlyTheExactCase", QStringLiteral("ABCabc"), QStringLiteral("abc"),
                                QStringLiteral("X"), 1, QStringLiteral("ABCX")},
                      CountCase{"WidthCounts", QStringLiteral("ｸﾘｯﾌﾟ"), QStringLiteral("クリップ"),
                                QStringLiteral("x"), 0, QStringLiteral("ｸﾘｯﾌﾟ")},
                      CountCase{"ReplacementHoldsTheSearch", QStringLiteral("aaa"),
                                QStringLiteral("a"), QStringLiteral("aa"), 3,
                                QStringLiteral("aaaaaa")}),
    CaseName);

// A new string goes to the top of its list; one that is there already stays where it is.
struct HistoryCase {
    const char* name;
    std::vector<std::pair<QString, QString>> runs;
    QStringList sources;
    QStringList replacements;
};

class HistoryTest : public ReplaceDialogFixture,
                    public ::testing::WithParamInterface<HistoryCase> {};

TEST_P(HistoryTest, EntersNewStringsAtTheTop) {
    const HistoryCase& c = GetParam();
    // None of the search strings occurs in this text, so all runs count 0 and the text stays the
    // same from run to run; the strings enter the lists all the same.
    SetClipboardText(QStringLiteral("-"));
    StartWatching(QStringLiteral("1"));
    FrmReplaceForm& dialog = OpenDialog();

    for (const auto& [source, replacement] : c.runs) {
        Replace(source, replacement);
    }

    EXPECT_EQ(Items(dialog.CboSource), c.sources);
    EXPECT_EQ(Items(dialog.CboReplace), c.replacements);
}

// In the second row the lists stand at c b a and 3 2 1 after three runs; the runs b to 1 and c to
// 2 find their strings there and change nothing. In the third, full-width １ is a new entry beside
// 1, while the 1 of the other runs is entered once.
INSTANTIATE_TEST_SUITE_P(
    ReplaceCommand, HistoryTest,
    ::testing::Values(
        HistoryCase{"NewestFirst",
                    {{u"a"_s, u"1"_s}, {u"b"_s, u"2"_s}, {u"c"_s, u"3"_s}},
                    {u"c"_s, u"b"_s, u"a"_s},
                    {u"3"_s, u"2"_s, u"1"_s}},
        HistoryCase{"ExistingNeitherMovedNorDoubled",
                    {{u"a"_s, u"1"_s},
                     {u"b"_s, u"2"_s},
                     {u"c"_s, u"3"_s},
                     {u"b"_s, u"1"_s},
                     {u"c"_s, u"2"_s}},
                    {u"c"_s, u"b"_s, u"a"_s},
                    {u"3"_s, u"2"_s, u"1"_s}},
        HistoryCase{"CaseAndWidthMakeNewEntries",
                    {{u"a"_s, u"1"_s}, {u"A"_s, u"1"_s}, {u"ｱ"_s, u"１"_s}, {u"ア"_s, u"1"_s}},
                    {u"ア"_s, u"ｱ"_s, u"A"_s, u"a"_s},
                    {u"１"_s, u"1"_s}}),
    CaseName);

// A refused write brings no message of its own: the box still reports 2 and the undo text is
// filled, though aXaX never reached the clipboard.
TEST_F(ReplaceCommandTest, FailingClipboardWriteGoesOnAsIfWritten) {
    SetClipboardText(QStringLiteral("abcabc"));
    StartWatching(QStringLiteral("1"));
    FrmReplaceForm& dialog = OpenDialog();
    SetWriteFails(true);

    Replace(QStringLiteral("bc"), QStringLiteral("X"));

    EXPECT_EQ(boxes, std::vector<RecordedBox>{CountBox(2)});
    EXPECT_EQ(ClipboardText(), QStringLiteral("abcabc"));
    EXPECT_EQ(gUndoText, QStringLiteral("abcabc"));
    EXPECT_TRUE(dialog.CmdUndo->isEnabled());
    // Read back from the clipboard, which kept its text.
    EXPECT_EQ(gClipText, QStringLiteral("abcabc"));
    EXPECT_EQ(gReplacing, 0);
}

TEST_F(ReplaceCommandTest, NotWatchingTheRunRewritesTheTextReadLast) {
    SetClipboardText(QStringLiteral("abcabc"));
    StartWatching(QStringLiteral("0"));
    OpenDialog();
    // Not taken in by the program, as watching is off. The run uses abcabc from the last reading,
    // and count 2 proves it, since this text would give 1. The newer copy is overwritten.
    SetClipboardText(QStringLiteral("newer bc"));

    Replace(QStringLiteral("bc"), QStringLiteral("X"));

    EXPECT_EQ(boxes, std::vector<RecordedBox>{CountBox(2)});
    EXPECT_EQ(ClipboardText(), QStringLiteral("aXaX"));
    EXPECT_EQ(gUndoText, QStringLiteral("abcabc"));
}

// Watching, another program's copy whose change has not reached the forms yet (its text still
// arriving) is what a run rewrites; one that cannot be read, or holds no text, is not written
// over with the older text.
struct UnreportedCopyCase {
    const char* name;
    bool text;
    bool readFails;
    // Empty when the run is given up without a box, in which case the dialog's replace button ends
    // up disabled.
    std::vector<RecordedBox> boxes;
    QString clipboard;
};

class UnreportedCopyTest : public ReplaceDialogFixture,
                           public ::testing::WithParamInterface<UnreportedCopyCase> {};

TEST_P(UnreportedCopyTest, TheRunTakesThePresentContent) {
    const UnreportedCopyCase& c = GetParam();
    SetClipboardText(QStringLiteral("abcabc"));
    StartWatching(QStringLiteral("1"));
    FrmReplaceForm& dialog = OpenDialog();
    // Keeps the program at abcabc, as if the next change had not been announced yet.
    HoldClipboardReports(true);
    if (c.text) {
        SetClipboardText(QStringLiteral("newer bc"));
    } else {
        ClearClipboard();
    }
    SetReadFails(c.readFails);

    Replace(QStringLiteral("bc"), QStringLiteral("X"));

    EXPECT_EQ(boxes, c.boxes);
    // ClipboardText asks Qt directly and not through the failing clipboard, so it shows the true
    // content even while the program's reads fail.
    EXPECT_EQ(ClipboardText(), c.clipboard);
    EXPECT_EQ(dialog.CmdReplace->isEnabled(), !c.boxes.empty());
    EXPECT_EQ(gUndoText, c.boxes.empty() ? QString() : QStringLiteral("newer bc"));
}

// In newer bc the search string occurs once, hence CountBox(1) and newer X; a run on the older
// abcabc would have shown 2 and written aXaX.
INSTANTIATE_TEST_SUITE_P(
    ReplaceCommand, UnreportedCopyTest,
    ::testing::Values(UnreportedCopyCase{"Text", true, false, {CountBox(1)}, u"newer X"_s},
                      UnreportedCopyCase{"Unreadable", true, true, {}, u"newer bc"_s},
                      UnreportedCopyCase{"NoText", false, false, {}, {}}),
    CaseName);

// Once another program has copied, nothing of the program holds on to the result: only the undo
// text stays.
TEST_F(ReplaceCommandTest, TheResultGoesWhenTheClipboardMovesOn) {
    SetClipboardText(QStringLiteral("abcabc"));
    StartWatching(QStringLiteral("1"));
    OpenDialog();
    Replace(QStringLiteral("bc"), QStringLiteral("X"));
    // A QString copy shares its data with the original, so this one is a second reference to the
    // result while gClipText still has it.
    const QString result = gClipText;

    SetClipboardText(QStringLiteral("newer"));
    ProcessEvents();

    // Must stop here on failure: while gClipText still holds the result, the check on sharing
    // below says nothing about other holders.
    ASSERT_EQ(gClipText, QStringLiteral("newer"));
    EXPECT_EQ(result, QStringLiteral("aXaX"));
    // isDetached is true when the reference count is 1, thus when nothing but this variable still
    // shares the result's data.
    EXPECT_TRUE(result.isDetached()) << "another reference keeps the result";
    EXPECT_EQ(gUndoText, QStringLiteral("abcabc"));
}

TEST_F(ReplaceCommandTest, OneLevelOfUndo) {
    SetClipboardText(QStringLiteral("abcabc"));
    StartWatching(QStringLiteral("1"));
    FrmReplaceForm& dialog = OpenDialog();
    Replace(QStringLiteral("bc"), QStringLiteral("X"));
    // The text goes from abcabc over aXaX to aYaY. This second run puts aXaX in place of abcabc in
    // the buffer, so undo goes back one step and the first text is gone.
    Replace(QStringLiteral("X"), QStringLiteral("Y"));
    EXPECT_EQ(gUndoText, QStringLiteral("aXaX"));

    dialog.CmdUndo->click();
    EXPECT_EQ(ClipboardText(), QStringLiteral("aXaX"));
    EXPECT_TRUE(gUndoText.isEmpty());
    EXPECT_FALSE(dialog.CmdUndo->isEnabled());
}

// Undo puts the kept text back on the clipboard, into gClipText and into the viewer, from the
// dialog or from the menu, and empties the buffer.
enum class UndoFrom { Dialog, MenuDialogOpen, MenuDialogClosed };

struct UndoCase {
    const char* name;
    UndoFrom from;
    bool writeFails;
    // What the system's clipboard holds after the undo, as against clipText, which is what the
    // program takes it to hold; the two can part when a write fails.
    QString clipboard;
    QString clipText;
};

class UndoTest : public ReplaceDialogFixture, public ::testing::WithParamInterface<UndoCase> {};

TEST_P(UndoTest, PutsTheOldTextBack) {
    const UndoCase& c = GetParam();
    SetClipboardText(QStringLiteral("abcabc"));
    StartWatching(QStringLiteral("1"));
    OpenDialog();
    Replace(QStringLiteral("bc"), QStringLiteral("X"));
    // Drops the box of the run, so that the last check speaks for the undo alone.
    boxes.clear();
    if (c.from == UndoFrom::MenuDialogClosed) {
        FrmReplace->CmdCan->click();
    }
    SetWriteFails(c.writeFails);

    if (c.from == UndoFrom::Dialog) {
        FrmReplace->CmdUndo->click();
    } else {
        ChooseFromMenu(QStringLiteral("元に戻す(&U)"));
    }

    EXPECT_EQ(ClipboardText(), c.clipboard);
    EXPECT_EQ(gClipText, c.clipText);
    EXPECT_TRUE(gUndoText.isEmpty());
    // The hidden viewer gets the old text even in the rows where the clipboard refused it.
    EXPECT_EQ(FrmClBord->TxtClBord->toPlainText(), QStringLiteral("abcabc"));
    EXPECT_FALSE(FrmClBord->Visible());
    ASSERT_TRUE(FrmReplace.IsLoaded());
    // Undo from the menu does not bring a closed dialog into view, though it is loaded afterwards.
    EXPECT_EQ(FrmReplace->Visible(), c.from != UndoFrom::MenuDialogClosed);
    EXPECT_FALSE(FrmReplace->CmdUndo->isEnabled());
    EXPECT_EQ(Items(FrmReplace->CboSource), QStringList{QStringLiteral("bc")});
    EXPECT_TRUE(boxes.empty());
}

// When the write fails the clipboard keeps aXaX in both rows. From the menu gClipText still gets
// abcabc; from the dialog it ends as aXaX.
INSTANTIATE_TEST_SUITE_P(
    ReplaceCommand, UndoTest,
    ::testing::Values(UndoCase{"FromTheDialog", UndoFrom::Dialog, false, QStringLiteral("abcabc"),
                               QStringLiteral("abcabc")},
                      UndoCase{"FromTheMenu", UndoFrom::MenuDialogOpen, false,
                               QStringLiteral("abcabc"), QStringLiteral("abcabc")},
                      // The dialog is loaded again, hidden, and reads the restored text.
                      UndoCase{"FromTheMenuDialogClosed", UndoFrom::MenuDialogClosed, false,
                               QStringLiteral("abcabc"), QStringLiteral("abcabc")},
                      UndoCase{"FromTheMenuWriteFails", UndoFrom::MenuDialogOpen, true,
                               QStringLiteral("aXaX"), QStringLiteral("abcabc")},
                      // The dialog reads back what the clipboard kept.
                      UndoCase{"FromTheDialogWriteFails", UndoFrom::Dialog, true,
                               QStringLiteral("aXaX"), QStringLiteral("aXaX")}),
    CaseName);

// What the user does while a long run handles events.
enum class DuringRun { CloseDialog, CloseAndReopen, EndProgram };

struct CancelCase {
    const char* name;
    DuringRun action;
};

class CancelTest : public ReplaceDialogFixture, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(CancelTest, ClosingTheDialogDuringARunDiscardsIt) {
    const CancelCase& c = GetParam();
    const QString text = LongText();
    SetClipboardText(text);
    StartWatching(QStringLiteral("1"));
    OpenDialog();
    bool acted = false;
    // The zero timer waits for the next handling of events, which is to come from inside the run.
    // The text must be long enough for that, and the check on acted catches a run that ended too
    // early.
    QTimer::singleShot(0, [&] {
        acted = true;
        if (c.action == DuringRun::EndProgram) {
            ChooseFromMenu(QStringLiteral("終了(&X)"));
            return;
        }
        FrmReplace->CmdCan->click();
        if (c.action == DuringRun::CloseAndReopen) {
            // The dialog is visible again when the run goes on, so visibility alone does not tell
            // that it was closed in between; the run is to be discarded all the same.
            FrmMain->ImgForm_DblClick();
        }
    });

    Replace(QStringLiteral("a"), QStringLiteral("b"));

    ASSERT_TRUE(acted) << "the run ended before it handled events";
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(ClipboardText(), text);
    EXPECT_EQ(gClipText, text);
    EXPECT_TRUE(gUndoText.isEmpty());
    EXPECT_EQ(gReplacing, 0);
    // No form is loaded once the program has ended, so the checks on the dialog below are left
    // out.
    if (c.action == DuringRun::EndProgram) {
        EXPECT_EQ(endings, 1);
        EXPECT_EQ(FormSlot::LoadedCount(), 0);
        return;
    }
    ASSERT_TRUE(FrmReplace.IsLoaded());
    EXPECT_EQ(FrmReplace->Visible(), c.action == DuringRun::CloseAndReopen);
    FrmReplaceForm& dialog = OpenDialog();
    // The discarded run had already entered its strings, and they stay in the lists.
    EXPECT_EQ(Items(dialog.CboSource), QStringList{QStringLiteral("a")});
    EXPECT_EQ(Items(dialog.CboReplace), QStringList{QStringLiteral("b")});
    EXPECT_TRUE(dialog.CmdReplace->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(ReplaceCommand, CancelTest,
                         ::testing::Values(CancelCase{"Close", DuringRun::CloseDialog},
                                           CancelCase{"CloseAndReopen", DuringRun::CloseAndReopen},
                                           CancelCase{"EndProgram", DuringRun::EndProgram}),
                         CaseName);

TEST_F(ReplaceCommandTest, RefreshDuringARunGoesIntoTheUndoBuffer) {
    const QString text = LongText();
    SetClipboardText(text);
    StartWatching(QStringLiteral("0"));
    OpenDialog();
    bool refreshed = false;
    QTimer::singleShot(0, [&] {
        SetClipboardText(QStringLiteral("newer"));
        FrmReplace->CmdReflesh->click();
        refreshed = true;
    });

    Replace(QStringLiteral("a"), QStringLiteral("b"));

    ASSERT_TRUE(refreshed) << "the run ended before it handled events";
    // The run finishes on the text it began with: the count is that text's full length, and the
    // result overwrites the newer copy. The undo text is what the refresh read, not the text that
    // was replaced.
    EXPECT_EQ(boxes, std::vector<RecordedBox>{CountBox(text.size())});
    EXPECT_EQ(ClipboardText(), QString(text.size(), u'b'));
    EXPECT_EQ(gUndoText, QStringLiteral("newer"));
}

// Other programs never see the clipboard empty between the old text and the new: each write
// is one change, and the program's notification of it reads the new text.
TEST_F(ReplaceCommandTest, ReplaceAndUndoEachChangeTheClipboardOnce) {
    SetClipboardText(QStringLiteral("abcabc"));
    StartWatching(QStringLiteral("1"));
    OpenDialog();
    QStringList seen;
    QObject::connect(&Clipboard(), &ClipboardBinding::Changed, FrmReplace.operator->(), [&seen] {
        // Reads at the moment of the notification, so a clipboard emptied in a separate step
        // before being filled would show up as an extra entry in seen.
        seen << (Clipboard().GetFormat(vbCFText) ? ClipboardText() : QStringLiteral("(empty)"));
    });

    Replace(QStringLiteral("bc"), QStringLiteral("X"));
    FrmReplace->CmdUndo->click();
    ProcessEvents();

    EXPECT_EQ(seen, (QStringList{QStringLiteral("aXaX"), QStringLiteral("abcabc")}));
    EXPECT_EQ(boxes, std::vector<RecordedBox>{CountBox(2)});
    EXPECT_EQ(gClipText, QStringLiteral("abcabc"));
}

} // namespace
} // namespace yurane::testing
