/*
 * Drives the options dialog and the about box through the icon's menu and checks their look, what
 * their buttons do and what remains after closing. Both are modal, so a test first hands its
 * checks to WhenModalShown and then chooses the menu command; the checks run while the dialog is
 * up and must end by closing it. Results leave the callback through captured locals, which are
 * compared once the command has returned. The options tests follow the watching choice through
 * gClipCheck, the settings file, gClipText and the controls that offer a manual refresh.
 */
#include "ProgramFixture.h"

#include "app/clipboard/FrmClBord.h"
#include "app/dialogs/FrmAbout.h"
#include "app/dialogs/FrmOpt.h"
#include "app/iconwin/FrmMain.h"
#include "app/replace/FrmReplace.h"
#include "core/IniFile.h"
#include "platform/Screen.h"

#include <QGuiApplication>
#include <QScreen>

#include <cstdlib>

using namespace Qt::StringLiterals;

namespace yurane::testing {
namespace {

using namespace platform;

// Centred on the screen, up to the frame, which the window system adds only once it is shown.
bool centredOnScreen(const QWidget& window) {
    // Distance between the middle of the framed window and the middle of the primary screen, taken
    // with its sign and judged by its absolute value below.
    const QPoint offset =
        window.frameGeometry().center() - QGuiApplication::primaryScreen()->geometry().center();
    // The room the frame takes is the tolerance. With a frame adding 2 pixels across and 30 down,
    // the middle may be off by 2 and 30 pixels; with no frame it must match exactly.
    const QSize frame = window.frameGeometry().size() - window.size();
    return std::abs(offset.x()) <= frame.width() && std::abs(offset.y()) <= frame.height();
}

using OptionsDialogTest = ProgramFixture;

// The caption is copied out of the callback, so the last check also proves that the dialog came
// up: had the callback not run, the string would still be empty.
TEST_F(OptionsDialogTest, IsAModalFixedDialogWithTheWatchingChoiceInItsFrame) {
    Start();
    QString caption;
    WhenModalShown([&caption](QWidget*) {
        FrmOptForm& dialog = FrmOpt.Get();
        caption = dialog.windowTitle();
        EXPECT_EQ(dialog.windowModality(), Qt::ApplicationModal);
        EXPECT_EQ(dialog.windowType(), Qt::Tool) << "kept out of the task bar";
        // Equal minimum and maximum sizes are what keep the user from resizing the window.
        EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
        EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        EXPECT_EQ(dialog.ScaleWidth(), 4680);
        EXPECT_EQ(dialog.ScaleHeight(), 3195);
        EXPECT_TRUE(centredOnScreen(dialog));
        // Equal cache keys mean that both forms show the same icon, not merely one that looks
        // alike.
        EXPECT_EQ(dialog.Icon().cacheKey(), FrmMain->Icon().cacheKey());

        EXPECT_TRUE(dialog.Label1->wordWrap());
        for (const QRadioButton* option : dialog.OptClCheck) {
            EXPECT_EQ(option->parentWidget(), dialog.FraClipCheck);
        }
        // Index 1, the watching choice, stands above index 0, so the order on the form is the
        // reverse of the order in the array.
        EXPECT_LT(dialog.OptClCheck[1]->y(), dialog.OptClCheck[0]->y());
        // With neither flag set, Enter does not press a button on its own account.
        for (const QPushButton* button : {dialog.CmdOk, dialog.CmdCan}) {
            EXPECT_FALSE(button->isDefault() || button->autoDefault());
        }
        // Ends the modal dialog; without a way out here ChooseFromMenu would not come back.
        dialog.CmdCan->click();
    });
    ChooseFromMenu(QStringLiteral("設定(&S)"));
    EXPECT_EQ(caption, QStringLiteral("ゆらねの設定"));
}

struct SelectionCase {
    const char* clipCheck;
    // Index into OptClCheck of the button expected to be checked: 1 watches, 0 does not.
    int selected;
};

class OptionsSelectionTest : public ProgramFixture,
                             public ::testing::WithParamInterface<SelectionCase> {};

// The setting is changed in memory after the start, so the dialog is seen to follow gClipCheck as
// it is when the dialog loads. The local starts at -1, which no case expects, so a dialog with
// neither button checked fails.
TEST_P(OptionsSelectionTest, OpensWithTheCurrentSettingSelectedAnythingElseAsWatching) {
    Start();
    gClipCheck = QString::fromUtf8(GetParam().clipCheck);
    int selected = -1;
    WhenModalShown([&selected](QWidget*) {
        for (int i : {0, 1}) {
            if (FrmOpt->OptClCheck[static_cast<std::size_t>(i)]->isChecked()) {
                selected = i;
            }
        }
        FrmOpt->CmdCan->click();
    });
    ChooseFromMenu(QStringLiteral("設定(&S)"));
    EXPECT_EQ(selected, GetParam().selected);
}

// The match with "0" is exact: "0 " with a trailing space, the empty text and "2" all open with
// button 1 checked.
INSTANTIATE_TEST_SUITE_P(FormLoad, OptionsSelectionTest,
                         ::testing::Values(SelectionCase{"1", 1}, SelectionCase{"0", 0},
                                           SelectionCase{"", 1}, SelectionCase{"2", 1},
                                           SelectionCase{"0 ", 1}),
                         [](const auto& info) {
                             // Cases are named by index because texts such as "" or "0 " cannot be
                             // part of a test name.
                             return "ClipCheck_" + std::to_string(info.index);
                         });

// The ways out of the dialog: its two buttons, or closing the window itself, which must save as
// little as Cancel does.
enum class Close { Ok, Cancel, CloseBox };

struct ChoiceCase {
    const char* name;
    const char* before; // the settings file's ClipCheck as the program starts
    int choose;         // the option button selected before closing
    Close close;
    const char* clipCheck; // afterwards, in memory and in the file
    const char* clipText;  // "new" once the clipboard's change has been read
};

// googletest finds this overload by the argument's type and prints the case's name instead of its
// raw bytes.
void PrintTo(const ChoiceCase& c, std::ostream* os) {
    *os << c.name;
}

// OkWatchOff ends with "new" because the clipboard changed while the program was still watching,
// before the dialog opened. OkWatchOnReadsAtOnce starts without watching, so "new" can come only
// from pressing OK. OkUnchangedStillWrites starts from "2", which the dialog shows as watching; OK
// with that same button must still put "1" in the file.
const ChoiceCase kChoiceCases[] = {
    {"OkWatchOff", "1", 0, Close::Ok, "0", "new"},
    {"OkWatchOnReadsAtOnce", "0", 1, Close::Ok, "1", "new"},
    {"OkUnchangedStillWrites", "2", 1, Close::Ok, "1", "new"},
    {"OkUnchangedOffReadsNothing", "0", 0, Close::Ok, "0", "old"},
    {"CancelKeepsOn", "1", 0, Close::Cancel, "1", "new"},
    {"CloseBoxKeepsOff", "0", 1, Close::CloseBox, "0", "old"},
};

class OptionsChoiceTest : public ProgramFixture, public ::testing::WithParamInterface<ChoiceCase> {
protected:
    // The replace dialog open, then the clipboard changed: read at once only while watching.
    void openTheDialogAndChangeTheClipboard() {
        // The settings go in before Start(), so the program comes up with the case's value. "old"
        // is on the clipboard before the replace dialog opens, which gives gClipText a known value
        // to keep when nothing is watching.
        WriteSettings({QStringLiteral("[Options]"),
                       QStringLiteral("ClipCheck=") + QString::fromUtf8(GetParam().before)});
        SetClipboardText(QStringLiteral("old"));
        Start();
        FrmMain->ImgForm_DblClick();
        ProcessEvents();
        SetClipboardText(QStringLiteral("new"));
    }
};

TEST_P(OptionsChoiceTest, OkSavesTheChoiceAndAppliesItAtOnceOtherwiseNothingChanges) {
    const ChoiceCase& c = GetParam();
    openTheDialogAndChangeTheClipboard();
    // Taken after the start and the clipboard's change, so a later difference in the file can come
    // only from the dialog.
    const QString before = SettingsText();
    WhenModalShown([&c](QWidget*) {
        FrmOpt->OptClCheck[static_cast<std::size_t>(c.choose)]->click();
        switch (c.close) {
        case Close::Ok:
            FrmOpt->CmdOk->click();
            break;
        case Close::Cancel:
            FrmOpt->CmdCan->click();
            break;
        case Close::CloseBox:
            FrmOpt->close();
            break;
        }
    });
    ChooseFromMenu(QStringLiteral("設定(&S)"));
    ProcessEvents();

    EXPECT_FALSE(FrmOpt.IsLoaded());
    EXPECT_EQ(gClipCheck, QString::fromUtf8(c.clipCheck));
    if (c.close == Close::Ok) {
        EXPECT_EQ(iniRead(SettingsPath(), u"Options"_s, u"ClipCheck"_s),
                  QString::fromUtf8(c.clipCheck));
    } else {
        // The whole file is compared, not just ClipCheck, so a dismissed dialog may not touch
        // another key either.
        EXPECT_EQ(SettingsText(), before);
    }
    EXPECT_EQ(gClipText, QString::fromUtf8(c.clipText));
    // Manual refresh is offered in three places, a button, the viewer's menu and the icon's menu,
    // and each must be the opposite of watching. The icon's menu is looked at while it is open,
    // hence the callback set before the right click.
    const bool watching = gClipCheck == QStringLiteral("1");
    EXPECT_EQ(FrmReplace->CmdReflesh->isVisible(), !watching);
    EXPECT_EQ(FrmClBord->mnuView->isVisible(), !watching);
    bool refreshOffered = false;
    OnPopup([&refreshOffered](QMenu*) { refreshOffered = FrmMain->mnuReflesh->isVisible(); });
    RightClickIcon();
    EXPECT_EQ(refreshOffered, !watching);
    EXPECT_TRUE(boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Buttons, OptionsChoiceTest, ::testing::ValuesIn(kChoiceCases), CaseName);

// IsLoaded() is asserted before the arrow operator is used on either form, because a reference
// through it would load the form and hide the failure.
TEST_F(OptionsDialogTest, OkBeforeTheReplaceDialogWasOpenedLoadsItAndTheViewerHidden) {
    Start();
    WhenModalShown([](QWidget*) { FrmOpt->CmdOk->click(); });
    ChooseFromMenu(QStringLiteral("設定(&S)"));
    ProcessEvents();
    ASSERT_TRUE(FrmReplace.IsLoaded());
    ASSERT_TRUE(FrmClBord.IsLoaded());
    EXPECT_FALSE(FrmReplace->Visible());
    EXPECT_FALSE(FrmClBord->Visible());
    EXPECT_FALSE(FrmOpt.IsLoaded());
}

using AboutBoxTest = ProgramFixture;

// The caption and the text on screen are both collected while the box is up, since closing it
// unloads the form. The caption keeps lone carriage returns; the label's text() must break into
// lines at the same places.
TEST_F(AboutBoxTest, ShowsTitleVersionAndTheMakersLinesSeparatedByLoneCarriageReturns) {
    Start();
    QString text;
    QStringList shownLines;
    WhenModalShown([&text, &shownLines](QWidget*) {
        FrmAboutForm& box = FrmAbout.Get();
        text = box.LblVerInfo->Caption();
        EXPECT_EQ(box.windowTitle(), QStringLiteral("バージョン情報"));
        EXPECT_EQ(box.windowModality(), Qt::ApplicationModal);
        EXPECT_EQ(box.windowType(), Qt::Tool) << "kept out of the task bar";
        EXPECT_EQ(box.minimumSize(), box.maximumSize());
        EXPECT_EQ(box.ScaleWidth(), 5040);
        EXPECT_GE(box.ScaleHeight(), 1440) << "taller where the font's lines need it";
        EXPECT_TRUE(centredOnScreen(box));
        EXPECT_FALSE(box.testAttribute(Qt::WA_SetWindowIcon)) << "its own icon is not set";
        EXPECT_FALSE(box.Image1->pixmap().isNull());
        EXPECT_TRUE(box.LblVerInfo->alignment().testFlag(Qt::AlignHCenter));
        EXPECT_EQ(box.LblVerInfo->frameShape(), QFrame::Box);
        shownLines = box.LblVerInfo->text().split(u'\n');
        box.CmdOk->click();
    });
    ChooseFromMenu(QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報(&A)"));
    EXPECT_FALSE(FrmAbout.IsLoaded());

    // Six carriage returns split the caption into seven pieces; the last one is empty because the
    // caption ends with a return.
    EXPECT_EQ(text.count(u'\r'), 6);
    EXPECT_FALSE(text.contains(u'\n'));
    const QStringList lines = text.split(u'\r');
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[0], QStringLiteral("ゆらね  Version 1.02"));
    EXPECT_TRUE(lines[1].isEmpty());
    EXPECT_FALSE(lines[2].isEmpty()) << "the notice";
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("<< ")) && lines[3].endsWith(u" >>"_s));
    // The marks "<< " and " >>" take three characters each, so a size above 6 means that something
    // stands between them.
    EXPECT_GT(lines[3].size(), 6) << "the address between the marks";
    EXPECT_TRUE(lines[4].isEmpty());
    EXPECT_FALSE(lines[5].isEmpty()) << "the web address";
    EXPECT_TRUE(lines[6].isEmpty()) << "the final CR";
    EXPECT_EQ(shownLines.mid(0, 6), lines.mid(0, 6)) << "a line at every CR";
    EXPECT_TRUE(shownLines.mid(6).join(QString()).isEmpty()) << "the final CR shows nothing";
}

// Each round overwrites the caption after reading it. If closing kept the form alive, the second
// round would read "changed while shown" instead of the first text. The first round closes with
// OK, the second by the window's close.
TEST_F(AboutBoxTest, EveryOpeningBuildsTheSameTextAgainWhicheverWayItClosed) {
    Start();
    std::vector<QString> texts;
    for (const bool byCloseBox : {false, true}) {
        WhenModalShown([&texts, byCloseBox](QWidget*) {
            texts.push_back(FrmAbout->LblVerInfo->Caption());
            FrmAbout->LblVerInfo->SetCaption(QStringLiteral("changed while shown"));
            if (byCloseBox) {
                FrmAbout->close();
            } else {
                FrmAbout->CmdOk->click();
            }
        });
        ChooseFromMenu(QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報(&A)"));
        EXPECT_FALSE(FrmAbout.IsLoaded());
        ProcessEvents();
    }
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1], texts[0]);
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("ゆらね  Version 1.02\r")));
}

} // namespace
} // namespace yurane::testing
