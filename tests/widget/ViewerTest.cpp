#include "ReplaceDialogFixture.h"

#include "app/clipboard/FrmClBord.h"
#include "platform/Clipboard.h"
#include "platform/MsgBox.h"
#include "platform/Screen.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <optional>

namespace yurane::testing {
namespace {

using namespace platform;

class ViewerTest : public ReplaceDialogFixture {
protected:
    // Opens the dialog and the viewer from it, and lets the viewer paint.
    static FrmReplaceForm& ShowViewerFromDialog() {
        FrmReplaceForm& dialog = OpenDialog();
        dialog.CmdShow->click();
        ProcessEvents();
        return dialog;
    }

    static bool TextFillsTheClientArea() {
        const QWidget* text = FrmClBord->TxtClBord;
        return text->geometry() == QRect(QPoint(0, 0), text->parentWidget()->size());
    }
};

enum class CloseWith { HideButton, FileMenu, CloseBox, IconMenu };

class CloseTest : public ViewerTest, public ::testing::WithParamInterface<CloseWith> {};

TEST_P(CloseTest, ShowAndHideSwapAndThePositionIsKept) {
    SetClipboardText(QStringLiteral("clip"));
    StartWatching(QStringLiteral("1"));
    FrmReplaceForm& dialog = ShowViewerFromDialog();
    ASSERT_TRUE(FrmClBord->Visible());
    EXPECT_EQ(FrmClBord->windowTitle(), QStringLiteral("ゆらね（ｸﾘｯﾌﾟﾎﾞｰﾄﾞ表示）"));
    EXPECT_EQ(FrmClBord->TxtClBord->toPlainText(), QStringLiteral("clip"));
    EXPECT_FALSE(dialog.CmdShow->isVisible());
    EXPECT_TRUE(dialog.CmdHide->isVisible());
    FrmClBord->Move(1200, 900);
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

    EXPECT_FALSE(FrmClBord.IsLoaded());
    EXPECT_TRUE(dialog.CmdShow->isVisible());
    EXPECT_FALSE(dialog.CmdHide->isVisible());
    EXPECT_NEAR(Get_Ini(QStringLiteral("Position"), QStringLiteral("ClipTop")).toFloat(), 900,
                Screen.TwipsPerPixelY());
    EXPECT_NEAR(Get_Ini(QStringLiteral("Position"), QStringLiteral("ClipLeft")).toFloat(), 1200,
                Screen.TwipsPerPixelX());

    dialog.CmdShow->click();
    ProcessEvents();
    EXPECT_NEAR(FrmClBord->Top(), 900, Screen.TwipsPerPixelY());
    EXPECT_NEAR(FrmClBord->Left(), 1200, Screen.TwipsPerPixelX());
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
                             return "";
                         });

// The text box covers the client area exactly at every size.
struct SizeCase {
    const char* name;
    QSize size; // empty: as first shown
    bool maximised;
};

class SizeTest : public ViewerTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(SizeTest, TextBoxFillsTheClientArea) {
    const SizeCase& c = GetParam();
    SetClipboardText(QStringLiteral("clip"));
    StartWatching(QStringLiteral("1"));
    ShowViewerFromDialog();

    if (c.maximised) {
        FrmClBord->showMaximized();
    } else if (!c.size.isEmpty()) {
        FrmClBord->resize(c.size);
    }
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

TEST_F(ViewerTest, TextCanBeCopiedButNotChanged) {
    SetClipboardText(QStringLiteral("line one\nline two"));
    StartWatching(QStringLiteral("0"));
    ShowViewerFromDialog();
    QPlainTextEdit* text = FrmClBord->TxtClBord;
    EXPECT_EQ(text->lineWrapMode(), QPlainTextEdit::NoWrap);

    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QCoreApplication::sendEvent(text, &press);
    SetClipboardText(QStringLiteral("pasted"));
    text->paste();
    EXPECT_EQ(text->toPlainText(), QStringLiteral("line one\nline two"));

    text->selectAll();
    text->copy();
    EXPECT_EQ(ClipboardText(), QStringLiteral("line one\nline two"));
}

// "ｸﾘｯﾌﾟﾎﾞｰﾄﾞ内容表示(&V)" reads the clipboard only when no text has been read yet.
struct ShowFromMenuCase {
    const char* name;
    bool dialogOpen;              // has read "first" before
    std::optional<QString> later; // another program's text after that
    bool readFails;
    QString shown;
};

class ShowFromMenuTest : public ViewerTest,
                         public ::testing::WithParamInterface<ShowFromMenuCase> {};

TEST_P(ShowFromMenuTest, ShowsTheTextLastRead) {
    const ShowFromMenuCase& c = GetParam();
    SetClipboardText(QStringLiteral("first"));
    StartWatching(QStringLiteral("0"));
    if (c.dialogOpen) {
        OpenDialog();
    }
    if (c.later) {
        SetClipboardText(*c.later);
    }
    Clipboard().SetReadFails(c.readFails);

    ChooseFromMenu(QStringLiteral("ｸﾘｯﾌﾟﾎﾞｰﾄﾞ内容表示(&V)"));
    ProcessEvents();

    ASSERT_TRUE(FrmClBord->Visible());
    EXPECT_EQ(FrmClBord->TxtClBord->toPlainText(), c.shown);
    EXPECT_EQ(gClipText, c.shown);
    ASSERT_TRUE(FrmReplace.IsLoaded());
    EXPECT_EQ(FrmReplace->Visible(), c.dialogOpen);
    EXPECT_TRUE(FrmReplace->CmdShow->isHidden());
    EXPECT_FALSE(FrmReplace->CmdHide->isHidden());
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
    Clipboard().SetReadFails(c.readFails);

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
