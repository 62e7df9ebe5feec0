#include "platform/Controls.h"

#include "platform/Errors.h"
#include "platform/WindowSystem.h"

#include <algorithm>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QGuiApplication>
#include <QIcon>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>

namespace yurane::platform {
namespace {

Qt::MouseButton qtButton(int code) {
    switch (code) {
    case vbLeftButton:
        return Qt::LeftButton;
    case vbRightButton:
        return Qt::RightButton;
    case vbMiddleButton:
        return Qt::MiddleButton;
    default:
        return Qt::NoButton;
    }
}

int buttonCode(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton:
        return vbLeftButton;
    case Qt::RightButton:
        return vbRightButton;
    case Qt::MiddleButton:
        return vbMiddleButton;
    default:
        return 0;
    }
}

// Follows the pointer for one drag, application-wide, so that no event is lost when the pointer
// leaves the window faster than it moves.
class PointerFollower : public QObject {
public:
    PointerFollower(QWidget* window, QEventLoop* loop, QPointF grabbedAt)
        : window_(window), loop_(loop), grabStart_(grabbedAt.toPoint()),
          windowStart_(FramePosition(window)), movedTo_(windowStart_) {}

    // Where the drag has left the window.
    QPoint MovedTo() const { return movedTo_; }

    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseMove:
            follow(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            return true;
        case QEvent::MouseButtonRelease:
            follow(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            loop_->quit();
            return true;
        default:
            return false;
        }
    }

private:
    void follow(QPoint pointer) {
        if (window_) {
            movedTo_ = windowStart_ + (pointer - grabStart_);
            window_->move(movedTo_);
        }
        if (!window_ || QGuiApplication::mouseButtons() == Qt::NoButton) {
            loop_->quit();
        }
    }

    QPointer<QWidget> window_;
    QEventLoop* loop_;
    QPoint grabStart_;
    QPoint windowStart_;
    QPoint movedTo_;
};

} // namespace

Image::Image(QWidget* parent) : QLabel(parent) {
    setScaledContents(true);
}

// At the screen's scale: a 32 x 32 picture in logical pixels, drawn from the icon's larger sizes
// where the screen has more device pixels.
void Image::SetPicture(const QIcon& icon) {
    setPixmap(icon.pixmap(QSize(32, 32), devicePixelRatioF()));
}

void Image::mousePressEvent(QMouseEvent* event) {
    pressPosition_ = event->globalPosition();
    if (MouseDown) {
        RunHandler([&] { MouseDown(buttonCode(event->button())); });
    }
}

// The second press of a left double-click is the double-click, not another MouseDown; a quick
// second press of another button is a press like any other.
void Image::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        mousePressEvent(event);
    } else if (DblClick) {
        RunHandler(DblClick);
    }
}

Label::Label(const QString& caption, QWidget* parent) : QLabel(parent) {
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    SetCaption(caption);
}

void Label::SetCaption(const QString& caption) {
    caption_ = caption;
    QString shown = caption;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QChar(u'\r'), QChar(u'\n'));
    setText(shown);
    // Taller than the layout where the font's lines are: the whole caption stays readable.
    resize(width(), std::max(height(), heightForWidth(width())));
}

void FollowPointerUntilRelease(QWidget* window, int button, QPointF grabbedAt) {
    if (WindowManager::Current().MoveWithPointer(window, qtButton(button), grabbedAt)) {
        return;
    }
    if (MouseButtonsUp()) {
        return; // released already
    }
    QEventLoop untilRelease;
    PointerFollower follower(window, &untilRelease, grabbedAt);
    qApp->installEventFilter(&follower);
    QPointer<QWidget> guard(window);
    window->grabMouse();
    untilRelease.exec();
    qApp->removeEventFilter(&follower);
    if (guard) {
        guard->releaseMouse();
        // A quick drag may end before the window manager has carried out the move: whoever asks
        // for the position next must find the drop.
        AwaitFramePosition(guard, follower.MovedTo());
    }
}

} // namespace yurane::platform

namespace yurane::platform {

QAction* AddMenuItem(QMenu* menu, const QString& caption, std::function<void()> click,
                     bool checkable) {
    QAction* item = menu->addAction(caption);
    item->setCheckable(checkable);
    Connect(item, &QAction::triggered, item, [item, click = std::move(click)] {
        if (item->isCheckable()) {
            item->setChecked(!item->isChecked());
        }
        click();
    });
    return item;
}

} // namespace yurane::platform

namespace yurane::platform {
namespace {

// The toolkit's pop-up menus are opened with flags 0: only the left button chooses an item.
class LeftButtonChooses : public QObject {
public:
    // Another button on an item does nothing; outside the menu it still closes it.
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool button = event->type() == QEvent::MouseButtonPress ||
                            event->type() == QEvent::MouseButtonDblClick ||
                            event->type() == QEvent::MouseButtonRelease;
        if (!button) {
            return false;
        }
        const auto* mouse = static_cast<QMouseEvent*>(event);
        return mouse->button() != Qt::LeftButton &&
               static_cast<QWidget*>(watched)->rect().contains(mouse->position().toPoint());
    }
};

// Qt moves the focus on to the next control when the focused one is disabled.
void keepFocusOn(QWidget* control) {
    QWidget* taker = control;
    while (taker != nullptr &&
           !(taker->isEnabled() && taker->isVisible() && taker->focusPolicy() & Qt::TabFocus)) {
        taker = taker->previousInFocusChain();
        if (taker == control || (taker != nullptr && taker->window() != control->window())) {
            return;
        }
    }
    if (taker != nullptr) {
        taker->setFocus(Qt::OtherFocusReason);
    }
}

} // namespace

void PopupMenu(QMenu* menu, std::optional<QPoint> at) {
    static LeftButtonChooses leftButtonChooses;
    menu->installEventFilter(&leftButtonChooses); // once: installing again only moves it up
    PopupMenus::Current().Open(menu, at.value_or(QCursor::pos()));
}

void QtPopupMenus::Open(QMenu* menu, QPoint at) {
    menu->exec(at);
}

void OnClick(QAbstractButton* button, std::function<void()> click) {
    Connect(button, &QAbstractButton::clicked, button, [button, click = std::move(click)] {
        const bool focused = button->hasFocus();
        const QPointer<QAbstractButton> pressed(button);
        click();
        if (focused && pressed && pressed->isVisible()) {
            keepFocusOn(pressed);
        }
    });
}

void NameByLabel(QComboBox* combo, QLabel* label) {
    label->setBuddy(combo);
    if (QLineEdit* field = combo->lineEdit()) {
        field->setAccessibleName(label->text());
    }
}

void AddItem(QComboBox* combo, const QString& item, int index) {
    const QString editText = combo->currentText();
    combo->insertItem(index < 0 ? combo->count() : index, item);
    combo->setCurrentIndex(-1);
    combo->setEditText(editText);
}

} // namespace yurane::platform
