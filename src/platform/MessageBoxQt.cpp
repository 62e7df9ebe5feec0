#include "platform/App.h"
#include "platform/MsgBox.h"
#include "platform/WindowSystem.h"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QWindow>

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

// A dialog that is done closes its window, and a window that closes gives up its native window:
// the next box would make it again. The kept box's window is only hidden instead.
class HiddenWhenClosed : public QObject {
public:
    explicit HiddenWhenClosed(QWidget& box) : QObject(&box), box_(box) {}

    bool eventFilter(QObject* /*window*/, QEvent* event) override {
        if (event->type() != QEvent::Close) {
            return false;
        }
        box_.hide(); // what the close would have done, and the end of exec()
        return true;
    }

private:
    QWidget& box_;
};

// One box and its window serve every message: building them takes longer than the rest of a
// replace of a short text (1–2 ms, 5–8 ms the first time). It goes with the event loop.
QMessageBox& keptBox() {
    static QPointer<QMessageBox> box;
    if (!box) {
        box = new QMessageBox(QMessageBox::Information, App().Title(), {}, QMessageBox::Ok);
        box->setWindowModality(Qt::ApplicationModal);
        box->winId(); // its window, hidden
        box->windowHandle()->installEventFilter(new HiddenWhenClosed(*box));
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [] { delete box.data(); });
    }
    return *box;
}

void show(QMessageBox& box, const QString& text, int style) {
    if (box.icon() != iconFor(style)) {
        box.setIcon(iconFor(style));
    }
    box.setText(text);
    box.exec();
}

} // namespace

void PrepareSystemMessageBox() {
    keptBox().ensurePolished();
}

// Window systems without a message box of their own get Qt's. A box asked for while the kept
// one is up (an error in a handler that runs meanwhile) is one of its own.
void SystemMessageBox(const QString& text, int style) {
    QMessageBox& kept = keptBox();
    if (!kept.isVisible()) {
        show(kept, text, style);
        return;
    }
    QMessageBox box(QMessageBox::Information, App().Title(), {}, QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    show(box, text, style);
}

} // namespace yurane::platform
