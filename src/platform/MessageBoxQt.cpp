#include "platform/App.h"
#include "platform/MsgBox.h"
#include "platform/WindowSystem.h"

#include <QMessageBox>

namespace yurane::platform {
namespace {

QMessageBox::Icon iconFor(int style) {
    switch (style) {
    case vbCritical:
        return QMessageBox::Critical;
    case vbExclamation:
        return QMessageBox::Warning;
    default:
        return QMessageBox::Information;
    }
}

} // namespace

// Window systems without a message box of their own get Qt's.
void SystemMessageBox(const QString& text, int style) {
    QMessageBox box(iconFor(style), App().Title(), text, QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

} // namespace yurane::platform
