#include "app/ModMain.h"
#include "platform/App.h"
#include "platform/Form.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("yurane"));
    // The program ends when its last form is unloaded, not when a window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    yurane::platform::UseJapaneseQtTexts();
    yurane::Main();
    if (yurane::platform::FormSlot::LoadedCount() == 0) {
        return 0; // refused: another instance runs
    }
    return QApplication::exec();
}
