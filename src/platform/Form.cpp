#include "platform/Form.h"

#include "platform/App.h"
#include "platform/Errors.h"
#include "platform/Screen.h"
#include "platform/WindowSystem.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QMenuBar>

namespace yurane::platform {
namespace {

int loadedForms = 0;

Qt::WindowFlags flagsFor(const FormStyle& style) {
    const Qt::WindowFlags type = style.showInTaskbar ? Qt::Window : Qt::Tool;
    const Qt::WindowFlags titled = Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    switch (style.frame) {
    case FormFrame::Borderless:
        return type | Qt::FramelessWindowHint;
    case FormFrame::Fixed:
        return type | titled;
    case FormFrame::Sizable:
        return type | titled | Qt::WindowMinMaxButtonsHint;
    }
    return type;
}

} // namespace

Form::Form(const QString& name, const FormStyle& style)
    : QWidget(nullptr, flagsFor(style)), showInTaskbar_(style.showInTaskbar),
      centredWhenShown_(style.centredWhenShown) {
    setObjectName(name);
    setWindowRole(name); // lets tools beside the program tell its windows apart
    // The layouts are drawn in twips for a 9-point Japanese UI font with tight line spacing;
    // where none of these is installed the system's font serves.
    QFont uiFont = font();
    uiFont.setFamilies({QStringLiteral("MS UI Gothic"), QStringLiteral("IPAPGothic"),
                        QStringLiteral("IPAGothic"), uiFont.family()});
    uiFont.setPointSize(9);
    setFont(uiFont);
    if (style.withMenuBar) {
        menuBar_ = new QMenuBar(this);
    }
    client_ = new QWidget(this);
}

float Form::Top() const {
    return Screen.ToTwipsY(FramePosition(this).y());
}
float Form::Left() const {
    return Screen.ToTwipsX(FramePosition(this).x());
}
float Form::Width() const {
    return Screen.ToTwipsX(frameGeometry().width());
}
float Form::Height() const {
    return Screen.ToTwipsY(frameGeometry().height());
}
float Form::ScaleWidth() const {
    return Screen.ToTwipsX(client_->width());
}
float Form::ScaleHeight() const {
    return Screen.ToTwipsY(client_->height());
}

void Form::SetTop(float twips) {
    move(FramePosition(this).x(), Screen.ToPixelsY(twips));
}
void Form::SetLeft(float twips) {
    move(Screen.ToPixelsX(twips), FramePosition(this).y());
}
void Form::Move(float left, float top) {
    move(Screen.ToPixelsX(left), Screen.ToPixelsY(top));
}

void Form::SetClientSizeTwips(float width, float height) {
    resize(Screen.ToPixelsX(width), Screen.ToPixelsY(height) + menuBarHeight());
}

void Form::Show(ShowStyle style) {
    if (style == vbModeless) {
        show();
        raise();
        activateWindow();
        return;
    }
    // Modal: the other forms take no input, and the call returns once this form is unloaded.
    setWindowModality(Qt::ApplicationModal);
    QEventLoop untilUnloaded;
    connect(this, &Form::Unloaded, &untilUnloaded, &QEventLoop::quit);
    show();
    untilUnloaded.exec();
}

void Form::PaintAlsoWith(QWidget* child) {
    child->installEventFilter(this);
}

bool Form::event(QEvent* event) {
    if (event->type() == QEvent::DeferredDelete) {
        RunHandler([this] { Form_Terminate(); });
    }
    return QWidget::event(event);
}

bool Form::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint) {
        schedulePaint();
    }
    return QWidget::eventFilter(watched, event);
}

void Form::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (slot_ != nullptr) {
        RunHandler([this] { slot_->Unload(); });
    }
}

void Form::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    schedulePaint();
}

void Form::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutClientArea();
    RunHandler([this] { Form_Resize(); });
}

int Form::menuBarHeight() const {
    return menuBar_ != nullptr ? menuBar_->sizeHint().height() : 0;
}

void Form::showEvent(QShowEvent* event) {
    if (!showInTaskbar_) {
        ExcludeFromTaskbar(this);
    }
    if (centredWhenShown_) {
        CentreOnScreen(this); // at the size its Form_Load has left it
    }
    QWidget::showEvent(event);
    schedulePaint();
}

// Form_Paint may change controls, which must not happen inside a paint event: it runs right
// after the paint, once for any number of paints that came before it.
void Form::schedulePaint() {
    if (paintPending_) {
        return;
    }
    paintPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            paintPending_ = false;
            if (slot_ != nullptr && isVisible()) {
                RunHandler([this] { Form_Paint(); });
            }
        },
        Qt::QueuedConnection);
}

void Form::layoutClientArea() {
    const int menuHeight = menuBarHeight();
    if (menuBar_ != nullptr) {
        menuBar_->setGeometry(0, 0, width(), menuHeight);
    }
    client_->setGeometry(0, menuHeight, width(), height() - menuHeight);
}

int FormSlot::LoadedCount() {
    return loadedForms;
}

void FormSlot::adopt(Form* form) {
    form->slot_ = this;
    form_ = form;
    ++loadedForms;
}

void FormSlot::Unload() {
    if (form_ == nullptr || unloading_) {
        return;
    }
    unloading_ = true;
    Form* form = form_;
    form->Form_Unload();
    form_ = nullptr;
    unloading_ = false;
    form->slot_ = nullptr;
    form->hide();
    emit form->Unloaded();
    form->deleteLater();
    if (--loadedForms == 0) {
        App.LastFormUnloaded();
    }
}

} // namespace yurane::platform
