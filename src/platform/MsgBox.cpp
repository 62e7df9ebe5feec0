#include "platform/MsgBox.h"

#include "platform/App.h"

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

int MsgBox(const QString& text, int style) {
    if (App().Ending()) {
        return vbOK; // no window comes back once the program is ending
    }
    return MessageBoxes::Current().Show(text, style);
}

int QtMessageBoxes::Show(const QString& text, int style) {
    QMessageBox box(iconFor(style), App().Title(), text, QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    return vbOK;
}

} // namespace yurane::platform
