/*
 * Checks that starting the program resets globals left over from before, takes the default
 * watching setting and shows the icon window centred without any message box.
 */
#include "ProgramFixture.h"

#include "app/iconwin/FrmMain.h"
#include "platform/MsgBox.h"
#include "platform/Screen.h"

namespace yurane::testing {
namespace {

using namespace platform;

using StartupTest = ProgramFixture;

TEST_F(StartupTest, FreshStartClearsTheBuffersAndShowsTheIconCentred) {
    gClipText = QStringLiteral("old");
    gUndoText = QStringLiteral("old");
    gReplacing = 1;
    Start();
    EXPECT_TRUE(gClipText.isEmpty());
    EXPECT_TRUE(gUndoText.isEmpty());
    EXPECT_EQ(gReplacing, 0);
    EXPECT_EQ(gClipCheck, QStringLiteral("1"));
    ASSERT_TRUE(FrmMain.IsLoaded());
    EXPECT_TRUE(FrmMain->Visible());
    // Positions are in twips but the window sits on whole pixels, so each may be off by one pixel.
    EXPECT_NEAR(FrmMain->Top(), Screen.Height() / 2 - FrmMain->Height() / 2,
                Screen.TwipsPerPixelY());
    EXPECT_NEAR(FrmMain->Left(), Screen.Width() / 2 - FrmMain->Width() / 2,
                Screen.TwipsPerPixelX());
    EXPECT_TRUE(boxes.empty());
}

} // namespace
} // namespace yurane::testing
