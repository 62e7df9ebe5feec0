#include "ReplaceDialogFixture.h"

#include "app/clipboard/FrmClBord.h"
#include "app/dialogs/FrmAbout.h"
#include "app/dialogs/FrmOpt.h"
#include "platform/App.h"
#include "platform/Screen.h"

#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace yurane::testing {
namespace {

using namespace platform;

using WindowBehaviourTest = ReplaceDialogFixture;

// A command button of a shown form, and whether its form is gone once the button was pressed.
struct ButtonCase {
    const char* name;
    QPushButton* (*show)(); // shows the form (modeless, so the test keeps control)
    bool (*pressed)();
};

const ButtonCase kButtonCases[] = {
    {"ReplaceDialogClose",
     [] {
         FrmReplace->Show();
         return FrmReplace->CmdCan;
     },
     [] { return !FrmReplace.IsLoaded(); }},
    {"OptionsCancel",
     [] {
         FrmOpt->Show();
         return FrmOpt->CmdCan;
     },
     [] { return !FrmOpt.IsLoaded(); }},
    {"AboutOk",
     [] {
         FrmAbout->Show();
         return FrmAbout->CmdOk;
     },
     [] { return !FrmAbout.IsLoaded(); }},
};

class EnterKeyTest : public ReplaceDialogFixture,
                     public ::testing::WithParamInterface<std::tuple<ButtonCase, Qt::Key>> {};

TEST_P(EnterKeyTest, EnterPressesTheFocusedCommandButton) {
    const auto& [button, key] = GetParam();
    StartWatching(u"0"_s);
    QPushButton* focused = button.show();
    ProcessEvents();
    focused->setFocus();
    ASSERT_FALSE(focused->isDefault() || focused->autoDefault());

    QTest::keyClick(focused, key);
    ProcessEvents();

    EXPECT_TRUE(button.pressed());
}

INSTANTIATE_TEST_SUITE_P(Forms, EnterKeyTest,
                         ::testing::Combine(::testing::ValuesIn(kButtonCases),
                                            ::testing::Values(Qt::Key_Return, Qt::Key_Enter)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == Qt::Key_Return ? "_Return"
                                                                               : "_Enter");
                         });

// No button is a default button: Enter in a combo box presses none of them.
TEST_F(WindowBehaviourTest, EnterInAComboBoxPressesNoButton) {
    SetClipboardText(u"abc"_s);
    StartWatching(u"0"_s);
    FrmReplaceForm& dialog = OpenDialog();
    dialog.CboSource->setEditText(u"b"_s);
    dialog.CboSource->setFocus();

    QTest::keyClick(dialog.CboSource->lineEdit(), Qt::Key_Return);
    ProcessEvents();

    EXPECT_TRUE(FrmReplace.IsLoaded());
    EXPECT_TRUE(boxes.empty()) << "nothing replaced";
    EXPECT_EQ(ClipboardText(), u"abc"_s);
}

TEST_F(WindowBehaviourTest, AClickAnywhereInAnOptionButtonsRectangleSelectsIt) {
    StartWatching(u"0"_s);
    FrmOpt->Show();
    ProcessEvents();
    QRadioButton* watch = FrmOpt->OptClCheck[1];
    ASSERT_FALSE(watch->isChecked());
    const QPoint farRight(watch->width() - 2, watch->height() / 2);
    ASSERT_GT(farRight.x(), watch->sizeHint().width()) << "right of the caption";

    QTest::mouseClick(watch, Qt::LeftButton, {}, farRight);

    EXPECT_TRUE(watch->isChecked());
    EXPECT_FALSE(FrmOpt->OptClCheck[0]->isChecked());
}

// The pop-up menu opens as the toolkit's does with flags 0: only the left button chooses.
TEST_F(WindowBehaviourTest, OnlyTheLeftButtonChoosesAMenuItem) {
    Start();
    ASSERT_TRUE(FrmMain->mnuTop->isChecked());
    bool afterRightClick = false;
    OnPopup([&afterRightClick](QMenu* menu) {
        menu->popup(QPoint(0, 0));
        const QPoint item = menu->actionGeometry(FrmMain->mnuTop).center();
        QTest::mouseClick(menu, Qt::RightButton, {}, item);
        afterRightClick = FrmMain->mnuTop->isChecked();
        QTest::mouseClick(menu, Qt::LeftButton, {}, item);
    });
    RightClickIcon();

    EXPECT_TRUE(afterRightClick) << "a right click on the item did nothing";
    EXPECT_FALSE(FrmMain->mnuTop->isChecked()) << "a left click chose it";
}

// The window manager may minimise a form that asks for no minimise box; it comes back at once.
TEST_F(WindowBehaviourTest, AFormWithoutAMinimiseBoxComesBackAtOnce) {
    StartWatching(u"0"_s);
    for (Form* form : std::initializer_list<Form*>{&FrmReplace.Get(), &FrmOpt.Get(),
                                                   &FrmAbout.Get(), &FrmMain.Get()}) {
        form->Show();
        ProcessEvents();
        form->setWindowState(Qt::WindowMinimized);
        ProcessEvents();
        EXPECT_EQ(form->WindowState(), vbNormal) << form->objectName().toStdString();
        EXPECT_TRUE(form->Visible());
    }
}

// The viewer has no task-bar entry: once minimised, the menu offers to show it and brings it back.
TEST_F(WindowBehaviourTest, AMinimisedViewerStaysSoUntilShownAgain) {
    SetClipboardText(u"abc"_s);
    StartWatching(u"0"_s);
    FrmReplaceForm& dialog = OpenDialog();
    dialog.CmdShow->click();
    ProcessEvents();
    FrmClBord->setWindowState(Qt::WindowMinimized);
    ProcessEvents();
    ASSERT_EQ(FrmClBord->WindowState(), vbMinimized);

    ChooseFromMenu(u"ｸﾘｯﾌﾟﾎﾞｰﾄﾞ内容表示(&V)"_s);
    ProcessEvents();
    EXPECT_EQ(FrmClBord->WindowState(), vbNormal);
}

// Before its first show a form has no frame in Qt; its outer size takes the frame of a form shown
// before, so that it is centred and placed by its outer rectangle from the start.
TEST_F(WindowBehaviourTest, ALoadedFormsOuterSizeHasTheFrameOfAFormShownBefore) {
    Start();
    FrmAbout->Show();
    ProcessEvents();
    const QMargins frame = FrmAbout->windowHandle()->frameMargins();
    ASSERT_FALSE(frame.isNull()) << "the window system draws frames";

    const FrmReplaceForm& dialog = FrmReplace.Get();
    ASSERT_FALSE(dialog.Visible());
    EXPECT_EQ(dialog.Width(), 5295 + Screen.ToTwipsX(frame.left() + frame.right()));
    EXPECT_EQ(dialog.Height(), 1560 + Screen.ToTwipsY(frame.top() + frame.bottom()));
}

TEST_F(WindowBehaviourTest, QtsOwnTextsAreJapanese) {
    UseJapaneseQtTexts();
    Start();
    QLineEdit* edit = FrmMain->CboSource->lineEdit();
    edit->setText(u"abc"_s);
    edit->selectAll();
    // The combo boxes' menu, and the viewer text box's own.
    for (QMenu* created :
         {edit->createStandardContextMenu(), FrmClBord->TxtClBord->createContextMenu()}) {
        std::unique_ptr<QMenu> menu(created);
        QStringList captions;
        for (const QAction* item : menu->actions()) {
            captions << item->text().section(u'\t', 0, 0); // without the shortcut
        }
        EXPECT_TRUE(captions.contains(u"コピー(&C)"_s)) << captions.join(u' ').toStdString();
        EXPECT_TRUE(captions.contains(u"すべてを選択"_s)) << captions.join(u' ').toStdString();
    }
}

} // namespace
} // namespace yurane::testing
