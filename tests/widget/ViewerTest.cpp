/*
 * Drives the clipboard viewer, FrmClBord, with real button clicks, menu choices, key presses and
 * mouse events, and checks what it shows, selects, copies and remembers. Each test fills the
 * clipboard, calls StartWatching and then opens the viewer, either from the dialog's CmdShow or
 * from the icon's menu. The shared state is gClipText, the text last read: it can differ from what
 * the clipboard holds by now, and the viewer shows gClipText. Passing "0" to StartWatching keeps
 * later clipboard changes from reaching the viewer by themselves, so those tests see only what a
 * command does.
 */
#include "ReplaceDialogFixture.h"

#include "app/clipboard/FrmClBord.h"
#include "platform/Clipboard.h"
#include "platform/MsgBox.h"
#include "platform/Screen.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace yurane::testing {
namespace {

using namespace platform;
using namespace Qt::StringLiterals;

class ViewerTest : public ReplaceDialogFixture {
protected:
    // Opens the dialog and the viewer from it, and lets the viewer paint.
    static FrmReplaceForm& ShowViewerFromDialog() {
        // The dialog must be open first, as its CmdShow button is what opens the viewer. Without
        // ProcessEvents, pending show and paint events would still be queued when the caller looks
        // at the window. The returned reference is good only while the dialog stays loaded.
        FrmReplaceForm& dialog = OpenDialog();
        dialog.CmdShow->click();
        ProcessEvents();
        return dialog;
    }

    // Compares position and size at once: the text box must start at (0, 0) of its parent and have
    // the parent's exact size, so a margin of even one pixel on any side makes this false.
    static bool TextFillsTheClientArea() {
        const QWidget* text = FrmClBord->TxtClBord;
        return text->geometry() == QRect(QPoint(0, 0), text->parentWidget()->size());
    }
};

// The ways a user can close the viewer. CloseTest runs once for each and expects the same outcome,
// so a new way of closing belongs here, in the switch and in the list of values.
enum class CloseWith { HideButton, FileMenu, CloseBox, IconMenu };

class CloseTest : public ViewerTest, public ::testing::WithParamInterface<CloseWith> {};

// Closing must unload the viewer, swap the dialog's two buttons back and store the position,
// whichever way is taken. The second show then proves that the stored position is used again while
// the size is not.
TEST_P(CloseTest, ShowAndHideSwapAndThePositionIsKept) {
    SetClipboardText(QStringLiteral("clip"));
    StartWatching(QStringLiteral("1"));
    FrmReplaceForm& dialog = ShowViewerFromDialog();
    ASSERT_TRUE(FrmClBord->Visible());
    EXPECT_EQ(FrmClBord->windowTitle(), QStringLiteral("ゆらね（ｸﾘｯﾌﾟﾎﾞｰﾄﾞ表示）"));
    EXPECT_EQ(FrmClBord->TxtClBord->toPlainText(), QStringLiteral("clip"));
    EXPECT_FALSE(dialog.CmdShow->isVisible());
    EXPECT_TRUE(dialog.CmdHide->isVisible());
    // Left is 1200 and top is 900, in twips. The two differ so that swapped coordinates would be
    // noticed in the checks below.
    FrmClBord->Move(1200, 900);
    // A size unlike the first one, in pixels. At 15 twips per pixel it would be 10500 x 7500
    // twips, far from the 6765 x 3015 expected after the viewer is shown again.
    FrmClBord->resize(700, 500);

    switch (GetParam()) {
    case CloseWith::HideButton:
        dialog.CmdHide->click();
        break;
    case CloseWith::FileMenu:
        FrmClBord->mnuEnd->trigger();
        break;
    case CloseWith::CloseBox:
        FrmClBord->close();
        break;
    case CloseWith::IconMenu:
        ChooseFromMenu(QStringLiteral("ｸﾘｯﾌﾟﾎﾞｰﾄﾞ内容非表示(&D)"));
        break;
    }

    // The question goes to the form's slot with a dot, not through the arrow into the form,
    // because the viewer is expected to be gone at this point.
    EXPECT_FALSE(FrmClBord.IsLoaded());
    EXPECT_TRUE(dialog.CmdShow->isVisible());
    EXPECT_FALSE(dialog.CmdHide->isVisible());
    // The settings hold text, and toFloat gives 0 for a missing or unreadable entry, which fails
    // here. One pixel of tolerance is needed because a window sits on whole pixels, so a length in
    // twips may come back slightly changed.
    EXPECT_NEAR(Get_Ini(QStringLiteral("Position"), QStringLiteral("ClipTop")).toFloat(), 900,
                Screen.TwipsPerPixelY());
    EXPECT_NEAR(Get_Ini(QStringLiteral("Position"), QStringLiteral("ClipLeft")).toFloat(), 1200,
                Screen.TwipsPerPixelX());

    dialog.CmdShow->click();
    ProcessEvents();
    EXPECT_NEAR(FrmClBord->Top(), 900, Screen.TwipsPerPixelY());
    EXPECT_NEAR(FrmClBord->Left(), 1200, Screen.TwipsPerPixelX());
    // The client area is back at its own size, whatever resize did before the close: 6765 x 3015
    // twips, which is 451 x 201 pixels at 15 twips per pixel.
    EXPECT_NEAR(FrmClBord->ScaleWidth(), 6765, Screen.TwipsPerPixelX());
    EXPECT_NEAR(FrmClBord->ScaleHeight(), 3015, Screen.TwipsPerPixelY());
    EXPECT_TRUE(dialog.CmdHide->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Viewer, CloseTest,
                         ::testing::Values(CloseWith::HideButton, CloseWith::FileMenu,
                                           CloseWith::CloseBox, CloseWith::IconMenu),
                         [](const auto& info) {
                             switch (info.param) {
                             case CloseWith::HideButton:
                                 return "HideButton";
                             case CloseWith::FileMenu:
                                 return "FileMenu";
                             case CloseWith::CloseBox:
                                 return "CloseBox";
                             case CloseWith::IconMenu:
                                 return "IconMenu";
                             }
                             // Reached only by a value outside the enumeration; it gives the
                             // lambda a result on every path.
                             return "";
                         });

// The text box covers the client area exactly at every size.
struct SizeCase {
    const char* name;
    // A default QSize is -1 x -1, which isEmpty reports as empty, so {} in the table means that
    // the test leaves the size alone.
    QSize size; // empty: as first shown
    bool maximised;
};

class SizeTest : public ViewerTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(SizeTest, TextBoxFillsTheClientArea) {
    const SizeCase& c = GetParam();
    SetClipboardText(QStringLiteral("clip"));
    StartWatching(QStringLiteral("1"));
    ShowViewerFromDialog();

    // Maximising takes precedence over a size. "FirstShown" has neither and falls through both
    // branches, so it checks the layout that the viewer gets from its first show.
    if (c.maximised) {
        FrmClBord->showMaximized();
    } else if (!c.size.isEmpty()) {
        FrmClBord->resize(c.size);
    }
    // The new geometry may arrive as events, above all for a maximised window, so they are handled
    // before the text box is measured.
    ProcessEvents();

    EXPECT_TRUE(TextFillsTheClientArea())
        << FrmClBord->TxtClBord->width() << "x" << FrmClBord->TxtClBord->height();
}

INSTANTIATE_TEST_SUITE_P(Viewer, SizeTest,
                         ::testing::Values(SizeCase{"FirstShown", {}, false},
                                           SizeCase{"Larger", {900, 700}, false},
                                           SizeCase{"Smaller", {250, 120}, false},
                                           SizeCase{"Maximised", {}, true}),
                         CaseName);

// The viewer's text box over a text with two kinds of line break and a surrogate pair.
const QString text = u"one\r\ntwo \U0001F600\nthree"_s;

class ViewerTextTest : public ViewerTest {
protected:
    // Watching is off, so a test may change the clipboard afterwards without changing the viewer's
    // text. The reference points into the loaded viewer and must not be used once that is closed.
    TextView& ShowText() {
        SetClipboardText(text);
        StartWatching(QStringLiteral("0"));
        ShowViewerFromDialog();
        return *FrmClBord->TxtClBord;
    }

    // The middle of a row of text, at the left edge or past the end of the line.
    static QPoint RowPoint(const TextView& view, int row, bool pastTheEnd) {
        // Coordinates are relative to the viewport and hold for an unscrolled view. With a line
        // spacing of 16, row 1 gives y = 16 + 8 = 24, the middle of the band from 16 to 31. The x
        // value stays just inside the left or right edge so that the event still hits the
        // viewport.
        const int spacing = view.fontMetrics().lineSpacing();
        return {pastTheEnd ? view.viewport()->width() - 2 : 1, spacing * row + spacing / 2};
    }
};

TEST_F(ViewerTextTest, TypingPastingAndDeletingChangeNothing) {
    TextView& view = ShowText();
    // Replaces the clipboard after the viewer has read its text. A paste that got through would
    // now bring in a different word, and a cut that got through would overwrite "pasted"; the two
    // checks at the end tell these apart.
    SetClipboardText(QStringLiteral("pasted"));
    for (const QKeySequence& keys :
         {QKeySequence(Qt::Key_X), QKeySequence(Qt::CTRL | Qt::Key_V),
          QKeySequence(Qt::SHIFT | Qt::Key_Insert), QKeySequence(Qt::Key_Backspace),
          QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Return),
          QKeySequence(Qt::CTRL | Qt::Key_X)}) {
        QTest::keySequence(&view, keys);
    }
    EXPECT_EQ(view.toPlainText(), text);
    EXPECT_EQ(ClipboardText(), QStringLiteral("pasted"));
}

// Keys pressed from the start of the text, and the selection they leave.
struct KeySelectionCase {
    const char* name;
    // Pressed in this order, each with its own modifiers. A movement without Shift only places the
    // cursor, and the first one with Shift starts the selection from there.
    std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys;
    QString selected;
};

class KeySelectionTest : public ViewerTextTest,
                         public ::testing::WithParamInterface<KeySelectionCase> {};

TEST_P(KeySelectionTest, SelectsWithShiftAndTheMovementKeys) {
    TextView& view = ShowText();
    for (const auto& [key, modifiers] : GetParam().keys) {
        QTest::keyClick(&view, key, modifiers);
    }
    EXPECT_EQ(view.selectedText(), GetParam().selected);

    // Ctrl+C must copy exactly the selection, line breaks included. With nothing selected the
    // clipboard has to hold the whole text, so a copy that emptied it would fail.
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(ClipboardText(), GetParam().selected.isEmpty() ? text : GetParam().selected);
}

constexpr auto shift = Qt::ShiftModifier;
constexpr auto none = Qt::NoModifier;

// Positions count UTF-16 units: the rows start at 0, 5 and 12, and the text ends at 17. In
// "DownKeepsTheColumn" Right goes to 1, then Shift+Down goes to 6 and to 13, column 1 of each row,
// so units 1 to 12 are selected. In "SurrogatePairIsOneStep" End goes to 11 and one Shift+Left
// goes to 9, taking both halves of the pair.
INSTANTIATE_TEST_SUITE_P(
    Viewer, KeySelectionTest,
    ::testing::Values(
        KeySelectionCase{"ToEndOfLine", {{Qt::Key_End, shift}}, u"one"_s},
        // CR LF is one step, and nothing is selected after a move without Shift.
        KeySelectionCase{"OverCrLf",
                         {{Qt::Key_End, none}, {Qt::Key_Right, shift}, {Qt::Key_Right, shift}},
                         u"\r\nt"_s},
        KeySelectionCase{"BackOverCrLf",
                         {{Qt::Key_Down, none}, {Qt::Key_Left, shift}, {Qt::Key_Left, shift}},
                         u"e\r\n"_s},
        KeySelectionCase{"SurrogatePairIsOneStep",
                         {{Qt::Key_Down, none}, {Qt::Key_End, none}, {Qt::Key_Left, shift}},
                         u"\U0001F600"_s},
        KeySelectionCase{"DownKeepsTheColumn",
                         {{Qt::Key_Right, none}, {Qt::Key_Down, shift}, {Qt::Key_Down, shift}},
                         u"ne\r\ntwo \U0001F600\nt"_s},
        KeySelectionCase{"WholeText", {{Qt::Key_End, Qt::ControlModifier | shift}}, text},
        KeySelectionCase{"SelectAll", {{Qt::Key_A, Qt::ControlModifier}}, text},
        KeySelectionCase{"NothingSelected", {{Qt::Key_End, none}}, QString()}),
    CaseName);

TEST_F(ViewerTextTest, DragSelectsAcrossLines) {
    TextView& view = ShowText();
    QWidget* area = view.viewport();
    // The press at the left edge of the first row sets the anchor to position 0. The drag past the
    // end of the second row stops at 11, before the line break, so the "\n" is not part of the
    // selection.
    QTest::mousePress(area, Qt::LeftButton, {}, RowPoint(view, 0, false));
    // In a move event no button has changed, hence NoButton, while the next argument says that the
    // left one is held. That held button is what makes the move a drag.
    QMouseEvent drag(QEvent::MouseMove, RowPoint(view, 1, true),
                     area->mapToGlobal(RowPoint(view, 1, true)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(area, &drag);
    QTest::mouseRelease(area, Qt::LeftButton, {}, RowPoint(view, 1, true));
    EXPECT_EQ(view.selectedText(), u"one\r\ntwo \U0001F600"_s);

    // Shift and a click extend the selection to the clicked place.
    QTest::mouseClick(area, Qt::LeftButton, Qt::ShiftModifier, RowPoint(view, 2, false));
    // The anchor stays at 0 and only the other end moves, from 11 to 12, the start of the third
    // row. The selection therefore grows by just the "\n".
    EXPECT_EQ(view.selectedText(), u"one\r\ntwo \U0001F600\n"_s);
}

// The menu's items are found by their shortcuts: their captions follow the toolkit's language.
QAction* ItemWithShortcut(const QMenu& menu, QKeySequence::StandardKey key) {
    for (QAction* action : menu.actions()) {
        // QKeySequence(key) is the platform's primary binding for the standard key, so the
        // comparison needs no fixed key combination.
        if (action->shortcut() == QKeySequence(key)) {
            return action;
        }
    }
    // Callers assert on null before they use the result, so a menu without the item fails the test
    // cleanly.
    return nullptr;
}

TEST_F(ViewerTextTest, ContextMenuCopiesTheSelection) {
    TextView& view = ShowText();
    // The caller owns the menu that createContextMenu returns, hence the unique_ptr. This one is
    // made while nothing is selected, so its Copy item must be there but disabled.
    const std::unique_ptr<QMenu> before(view.createContextMenu());
    ASSERT_NE(ItemWithShortcut(*before, QKeySequence::Copy), nullptr);
    EXPECT_FALSE(ItemWithShortcut(*before, QKeySequence::Copy)->isEnabled());

    QTest::keyClick(&view, Qt::Key_End, Qt::ShiftModifier);
    // A new menu is made after the selection, since the first one was built for a view without
    // any.
    const std::unique_ptr<QMenu> menu(view.createContextMenu());
    QAction* copy = ItemWithShortcut(*menu, QKeySequence::Copy);
    ASSERT_TRUE(copy != nullptr && copy->isEnabled());
    copy->trigger();
    EXPECT_EQ(ClipboardText(), u"one"_s);

    QAction* selectAll = ItemWithShortcut(*menu, QKeySequence::SelectAll);
    ASSERT_NE(selectAll, nullptr);
    selectAll->trigger();
    EXPECT_EQ(view.selectedText(), text);
}

TEST_F(ViewerTextTest, AssistiveTechnologyReadsItAsReadOnlyText) {
    TextView& view = ShowText();
    QTest::keyClick(&view, Qt::Key_End, Qt::ShiftModifier);
    // Qt keeps and owns the returned interface, so the test does not delete it.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::EditableText);
    EXPECT_TRUE(accessible->state().readOnly);
    QAccessibleTextInterface* reading = accessible->textInterface();
    ASSERT_NE(reading, nullptr);
    EXPECT_EQ(reading->text(0, reading->characterCount()), text);
    // Starting from -1, a call that reports no selection fails the comparison with (0, 3). The end
    // is exclusive: "one" covers offsets 0 to 2.
    int start = -1;
    int end = -1;
    reading->selection(0, &start, &end);
    EXPECT_EQ(std::pair(start, end), std::pair(0, 3));
}

TEST_F(ViewerTest, ScrollsToTheEndOfManyAndLongLinesAndBack) {
    QString many;
    for (int line = 0; line < 20'000; ++line) {
        many += QString::number(line) + u'\n';
    }
    const QString longLine(50'000, u'あ');
    SetClipboardText(many + longLine);
    StartWatching(QStringLiteral("0"));
    ShowViewerFromDialog();
    TextView& view = *FrmClBord->TxtClBord;
    QScrollBar* vertical = view.verticalScrollBar();
    QScrollBar* horizontal = view.horizontalScrollBar();

    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    ProcessEvents();
    EXPECT_EQ(view.cursorPosition(), many.size() + longLine.size());
    EXPECT_EQ(vertical->value(), vertical->maximum());
    // The vertical range follows the number of lines, less what fits on one page, so it must stay
    // close to 20,000.
    EXPECT_GT(vertical->maximum(), 19'000);
    // The end of the long line is in sight, though no more than a page before the bar's end.
    EXPECT_GE(horizontal->value() + horizontal->pageStep(), longLine.size());
    EXPECT_EQ(horizontal->value(), horizontal->maximum());

    QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(vertical->value(), 0);
    EXPECT_EQ(horizontal->value(), 0);

    // A shorter text while scrolled down starts again at the top, within its own lines.
    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    // With watching off the viewer keeps its old text until mnuReflesh reads the clipboard. By
    // then both the cursor and the scroll positions lie far beyond the five characters of the new
    // text, so all of them have to be reset.
    SetClipboardText(u"short"_s);
    FrmClBord->mnuReflesh->trigger();
    ProcessEvents();
    EXPECT_EQ(view.toPlainText(), u"short"_s);
    EXPECT_EQ(vertical->maximum(), 0);
    EXPECT_EQ(horizontal->maximum(), 0);
    EXPECT_EQ(view.cursorPosition(), 0);
}

// "ｸﾘｯﾌﾟﾎﾞｰﾄﾞ内容表示(&V)" reads the clipboard only when no text has been read yet.
struct ShowFromMenuCase {
    const char* name;
    bool dialogOpen;              // has read "first" before
    std::optional<QString> later; // another program's text after that
    bool readFails;
    // Expected both in the viewer and in gClipText.
    QString shown;
};

class ShowFromMenuTest : public ViewerTest,
                         public ::testing::WithParamInterface<ShowFromMenuCase> {};

TEST_P(ShowFromMenuTest, ShowsTheTextLastRead) {
    const ShowFromMenuCase& c = GetParam();
    SetClipboardText(QStringLiteral("first"));
    StartWatching(QStringLiteral("0"));
    // Opening the dialog has to come before the later change, because it is what reads "first". In
    // "LastReadText" the clipboard says "second" when the menu is used, yet the viewer shows
    // "first".
    if (c.dialogOpen) {
        OpenDialog();
    }
    if (c.later) {
        SetClipboardText(*c.later);
    }
    // Set only now, so that the failure hits the menu command's own read and not an earlier one.
    SetReadFails(c.readFails);

    ChooseFromMenu(QStringLiteral("ｸﾘｯﾌﾟﾎﾞｰﾄﾞ内容表示(&V)"));
    ProcessEvents();

    ASSERT_TRUE(FrmClBord->Visible());
    EXPECT_EQ(FrmClBord->TxtClBord->toPlainText(), c.shown);
    EXPECT_EQ(gClipText, c.shown);
    ASSERT_TRUE(FrmReplace.IsLoaded());
    EXPECT_EQ(FrmReplace->Visible(), c.dialogOpen);
    // isVisible would be false for both buttons while the dialog itself is hidden. isHidden looks
    // at each button's own state, so the check works in either case.
    EXPECT_TRUE(FrmReplace->CmdShow->isHidden());
    EXPECT_FALSE(FrmReplace->CmdHide->isHidden());
    // A failed read stays silent here and the viewer opens empty, unlike the viewer's refresh
    // command, which reports it in a box.
    EXPECT_TRUE(boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Viewer, ShowFromMenuTest,
    ::testing::Values(ShowFromMenuCase{"NothingReadYet", false, std::nullopt, false,
                                       QStringLiteral("first")},
                      ShowFromMenuCase{"LastReadText", true, QStringLiteral("second"), false,
                                       QStringLiteral("first")},
                      ShowFromMenuCase{"ReadFails", false, std::nullopt, true, QString()}),
    CaseName);

// The viewer's own "最新の情報に更新(&R)", with watching off.
struct ViewerRefreshCase {
    const char* name;
    std::optional<QString> clipboard; // nullopt: no text
    bool readFails;
    QString shown;
    std::vector<RecordedBox> boxes;
};

class ViewerRefreshTest : public ViewerTest,
                          public ::testing::WithParamInterface<ViewerRefreshCase> {};

TEST_P(ViewerRefreshTest, ReadsTheClipboardIntoTheViewer) {
    const ViewerRefreshCase& c = GetParam();
    SetClipboardText(QStringLiteral("old"));
    StartWatching(QStringLiteral("0"));
    ShowViewerFromDialog();
    ASSERT_TRUE(FrmClBord->mnuView->isVisible());
    if (c.clipboard) {
        SetClipboardText(*c.clipboard);
    } else {
        ClearClipboard();
    }
    // The viewer has already read "old", so the failure concerns the refresh alone. "ReadFails"
    // must then keep "old" and show one box, while "NoText" empties the viewer without a box.
    SetReadFails(c.readFails);

    FrmClBord->mnuReflesh->trigger();

    EXPECT_EQ(boxes, c.boxes);
    EXPECT_EQ(gClipText, c.shown);
    EXPECT_EQ(FrmClBord->TxtClBord->toPlainText(), c.shown);
    EXPECT_TRUE(FrmClBord->Visible());
}

INSTANTIATE_TEST_SUITE_P(
    Viewer, ViewerRefreshTest,
    ::testing::Values(
        ViewerRefreshCase{"NewText", QStringLiteral("new"), false, QStringLiteral("new"), {}},
        ViewerRefreshCase{"NoText", std::nullopt, false, QString(), {}},
        ViewerRefreshCase{"ReadFails",
                          QStringLiteral("new"),
                          true,
                          QStringLiteral("old"),
                          {{QStringLiteral("クリップボードからテキストを取得できませんでした。"),
                            vbInformation}}}),
    CaseName);

// Closing the dialog leaves the viewer open. Its next repaint needs the dialog's buttons and so
// loads the dialog again, without showing it, with the search history kept from the earlier
// replacement and the buttons set for a shown viewer.
TEST_F(ViewerTest, RepaintAfterTheDialogWasClosedLoadsItHiddenWithItsHistory) {
    SetClipboardText(QStringLiteral("abc"));
    StartWatching(QStringLiteral("1"));
    OpenDialog();
    Replace(QStringLiteral("b"), QStringLiteral("X"));
    ShowViewerFromDialog();
    FrmReplace->CmdCan->click();
    ASSERT_FALSE(FrmReplace.IsLoaded());

    Uncover(&FrmClBord.Get());

    ASSERT_TRUE(FrmReplace.IsLoaded());
    EXPECT_FALSE(FrmReplace->Visible());
    EXPECT_EQ(Items(FrmReplace->CboSource), QStringList{QStringLiteral("b")});
    EXPECT_TRUE(FrmReplace->CmdShow->isHidden());
    EXPECT_FALSE(FrmReplace->CmdHide->isHidden());
}

// Watching is off, so no notification brings the viewer up to date: the replace and undo commands
// have to do it themselves. "abcabc" becomes "aXaX" and then returns.
TEST_F(ViewerTest, UndoPutsTheRestoredTextIntoTheShownViewer) {
    SetClipboardText(QStringLiteral("abcabc"));
    StartWatching(QStringLiteral("0"));
    FrmReplaceForm& dialog = ShowViewerFromDialog();
    Replace(QStringLiteral("bc"), QStringLiteral("X"));
    EXPECT_EQ(FrmClBord->TxtClBord->toPlainText(), QStringLiteral("aXaX"));

    dialog.CmdUndo->click();

    EXPECT_EQ(FrmClBord->TxtClBord->toPlainText(), QStringLiteral("abcabc"));
}

} // namespace
} // namespace yurane::testing
