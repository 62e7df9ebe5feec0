#include "app/ModMain.h"
#include "platform/App.h"
#include "platform/ClipboardKeeper.h"
#include "platform/Form.h"
#include "platform/Process.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    using namespace yurane;
    // A holder left behind by an ended instance takes no part in the command line.
    if (const std::optional<int> held = platform::RunClipboardHolder(argc, argv)) {
        return *held;
    }
    if (const std::optional<int> status = platform::PrepareStart(argc, argv)) {
        return *status; // --help, --version, a wrong argument or no display
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("yurane"));
    // The program ends when its last form is unloaded, not when a window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    platform::UseJapaneseQtTexts();
    Main();
    if (platform::FormSlot::LoadedCount() == 0) {
        return 0; // refused: another instance runs
    }
    platform::EndOnSystemRequest(End_BySystem);
    const int status = QApplication::exec();
    platform::KeepClipboardAfterExit();
    return status;
}
