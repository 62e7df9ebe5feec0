#include "platform/Form.h"

#include "platform/App.h"
#include "platform/Errors.h"
#include "platform/Screen.h"
#include "platform/WindowSystem.h"

#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QWindow>

#include <exception>

namespace yurane::platform {
namespace {

int loadedForms = 0;

// A raised dialog border is 3 pixels at 96 DPI.
constexpr float kRaisedBorderTwips = 45;

Qt::WindowFlags flagsFor(const FormStyle& style) {
    const Qt::WindowFlags type = style.showInTaskbar ? Qt::Window : TaskbarlessWindowType();
    const Qt::WindowFlags titled = Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    switch (style.frame) {
    case FormFrame::RaisedBorder:
        return type | Qt::FramelessWindowHint;
    case FormFrame::Fixed:
        return type | titled;
    case FormFrame::Sizable:
        return type | titled | Qt::WindowMinMaxButtonsHint;
    }
    return type;
}

bool isEnterKey(const QKeyEvent* event) {
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

int keyCode(const QKeyEvent* event) {
    if (isEnterKey(event)) {
        return vbKeyReturn;
    }
    switch (event->key()) {
    case Qt::Key_Space:
        return vbKeySpace;
    case Qt::Key_Menu:
        return vbKeyApps;
    case Qt::Key_F10:
        return vbKeyF10;
    default:
        return 0;
    }
}

int shiftState(const QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    return (modifiers.testFlag(Qt::ShiftModifier) ? vbShiftMask : 0) |
           (modifiers.testFlag(Qt::ControlModifier) ? vbCtrlMask : 0) |
           (modifiers.testFlag(Qt::AltModifier) ? vbAltMask : 0);
}

// Assistive technology sees each form as the window it is: a titled one of fixed size as a
// dialog, the sizable viewer and the icon window as plain windows. Qt's own reading of a bare
// widget is a filler.
QAccessibleInterface* accessibleForm(const QString&, QObject* object) {
    auto* form = qobject_cast<Form*>(object);
    if (form == nullptr || !form->isWindow()) {
        return nullptr;
    }
    const bool dialog = !form->windowFlags().testFlag(Qt::FramelessWindowHint) &&
                        form->minimumSize() == form->maximumSize();
    return new QAccessibleWidget(form, dialog ? QAccessible::Dialog : QAccessible::Window);
}

} // namespace

Form::Form(const QString& name, const FormStyle& style)
    : QWidget(nullptr, flagsFor(style)), style_(style) {
    [[maybe_unused]] static const bool accessible =
        (QAccessible::installFactory(&accessibleForm), true);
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
    return Screen.ToTwipsX(outerSize().width());
}
float Form::Height() const {
    return Screen.ToTwipsY(outerSize().height());
}
float Form::ScaleWidth() const {
    return Screen.ToTwipsX(client_->width());
}
float Form::ScaleHeight() const {
    return Screen.ToTwipsY(client_->height());
}

FormWindowState Form::WindowState() const {
    if (isMinimized()) {
        return vbMinimized;
    }
    return isMaximized() ? vbMaximized : vbNormal;
}

void Form::SetTop(float twips) {
    move(FramePosition(this).x(), Screen.ToPixelsY(twips));
}
void Form::SetLeft(float twips) {
    move(Screen.ToPixelsX(twips), FramePosition(this).y());
}
void Form::Move(float left, float top) {
    const QPoint position(Screen.ToPixelsX(left), Screen.ToPixelsY(top));
    if (isVisible()) {
        MoveShownWindow(this, position);
    } else {
        move(position);
    }
}

void Form::SetClientSizeTwips(float width, float height) {
    const int border = 2 * borderWidth();
    resize(Screen.ToPixelsX(width) + border, Screen.ToPixelsY(height) + menuBarHeight() + border);
}

int Form::borderWidth() const {
    return style_.frame == FormFrame::RaisedBorder ? Screen.ToPixelsX(kRaisedBorderTwips) : 0;
}

// The window manager's frame is known before the first show, so that a loaded form's outer
// size is right from the start (it is centred and placed by it).
QSize Form::outerSize() const {
    if (style_.frame == FormFrame::RaisedBorder) {
        return size(); // no window manager's frame
    }
    return size().grownBy(FrameMargins(this));
}

void Form::Show(ShowStyle style) {
    restoreFromMinimised(); // a minimised form comes back
    // At the size its Form_Load has left it, and before Qt creates the native window: a position
    // given to a window not yet created is its frame's.
    if (style_.centredWhenShown && !isVisible()) {
        CentreOnScreen(this, outerSize());
    }
    if (style == vbModeless) {
        show();
        raise();
        activateWindow();
        return;
    }
    // Modal: the other forms take no input, and the call returns once this form is unloaded.
    // It takes the keyboard, as the modeless ones do (Windows shows a tool window inactive).
    setWindowModality(Qt::ApplicationModal);
    QEventLoop untilUnloaded;
    connect(this, &Form::Unloaded, &untilUnloaded, &QEventLoop::quit);
    show();
    raise();
    activateWindow();
    untilUnloaded.exec();
}

bool Form::event(QEvent* event) {
    if (event->type() == QEvent::DeferredDelete) {
        RunHandler([this] { Form_Terminate(); });
    }
    return QWidget::event(event);
}

// Form_Paint follows the window's expose events (shown, uncovered, restored): Qt repaints an
// uncovered part from its buffer without a paint event, and children repaint for their own
// reasons (a caret's blink) with nothing uncovered.
bool Form::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Expose && watched == windowHandle() &&
        windowHandle()->isExposed()) {
        schedulePaint();
    }
    return QWidget::eventFilter(watched, event);
}

// A form without a minimise box cannot stay minimised, whatever the window manager offers:
// a minimised modal dialog would block the program with no way back to it.
void Form::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized() && !hasMinimiseBox()) {
        QMetaObject::invokeMethod(
            this, [this] { restoreFromMinimised(); }, Qt::QueuedConnection);
    }
}

void Form::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (slot_ != nullptr) {
        RunHandler([this] { slot_->Unload(); });
    }
}

// Enter presses the focused command button, as Space does; no button is a default button.
void Form::keyPressEvent(QKeyEvent* event) {
    auto* button = qobject_cast<QPushButton*>(focusWidget());
    if (isEnterKey(event) && button != nullptr && button->isEnabled() && button->window() == this) {
        button->click();
        return;
    }
    if (focusWidget() == nullptr || focusWidget() == this) {
        if (const int code = keyCode(event)) {
            RunHandler([&] { Form_KeyDown(code, shiftState(event)); });
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void Form::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (style_.frame == FormFrame::RaisedBorder) {
        drawRaisedBorder();
    }
}

// The dialog border of the toolkit: a face-coloured and a light line lit from the top left, a
// black and a dark line in shadow at the bottom right, and face colour inside.
void Form::drawRaisedBorder() {
    QPainter painter(this);
    const QPalette& colours = palette();
    const auto edge = [&painter](QRect line, const QColor& lit, const QColor& shaded) {
        painter.setPen(lit);
        painter.drawLine(line.topLeft(), line.topRight());
        painter.drawLine(line.topLeft(), line.bottomLeft());
        painter.setPen(shaded);
        painter.drawLine(line.bottomLeft(), line.bottomRight());
        painter.drawLine(line.topRight(), line.bottomRight());
    };
    edge(rect(), colours.color(QPalette::Button), colours.color(QPalette::Shadow));
    edge(rect().adjusted(1, 1, -1, -1), colours.color(QPalette::Light),
         colours.color(QPalette::Dark));
    for (int line = 2; line < borderWidth(); ++line) {
        const QColor face = colours.color(QPalette::Button);
        edge(rect().adjusted(line, line, -line, -line), face, face);
    }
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
    if (!style_.showInTaskbar) {
        ExcludeFromTaskbar(this);
    }
    if (style_.onEveryWorkspace) {
        ShowOnEveryWorkspace(this);
    }
    windowHandle()->installEventFilter(this); // once: a filter installed again moves up
    QWidget::showEvent(event);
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
    const int border = borderWidth();
    client_->setGeometry(border, menuHeight + border, width() - 2 * border,
                         height() - menuHeight - 2 * border);
}

int FormSlot::LoadedCount() {
    return loadedForms;
}

void FormSlot::adopt(Form* form) {
    form->slot_ = this;
    form_ = form;
    ++loadedForms;
}

// The window goes even when Form_Unload fails, and the failure is passed on after: a form
// left half unloaded could never be unloaded again, nor the program end with its last form.
void FormSlot::Unload() {
    if (form_ == nullptr || unloading_) {
        return;
    }
    unloading_ = true;
    Form* form = form_;
    std::exception_ptr failure;
    try {
        form->Form_Unload();
    } catch (...) {
        failure = std::current_exception();
    }
    form_ = nullptr;
    unloading_ = false;
    form->slot_ = nullptr;
    form->hide();
    emit form->Unloaded();
    form->deleteLater();
    if (--loadedForms == 0) {
        App().LastFormUnloaded();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

} // namespace yurane::platform
