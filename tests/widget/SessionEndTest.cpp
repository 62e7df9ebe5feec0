#include "ProgramFixture.h"

#include "app/dialogs/FrmOpt.h"
#include "app/iconwin/FrmMain.h"
#include "core/IniFile.h"
#include "platform/Process.h"

#include <QCoreApplication>
#include <QEvent>

namespace yurane::testing {
namespace {

using namespace platform;
using namespace Qt::StringLiterals;

using SessionEndTest = ProgramFixture;

void sendQuit() {
    QEvent quit(QEvent::Quit);
    QCoreApplication::sendEvent(qApp, &quit);
}

// The session manager's end of the session arrives as the application's quit event. Qt alone
// would close the windows one by one; the program unloads its forms as "終了(&X)" does, also
// from inside the options dialog, which that command never meets open.
TEST_F(SessionEndTest, QuitEventUnloadsEveryFormAlsoFromTheOptionsDialog) {
    Start();
    EndOnSystemRequest(End_BySystem);
    WhenModalShown([](QWidget*) { sendQuit(); });
    ChooseFromMenu(u"設定(&S)"_s);
    EXPECT_EQ(endings, 1);
    EXPECT_FALSE(FrmOpt.IsLoaded());
    EXPECT_FALSE(FrmMain.IsLoaded());
    for (const auto* key : {"MainTop", "ReplTop", "ClipTop"}) {
        EXPECT_FALSE(iniRead(SettingsPath(), u"Position"_s, QString::fromUtf8(key)).isEmpty())
            << key;
    }
}

} // namespace
} // namespace yurane::testing
