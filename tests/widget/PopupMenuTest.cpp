/*
 * Opens the icon's popup menu and checks which items it offers, which forms its commands load or
 * show, and how its last command ends the program. Looking at a form must not disturb what is
 * tested: the arrow operator on a form loads it, so IsLoaded() is asked first wherever a form may
 * be absent. The state of the items is read in an OnPopup callback while the menu is open, because
 * opening it is what brings them up to date. The shutdown tests then follow the unloading of the
 * forms through the settings file, the count of loaded forms and the count of endings.
 */
#include "ProgramFixture.h"

#include "app/clipboard/FrmClBord.h"
#include "app/dialogs/FrmAbout.h"
#include "app/dialogs/FrmOpt.h"
#include "app/iconwin/FrmMain.h"
#include "app/replace/FrmReplace.h"
#include "core/IniFile.h"
#include "core/NumberText.h"
#include "platform/Screen.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace yurane::testing {
namespace {

using namespace platform;

using PopupMenuTest = ProgramFixture;

// Separators are noted as "-", so their places are part of the comparison. The check mark is
// tested both ways: mnuTop must have it and each other item must not. Reading the actions does not
// open the menu, which the last line confirms.
TEST_F(PopupMenuTest, OffersTheItemsInOrderWithOnlyTheTopmostSwitchChecked) {
    Start();
    QStringList captions;
    for (const QAction* item : FrmMain->mnuMain->actions()) {
        captions << (item->isSeparator() ? QStringLiteral("-") : item->text());
        EXPECT_EQ(item->isChecked(), item == FrmMain->mnuTop) << item->text().toStdString();
    }
    EXPECT_EQ(captions,
              QStringList({u"置換(&E)"_s, u"元に戻す(&U)"_s, u"-"_s, u"最新の情報に更新(&R)"_s,
                           u"ｸﾘｯﾌﾟﾎﾞｰﾄﾞ内容表示(&V)"_s, u"ｸﾘｯﾌﾟﾎﾞｰﾄﾞ内容非表示(&D)"_s, u"-"_s,
                           u"設定(&S)"_s, u"常に手前に表示"_s, u"-"_s, u"ﾊﾞｰｼﾞｮﾝ情報(&A)"_s, u"-"_s,
                           u"終了(&X)"_s}));
    EXPECT_FALSE(FrmMain->mnuMain->isVisible());
}

enum class ClipboardHolds { Text, Nothing, Picture };

// An item as the menu shows it; the enabled state of a hidden item does not matter.
enum Item { Hidden, Disabled, Enabled };

// Visibility is asked first, so a hidden item is reported as Hidden whether or not it is enabled.
Item stateOf(const QAction* item) {
    if (!item->isVisible()) {
        return Hidden;
    }
    return item->isEnabled() ? Enabled : Disabled;
}

struct MenuCase {
    const char* name;
    ClipboardHolds clipboard;
    bool viewerShown;
    const char* clipCheck;
    const char* undoText;
    // Copied into gReplacing; 1 stands for a replace run in progress.
    uint8_t replacing;
    // The expected states, in the same order in which the test collects them.
    Item replace, undo, reflesh, clShow, clHide, opt;
};

void PrintTo(const MenuCase& c, std::ostream* os) {
    *os << c.name;
}

using enum ClipboardHolds;

// Refresh is hidden just when gClipCheck is "1": "" and "yes" leave it visible, though the options
// dialog shows such values as watching. A picture alone counts as no text, so it gives the same
// states as an empty clipboard without undo. During a run the options item is the one that becomes
// disabled.
const MenuCase kMenuCases[] = {
    {"TextWatching", Text, false, "1", "", 0, Enabled, Disabled, Hidden, Enabled, Hidden, Enabled},
    {"NothingWithUndo", Nothing, false, "0", "old", 0, Disabled, Enabled, Disabled, Disabled,
     Hidden, Enabled},
    {"PictureOnly", Picture, false, "0", "", 0, Disabled, Disabled, Disabled, Disabled, Hidden,
     Enabled},
    {"ViewerShown", Text, true, "1", "", 0, Enabled, Disabled, Hidden, Hidden, Enabled, Enabled},
    {"ViewerShownNoText", Nothing, true, "1", "", 0, Disabled, Disabled, Hidden, Hidden, Enabled,
     Enabled},
    {"WatchingEmpty", Text, false, "", "", 0, Enabled, Disabled, Enabled, Enabled, Hidden, Enabled},
    {"WatchingOther", Text, false, "yes", "", 0, Enabled, Disabled, Enabled, Enabled, Hidden,
     Enabled},
    {"DuringAReplace", Text, false, "1", "old", 1, Enabled, Enabled, Hidden, Enabled, Hidden,
     Disabled},
};

class MenuStateTest : public ProgramFixture, public ::testing::WithParamInterface<MenuCase> {
protected:
    static void putOnClipboard(ClipboardHolds holds) {
        switch (holds) {
        case ClipboardHolds::Text:
            SetClipboardText(QStringLiteral("abc"));
            break;
        case ClipboardHolds::Nothing:
            ClearClipboard();
            break;
        case ClipboardHolds::Picture: {
            // The clipboard takes ownership of the data, so it is not deleted here.
            auto* data = new QMimeData;
            data->setImageData(QImage(4, 4, QImage::Format_RGB32));
            QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
            break;
        }
        }
    }
};

// The globals are set directly, so a case needs neither a settings file nor a real replace run.
// They must be in place before the right click, as the menu works out its items while opening.
TEST_P(MenuStateTest, ItemsFollowTheClipboardViewerWatchingUndoAndARun) {
    const MenuCase& c = GetParam();
    Start();
    if (c.viewerShown) {
        FrmClBord->Show();
        ProcessEvents();
    }
    putOnClipboard(c.clipboard);
    gClipCheck = QString::fromUtf8(c.clipCheck);
    gUndoText = QString::fromUtf8(c.undoText);
    gReplacing = c.replacing;
    // Stays empty if the menu never opens, and then the comparison with six states fails.
    std::vector<Item> shown;
    OnPopup([&shown](QMenu*) {
        for (const QAction* item : {FrmMain->mnuReplace, FrmMain->mnuUndo, FrmMain->mnuReflesh,
                                    FrmMain->mnuClShow, FrmMain->mnuClHide, FrmMain->mnuOpt}) {
            shown.push_back(stateOf(item));
        }
        for (const QAction* item : FrmMain->mnuMain->actions()) {
            // These items do not depend on the state under test and must be visible and enabled in
            // every case.
            if (item->isSeparator() || item == FrmMain->mnuTop || item == FrmMain->mnuAbout ||
                item == FrmMain->mnuEnd) {
                EXPECT_EQ(stateOf(item), Enabled) << item->text().toStdString();
            }
        }
    });
    RightClickIcon();
    EXPECT_EQ(shown, std::vector<Item>({c.replace, c.undo, c.reflesh, c.clShow, c.clHide, c.opt}));
}

INSTANTIATE_TEST_SUITE_P(ShowMenu, MenuStateTest, ::testing::ValuesIn(kMenuCases), CaseName);

enum class Loaded { No, Hidden, Shown };

// Asks IsLoaded() before using the arrow operator, which would load the form and turn No into
// Hidden.
template <class T> Loaded stateOf(platform::FormRef<T>& form) {
    if (!form.IsLoaded()) {
        return Loaded::No;
    }
    return form->Visible() ? Loaded::Shown : Loaded::Hidden;
}

struct CommandCase {
    const char* name;
    const char* caption; // empty: the menu closes without a choice
    const char* clipCheck;
    const char* modal; // the form the command shows modal, closed by its close box
    // The states expected after the command has finished and its modal form, if it has one, is
    // gone.
    Loaded replace;
    Loaded viewer;
};

void PrintTo(const CommandCase& c, std::ostream* os) {
    *os << c.name;
}

// The viewer is Hidden even for NoChoice, because opening the menu already loads it. Refresh loads
// the replace dialog without showing it; options and about leave that dialog unloaded.
const CommandCase kCommandCases[] = {
    {"NoChoice", "", "1", nullptr, Loaded::No, Loaded::Hidden},
    {"Replace", "置換(&E)", "1", nullptr, Loaded::Shown, Loaded::Hidden},
    {"Refresh", "最新の情報に更新(&R)", "0", nullptr, Loaded::Hidden, Loaded::Hidden},
    {"Options", "設定(&S)", "1", "FrmOpt", Loaded::No, Loaded::Hidden},
    {"About", "ﾊﾞｰｼﾞｮﾝ情報(&A)", "1", "FrmAbout", Loaded::No, Loaded::Hidden},
};

class CommandTest : public ProgramFixture, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(CommandTest, LoadsTheFormsItReliesOnHiddenAndShowsOnlyItsOwn) {
    const CommandCase& c = GetParam();
    SetClipboardText(QStringLiteral("abc")); // before the start: watching would load the dialog
    Start();
    gClipCheck = QString::fromUtf8(c.clipCheck);
    QString modalShown;
    if (c.modal != nullptr) {
        // The modal form is recognised by its object name and closed from inside, since the
        // command does not return while it is up.
        WhenModalShown([&modalShown](QWidget* modal) {
            modalShown = modal->objectName();
            modal->close();
        });
    }
    ChooseFromMenu(QString::fromUtf8(c.caption));
    ProcessEvents();

    // A null c.modal becomes a null string, which equals the untouched modalShown, so the same
    // line also checks that no modal form was seen.
    EXPECT_EQ(modalShown, QString::fromUtf8(c.modal));
    EXPECT_FALSE(FrmOpt.IsLoaded());
    EXPECT_FALSE(FrmAbout.IsLoaded());
    EXPECT_EQ(stateOf(FrmReplace), c.replace);
    EXPECT_EQ(stateOf(FrmClBord), c.viewer);
    EXPECT_TRUE(FrmMain->Visible());
    EXPECT_TRUE(boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(PopupMenu, CommandTest, ::testing::ValuesIn(kCommandCases), CaseName);

// The two addresses are compared to show that the second opening finds the viewer of the first one
// and does not build another.
TEST_F(PopupMenuTest, ViewerIsLoadedHiddenOnceByTheFirstOpening) {
    Start();
    EXPECT_FALSE(FrmClBord.IsLoaded());
    RightClickIcon();
    ASSERT_TRUE(FrmClBord.IsLoaded());
    const FrmClBordForm* viewer = &FrmClBord.Get();
    EXPECT_FALSE(viewer->Visible());
    RightClickIcon();
    EXPECT_EQ(&FrmClBord.Get(), viewer);
    EXPECT_FALSE(FrmReplace.IsLoaded());
}

// The place and the typed text act as markers: a dialog loaded anew, or placed again when shown,
// would lose them. Both ways of asking for the dialog, the menu item and the double click on the
// icon, are tried on the shown form.
TEST_F(PopupMenuTest, ReplaceOnAShownDialogKeepsThatDialogWhereItIs) {
    Start();
    SetClipboardText(QStringLiteral("abc"));
    ChooseFromMenu(QStringLiteral("置換(&E)"));
    ProcessEvents();
    FrmReplaceForm* dialog = &FrmReplace.Get();
    EXPECT_EQ(dialog->Icon().cacheKey(), FrmMain->Icon().cacheKey());
    dialog->Move(1500, 3000);
    dialog->CboSource->setEditText(QStringLiteral("typed"));
    ChooseFromMenu(QStringLiteral("置換(&E)"));
    FrmMain->ImgForm_DblClick();
    ProcessEvents();
    EXPECT_EQ(&FrmReplace.Get(), dialog);
    EXPECT_TRUE(dialog->Visible());
    EXPECT_EQ(dialog->Left(), 1500);
    EXPECT_EQ(dialog->Top(), 3000);
    EXPECT_EQ(dialog->CboSource->currentText(), QStringLiteral("typed"));
}

// The six position keys in the order the settings file holds them.
QStringList positionKeys(const QString& settings) {
    // A line without an equals sign, such as "[Position]", is skipped; from "ClipTop=3000" the
    // part before the sign, "ClipTop", is kept.
    QStringList keys;
    for (const QString& line : settings.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        if (line.contains(u'=')) {
            keys << line.section(u'=', 0, 0);
        }
    }
    return keys;
}

struct ShutdownCase {
    const char* name;
    // Without it the test starts with no saved positions, and the forms are placed by their own
    // rule.
    bool savedBefore; // the settings file holds all six positions from the last run
    bool viewerShown;
    bool dialogShown;
};

void PrintTo(const ShutdownCase& c, std::ostream* os) {
    *os << c.name;
}

const ShutdownCase kShutdownCases[] = {
    {"NeverShownNoFile", false, false, false}, {"NeverShownSaved", true, false, false},
    {"ViewerShown", false, true, false},       {"DialogShown", false, false, true},
    {"BothShown", true, true, true},
};

class ShutdownTest : public ProgramFixture, public ::testing::WithParamInterface<ShutdownCase> {
protected:
    // Arguments go left, then top, as Move() takes them. The form is shown and its events are
    // handled before the move, so the move is the last thing to set its place.
    template <class T> static void showMovedTo(FormRef<T>& form, float left, float top) {
        form->Show();
        ProcessEvents();
        form->Move(left, top);
    }
};

// Places are noted before the end command, because afterwards the forms are gone and asking one
// for its position would load it again. The right click makes sure the viewer is loaded by then,
// as it would be through the menu anyway.
TEST_P(ShutdownTest, EndUnloadsEveryFormEachSavingItsPlaceAndEndsOnce) {
    const ShutdownCase& c = GetParam();
    if (c.savedBefore) {
        WriteSettings({u"[Position]"_s, u"ClipTop=3000"_s, u"ClipLeft=2880"_s, u"ReplTop=4830"_s,
                       u"ReplLeft=4950"_s, u"MainTop=600"_s, u"MainLeft=900"_s});
    }
    Start();
    if (c.viewerShown) {
        showMovedTo(FrmClBord, 1500, 1800);
    }
    if (c.dialogShown) {
        showMovedTo(FrmReplace, 2400, 2700);
    }
    RightClickIcon();
    const float mainTop = FrmMain->Top();
    const float mainLeft = FrmMain->Left();
    const float clipTop = FrmClBord->Top();
    const float clipLeft = FrmClBord->Left();
    // Kept in a flag for the same reason: after the end the dialog is unloaded whatever came
    // before.
    const bool dialogWasLoaded = FrmReplace.IsLoaded();
    ChooseFromMenu(QStringLiteral("終了(&X)"));

    EXPECT_EQ(endings, 1);
    // Checked before anything else refers to a form, which could load it and raise the count.
    EXPECT_EQ(FormSlot::LoadedCount(), 0);
    const auto saved = [this](const char* key) {
        return iniRead(SettingsPath(), QStringLiteral("Position"), QString::fromUtf8(key));
    };
    EXPECT_EQ(saved("MainTop"), singleToText(mainTop));
    EXPECT_EQ(saved("MainLeft"), singleToText(mainLeft));
    EXPECT_EQ(saved("ClipTop"), singleToText(clipTop));
    EXPECT_EQ(saved("ClipLeft"), singleToText(clipLeft));
    // A shown dialog saves the corner it was moved to, top 2700 and left 2400. One that was never
    // shown but has saved values must write the same 4830 and 4950 back. With neither, its place
    // depends on the screen, so it is enough that a number was written.
    if (c.dialogShown) {
        EXPECT_EQ(saved("ReplTop"), QStringLiteral("2700"));
        EXPECT_EQ(saved("ReplLeft"), QStringLiteral("2400"));
    } else if (c.savedBefore) {
        EXPECT_EQ(saved("ReplTop"), QStringLiteral("4830"));
        EXPECT_EQ(saved("ReplLeft"), QStringLiteral("4950"));
    } else {
        EXPECT_TRUE(textToNumber(saved("ReplTop")).has_value());
        EXPECT_TRUE(textToNumber(saved("ReplLeft")).has_value());
    }
    if (!c.viewerShown && !c.dialogShown) {
        EXPECT_FALSE(dialogWasLoaded) << "the viewer's unload loads it, to save its place";
    }
    if (!c.savedBefore && !c.dialogShown) {
        // A new file takes the keys in the order of the unloads.
        EXPECT_EQ(positionKeys(SettingsText()),
                  QStringList({u"ClipTop"_s, u"ClipLeft"_s, u"ReplTop"_s, u"ReplLeft"_s,
                               u"MainTop"_s, u"MainLeft"_s}));
    }

    // A clipboard change is what watching reacts to, so this shows that the ended program no
    // longer listens: no form is loaded and no second ending is counted.
    SetClipboardText(QStringLiteral("after the end"));
    ProcessEvents();
    EXPECT_EQ(FormSlot::LoadedCount(), 0);
    EXPECT_EQ(endings, 1);
}

INSTANTIATE_TEST_SUITE_P(EndCommand, ShutdownTest, ::testing::ValuesIn(kShutdownCases), CaseName);

// The end command comes in the middle of the button's click, so the run goes on after its forms
// have been unloaded. A single reference to a form in the rest of the run would load that form
// again, and the count of loaded forms would not be 0.
TEST_F(PopupMenuTest, EndDuringAReplaceRunEndsOnceAndBringsNoFormBack) {
    SetClipboardText(QStringLiteral("a-a-a"));
    Start();
    FrmMain->ImgForm_DblClick();
    ProcessEvents();
    FrmReplace->CboSource->setEditText(QStringLiteral("a"));
    FrmReplace->CboReplace->setEditText(QStringLiteral("b"));
    // The run lets events through while it writes the clipboard; the user ends the program then.
    QTimer::singleShot(0, [this] { ChooseFromMenu(QStringLiteral("終了(&X)")); });
    // Returns only after the run has finished, by which time the timer's menu choice has been
    // carried out within it.
    FrmReplace->CmdReplace->click();
    ProcessEvents();

    EXPECT_EQ(endings, 1);
    EXPECT_EQ(FormSlot::LoadedCount(), 0);
}

} // namespace
} // namespace yurane::testing
