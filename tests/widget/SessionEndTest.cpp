#include "ProgramFixture.h"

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

// The session manager's end of the session arrives as the application's quit event. Qt alone
// would close the windows one by one; the program unloads its forms as "終了(&X)" does.
TEST_F(SessionEndTest, QuitEventRunsTheQuitCommand) {
    Start();
    ChooseFromMenu(QString()); // opening the menu loads the viewer hidden
    int ends = 0;
    EndOnSystemRequest([&ends] {
        ++ends;
        FrmMain->mnuEnd_Click();
    });
    QEvent quit(QEvent::Quit);
    QCoreApplication::sendEvent(qApp, &quit);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(endings, 1);
    EXPECT_FALSE(FrmMain.IsLoaded());
    for (const auto* key : {"MainTop", "ReplTop", "ClipTop"}) {
        EXPECT_FALSE(iniRead(SettingsPath(), u"Position"_s, QString::fromUtf8(key)).isEmpty())
            << key;
    }
}

} // namespace
} // namespace yurane::testing
