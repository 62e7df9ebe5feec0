#include "app/ModMain.h"
#include "platform/ClipboardKeeper.h"
#include "platform/Form.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    if (const auto held = yurane::platform::RunClipboardHolder(argc, argv)) {
        return *held;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("yurane"));
    // The program ends when its last form is unloaded, not when a window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    yurane::Main();
    if (yurane::platform::FormSlot::LoadedCount() == 0) {
        return 0; // refused: another instance runs
    }
    const int status = QApplication::exec();
    yurane::platform::KeepClipboardAfterExit();
    return status;
}
