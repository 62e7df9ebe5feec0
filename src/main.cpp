#include "app/ModMain.h"
#include "app/remote/ModRemote.h"
#include "platform/App.h"
#include "platform/Clipboard.h"
#include "platform/Controls.h"
#include "platform/Form.h"
#include "platform/MsgBox.h"
#include "platform/Process.h"
#include "platform/Requests.h"
#include "platform/WindowSystem.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    using namespace yurane;
    // A holder left behind by an ended instance takes no part in the command line.
    if (const std::optional<int> held = platform::RunClipboardHolder(argc, argv)) {
        return *held;
    }
    const platform::CommandLine commandLine = platform::ReadCommandLine(argc, argv);
    if (commandLine.exitStatus) {
        return *commandLine.exitStatus; // --help, --version or a wrong argument
    }
    if (commandLine.request) {
        if (const std::optional<int> status = Send_Request(*commandLine.request, argc, argv)) {
            return *status;
        }
    }
    if (const std::optional<int> status = platform::PrepareStart()) {
        return *status; // no display
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("yurane"));
    // The program ends when its last form is unloaded, not when a window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    platform::UseJapaneseQtTexts();
    // What the program runs on: this process, the window system's clipboard and window manager,
    // Qt's boxes and menus.
    platform::ProcessApplication application;
    platform::ClipboardBinding clipboard(platform::CreateClipboardSystem());
    platform::SystemWindowManager windowManager;
    platform::QtMessageBoxes boxes;
    platform::QtPopupMenus menus;
    Main();
    if (platform::FormSlot::LoadedCount() == 0) {
        return 0; // refused: another instance runs
    }
    platform::EndOnSystemRequest(End_BySystem);
    platform::ListenForRequests(Answer_Request);
    if (commandLine.request) {
        Answer_Request(*commandLine.request); // --show started the program
    }
    const int status = QApplication::exec();
    platform::StopListening();
    platform::Clipboard().KeepAfterExit();
    return status;
}
