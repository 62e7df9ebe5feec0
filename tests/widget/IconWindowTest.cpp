/*
 * Drives the icon window through synthetic mouse events and menu choices, and checks its look, its
 * place on the screens, its topmost switch and the settings read at start. Tests call Start()
 * first, except where they prepare globals, a settings file or the window manager's abilities that
 * the start is to meet. Positions and sizes of forms are in twips while Qt's geometry is in
 * pixels, so expected places are converted with the Screen factors. The fixture's windowManager
 * stands for what the desktop can do, and OnPopup receives the menus that would open.
 */
#include "ProgramFixture.h"

#include "app/iconwin/FrmMain.h"
#include "app/replace/FrmReplace.h"
#include "platform/App.h"
#include "platform/Screen.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QScreen>

#include <optional>
#include <utility>
#include <vector>

namespace yurane::testing {
namespace {

using namespace platform;

using IconWindowTest = ProgramFixture;

// Sends the event directly, so the handlers have run when this returns. The point (8, 8) lies
// inside the 32-pixel icon, and no real button is held down meanwhile.
void sendMouse(QWidget* widget, QEvent::Type type, Qt::MouseButton button) {
    QMouseEvent event(type, QPointF(8, 8), widget->mapToGlobal(QPointF(8, 8)), button, button,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// Reads the flag on the window itself, so that tests can compare it with the check mark, which
// could differ.
bool staysOnTop() {
    return FrmMain->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

TEST_F(IconWindowTest, StartLoadsOnlyTheIconWindowWithTheConstantsSet) {
    // A leftover value, so that the check below proves that the start clears it.
    gWorkText = QStringLiteral("old");
    Start();
    EXPECT_TRUE(gWorkText.isEmpty());
    EXPECT_EQ(gAppName, QStringLiteral("ゆらね"));
    EXPECT_EQ(gAppVersion, QStringLiteral("1.02"));
    EXPECT_EQ(gIniName, QStringLiteral("yurane.ini"));
    EXPECT_EQ(App().Title(), QStringLiteral("ゆらね"));
    EXPECT_EQ(FormSlot::LoadedCount(), 1);
    EXPECT_TRUE(FrmMain.IsLoaded());
}

// Without a title bar, but with the 3-pixel dialog border it draws itself around the client area.
TEST_F(IconWindowTest, IsAWhiteIconInARaisedBorderWithTheHiddenHistoryLists) {
    Start();
    FrmMainForm& form = FrmMain.Get();
    EXPECT_TRUE(form.Visible());
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(form.windowType(), Qt::Tool) << "kept out of the task bar";
    // The numbers are in twips, 15 to the pixel: the client area is 32 by 33 pixels (480 by 495),
    // and a border of 3 pixels on both sides adds 90, giving 570 by 585.
    EXPECT_EQ(form.ScaleWidth(), 480);
    EXPECT_EQ(form.ScaleHeight(), 495);
    EXPECT_EQ(form.Width(), 570);
    EXPECT_EQ(form.Height(), 585);
    // Equal limits mean that the window cannot be resized.
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_EQ(form.ImgForm->mapTo(&form, QPoint(0, 0)), QPoint(3, 3));
    const QImage drawn = form.grab().toImage();
    EXPECT_NE(drawn.pixelColor(0, 0), QColor(Qt::white)) << "the border's outer edge";
    EXPECT_NE(drawn.pixelColor(drawn.width() - 1, drawn.height() - 1), QColor(Qt::white));
    EXPECT_EQ(form.palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_TRUE(form.autoFillBackground());
    EXPECT_FALSE(form.Icon().isNull());

    EXPECT_EQ(form.ImgForm->pixmap().size(), QSize(32, 32));
    EXPECT_TRUE(form.ImgForm->hasScaledContents());

    EXPECT_FALSE(form.CboSource->isVisible());
    EXPECT_FALSE(form.CboReplace->isVisible());
}

TEST_F(IconWindowTest, IconIsDrawnAfreshForScaledScreens) {
    Start();
    const QIcon icon = FrmMain->Icon();
    const QPixmap doubled = icon.pixmap(QSize(32, 32), 2.0);
    EXPECT_EQ(doubled.size(), QSize(64, 64)) << "device pixels";
    EXPECT_EQ(doubled.devicePixelRatio(), 2.0);
    // Both pictures are brought to one format, so that only their pixels can make them differ.
    const QImage upscaled =
        icon.pixmap(32, 32).toImage().scaled(64, 64).convertToFormat(QImage::Format_ARGB32);
    EXPECT_NE(doubled.toImage().convertToFormat(QImage::Format_ARGB32), upscaled)
        << "a rendering at 64 pixels, not the 32-pixel picture enlarged";
}

struct WatchingCase {
    const char* name;
    const char* line; // nullptr: no settings file
    // The value gClipCheck must hold after the start.
    const char* clipCheck;
};

void PrintTo(const WatchingCase& c, std::ostream* os) {
    *os << c.name;
}

// Just the text "0" turns watching off. "00" counts as on, so the value is compared as text: read
// as a number it would be zero and turn watching off.
const WatchingCase kWatchingCases[] = {
    {"NoFile", nullptr, "1"},       {"On", "ClipCheck=1", "1"},    {"Off", "ClipCheck=0", "0"},
    {"Two", "ClipCheck=2", "1"},    {"Yes", "ClipCheck=yes", "1"}, {"Empty", "ClipCheck=", "1"},
    {"Zeros", "ClipCheck=00", "1"},
};

class WatchingSettingTest : public ProgramFixture,
                            public ::testing::WithParamInterface<WatchingCase> {};

TEST_P(WatchingSettingTest, LoadTakesAnythingButZeroOrOneAsOnAndWritesNothing) {
    if (GetParam().line != nullptr) {
        WriteSettings({QStringLiteral("[Options]"), QString::fromUtf8(GetParam().line)});
    }
    const QString before = SettingsText();
    // Matches no expected value, so the start must have set the global itself, even without a
    // settings file.
    gClipCheck = QStringLiteral("stale");
    Start();
    EXPECT_EQ(gClipCheck, QString::fromUtf8(GetParam().clipCheck));
    EXPECT_EQ(gIniPath.toString(), SettingsPath());
    EXPECT_EQ(SettingsText(), before);
    // Checked apart from the text: a start without a settings file must not leave one behind, not
    // even an empty one.
    EXPECT_EQ(QFile::exists(SettingsPath()), GetParam().line != nullptr);
}

INSTANTIATE_TEST_SUITE_P(SettingsFile, WatchingSettingTest, ::testing::ValuesIn(kWatchingCases),
                         CaseName);

// What a press on the icon leads to, by button: in the cases below it either snaps the window back
// or opens the menu, not both.
struct PressCase {
    const char* name;
    Qt::MouseButton button;
    bool snaps; // a drag ends with the clamp into the work area
    bool opensMenu;
};

void PrintTo(const PressCase& c, std::ostream* os) {
    *os << c.name;
}

const PressCase kPressCases[] = {
    {"Left", Qt::LeftButton, true, false},
    {"Middle", Qt::MiddleButton, true, false},
    {"Right", Qt::RightButton, false, true},
};

class IconPressTest : public ProgramFixture, public ::testing::WithParamInterface<PressCase> {};

// The drop lies past the bottom-right corner of the work area; the press is already released,
// so the drag ends where it started.
TEST_P(IconPressTest, RightButtonOpensTheMenuOtherButtonsDragAndSnapBack) {
    Start();
    const std::optional<WorkArea> area = Screen.AvailableArea(&FrmMain.Get());
    ASSERT_TRUE(area.has_value());
    const float right = Screen.TwipsPerPixelX() * static_cast<float>(area->right);
    const float bottom = Screen.TwipsPerPixelY() * static_cast<float>(area->bottom);
    // Centres the window on the corner, so that half of it hangs over each edge. Were the right
    // edge at 1000 pixels, or 15000 twips, the window would be put at 14715 and have to snap back
    // to 14430.
    FrmMain->Move(right - FrmMain->Width() / 2, bottom - FrmMain->Height() / 2);
    // Read back rather than computed: the window is 39 pixels high, so half of it is no whole
    // number of pixels and the place may be rounded.
    const float droppedLeft = FrmMain->Left();
    const float droppedTop = FrmMain->Top();
    int popups = 0;
    OnPopup([&popups](QMenu*) { ++popups; });

    sendMouse(FrmMain->ImgForm, QEvent::MouseButtonPress, GetParam().button);

    EXPECT_EQ(popups, GetParam().opensMenu ? 1 : 0);
    if (GetParam().snaps) {
        EXPECT_EQ(FrmMain->Left(), right - FrmMain->Width());
        EXPECT_EQ(FrmMain->Top(), bottom - FrmMain->Height());
    } else {
        EXPECT_EQ(FrmMain->Left(), droppedLeft);
        EXPECT_EQ(FrmMain->Top(), droppedTop);
    }
}

INSTANTIATE_TEST_SUITE_P(Buttons, IconPressTest, ::testing::ValuesIn(kPressCases), CaseName);

// Dropped mostly on the second screen (to the right of the primary, higher up), past its top and
// right edges: the icon snaps onto those edges, not back into the primary screen.
TEST_F(IconWindowTest, DropOnTheSecondScreenSnapsIntoItsWorkArea) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    // The test needs a platform set up with two screens and stops here without them, before
    // screens[1] is used.
    ASSERT_EQ(screens.size(), 2);
    const QRect second = screens[1]->availableGeometry();
    Start();
    const float tx = Screen.TwipsPerPixelX();
    const float ty = Screen.TwipsPerPixelY();
    // QRect::right() is the last column inside the rectangle, one less than the edge: a screen
    // from 800 that is 1000 wide gives 1799, and its edge is 1800. The top needs no such step.
    FrmMain->Move(tx * static_cast<float>(second.right() + 1) - FrmMain->Width() / 2,
                  ty * static_cast<float>(second.top()) - FrmMain->Height() / 2);

    sendMouse(FrmMain->ImgForm, QEvent::MouseButtonPress, Qt::LeftButton);

    EXPECT_EQ(FrmMain->Left(), tx * static_cast<float>(second.right() + 1) - FrmMain->Width());
    EXPECT_EQ(FrmMain->Top(), ty * static_cast<float>(second.top()));
}

TEST_F(IconWindowTest, DoubleClickOpensTheReplaceDialogAndTheIconStaysPut) {
    Start();
    FrmMain->Move(1500, 3000); // well inside the work area
    const float top = FrmMain->Top();
    const float left = FrmMain->Left();
    // The order in which Qt delivers a double-click: the second press comes as
    // MouseButtonDblClick, not as another press. The first press is handled as a drag of its own,
    // which must not move the icon either.
    sendMouse(FrmMain->ImgForm, QEvent::MouseButtonPress, Qt::LeftButton);
    sendMouse(FrmMain->ImgForm, QEvent::MouseButtonRelease, Qt::LeftButton);
    sendMouse(FrmMain->ImgForm, QEvent::MouseButtonDblClick, Qt::LeftButton);
    ProcessEvents();
    ASSERT_TRUE(FrmReplace.IsLoaded());
    EXPECT_TRUE(FrmReplace->Visible());
    EXPECT_EQ(FrmMain->Top(), top);
    EXPECT_EQ(FrmMain->Left(), left);
}

// Qt reports a quick second press as a double-click whatever the button.
TEST_F(IconWindowTest, QuickSecondRightPressOpensTheMenuAgain) {
    Start();
    int popups = 0;
    OnPopup([&popups](QMenu*) { ++popups; });
    sendMouse(FrmMain->ImgForm, QEvent::MouseButtonPress, Qt::RightButton);
    sendMouse(FrmMain->ImgForm, QEvent::MouseButtonRelease, Qt::RightButton);
    sendMouse(FrmMain->ImgForm, QEvent::MouseButtonDblClick, Qt::RightButton);
    // One from the press and one from the double-click, which with this button must not open the
    // replace dialog.
    EXPECT_EQ(popups, 2);
    EXPECT_FALSE(FrmReplace.IsLoaded());
}

TEST_F(IconWindowTest, TopmostSwitchFollowsItsCheckMarkAndEveryStartIsOnTop) {
    Start();
    EXPECT_TRUE(FrmMain->mnuTop->isChecked());
    EXPECT_TRUE(staysOnTop());
    const float top = FrmMain->Top();
    const float left = FrmMain->Left();
    // Starts from on, so the choices turn it off, on and off again. Changing window flags in Qt
    // hides the window, hence the checks that it is visible and still in its place after each
    // choice.
    for (const bool onTop : {false, true, false}) {
        ChooseFromMenu(QStringLiteral("常に手前に表示"));
        EXPECT_EQ(FrmMain->mnuTop->isChecked(), onTop);
        EXPECT_EQ(staysOnTop(), onTop);
        EXPECT_TRUE(FrmMain->Visible());
        EXPECT_EQ(FrmMain->Top(), top);
        EXPECT_EQ(FrmMain->Left(), left);
    }

    ChooseFromMenu(QStringLiteral("終了(&X)"));
    ProcessEvents();
    // The last choice left the switch off, so the new start has to turn it on again instead of
    // keeping it.
    StartOver();
    Start();
    EXPECT_TRUE(FrmMain->mnuTop->isChecked());
    EXPECT_TRUE(staysOnTop());
}

// A window manager without an "above" state would leave the check mark saying what it cannot
// do; one that comes to keep windows above offers the switch again.
TEST_F(IconWindowTest, WhereNoWindowStaysAboveTheTopmostSwitchIsOffAndDisabled) {
    // Set before the start, so the window comes up under a window manager that cannot keep it
    // above.
    windowManager.keepsAbove = false;
    Start();
    // Empty until the menu opens. With plain bools set to false, the checks below would pass even
    // if no menu had come up.
    std::optional<bool> enabled;
    std::optional<bool> checked;
    OnPopup([&](QMenu*) {
        enabled = FrmMain->mnuTop->isEnabled();
        checked = FrmMain->mnuTop->isChecked();
    });
    RightClickIcon();
    EXPECT_EQ(enabled, false);
    EXPECT_EQ(checked, false);
    EXPECT_FALSE(staysOnTop());

    // Changed while the program runs: the next opening of the menu must notice it, without a new
    // start.
    windowManager.keepsAbove = true;
    ChooseFromMenu(QStringLiteral("常に手前に表示"));
    EXPECT_TRUE(FrmMain->mnuTop->isChecked());
    EXPECT_TRUE(staysOnTop());
}

// The window manager carries the drag with either button, from where the press was; the drop
// snaps into the work area after it, as after the program's own drag.
TEST_F(IconWindowTest, WhereTheWindowManagerMovesWindowsTheDropStillSnapsBack) {
    Start();
    const std::optional<WorkArea> area = Screen.AvailableArea(&FrmMain.Get());
    ASSERT_TRUE(area.has_value());
    const float right = Screen.TwipsPerPixelX() * static_cast<float>(area->right);
    const float bottom = Screen.TwipsPerPixelY() * static_cast<float>(area->bottom);
    std::vector<std::pair<Qt::MouseButton, QPointF>> moves;
    // Plays a window manager that takes over the drag: it notes the button and the grabbed point,
    // drops the window half past the corner, in pixels, and returns true to say that it did the
    // move.
    windowManager.move = [&](QWidget* window, Qt::MouseButton button, QPointF grabbedAt) {
        moves.emplace_back(button, grabbedAt);
        window->move(area->right - window->width() / 2, area->bottom - window->height() / 2);
        return true;
    };
    for (const Qt::MouseButton button : {Qt::LeftButton, Qt::MiddleButton, Qt::RightButton}) {
        // Back inside the work area for each button, so that a snap left from the previous one
        // cannot satisfy the checks.
        FrmMain->Move(1500, 3000);
        OnPopup([](QMenu*) {});
        sendMouse(FrmMain->ImgForm, QEvent::MouseButtonPress, button);
        if (button != Qt::RightButton) {
            EXPECT_EQ(FrmMain->Left(), right - FrmMain->Width());
            EXPECT_EQ(FrmMain->Top(), bottom - FrmMain->Height());
        }
    }
    // Taken after the loop, yet equal to the point of each press: the right button comes last and
    // does not move the window, which therefore still stands where each round began. With another
    // button last, it would be the snapped place.
    const QPointF pressedAt = FrmMain->ImgForm->mapToGlobal(QPointF(8, 8));
    const decltype(moves) expected{{Qt::LeftButton, pressedAt}, {Qt::MiddleButton, pressedAt}};
    EXPECT_EQ(moves, expected) << "the right button opens the menu";
}

} // namespace
} // namespace yurane::testing
