#pragma once

#include "platform/InUse.h"

#include <QLabel>
#include <QRadioButton>

#include <functional>
#include <optional>

class QAbstractButton;
class QAction;
class QComboBox;
class QMenu;

namespace yurane::platform {

enum MouseButtonCode { vbLeftButton = 1, vbRightButton = 2, vbMiddleButton = 4 };

// The program's icon, with a picture for each size a screen asks for, so that it stays crisp on
// scaled screens.
QIcon ProgramIcon();

// An image control: a picture stretched to the control, with a tooltip and mouse events.
class Image : public QLabel {
    Q_OBJECT
public:
    explicit Image(QWidget* parent);
    void SetPicture(const QIcon& icon);

    std::function<void(int button)> MouseDown;
    std::function<void()> DblClick;
    // Where on the screen the last button went down, however late its event is handled.
    QPointF PressPosition() const { return pressPosition_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QPointF pressPosition_;
};

// A label whose caption breaks at every lone CR as well as at line feeds.
class Label : public QLabel {
    Q_OBJECT
public:
    explicit Label(const QString& caption, QWidget* parent);
    QString Caption() const { return caption_; }
    void SetCaption(const QString& caption);

private:
    QString caption_;
};

// An option button that a click anywhere in its rectangle selects, not only on its circle and
// caption.
class OptionButton : public QRadioButton {
    Q_OBJECT
public:
    OptionButton(const QString& caption, QWidget* parent) : QRadioButton(caption, parent) {}

protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

// Moves the window with the pointer while the mouse button (its toolkit code) is held; returns
// on release. The window moves by as much as the pointer has moved from grabbedAt (global).
// The window manager moves it where it offers to, as it moves a window by its title bar.
void FollowPointerUntilRelease(QWidget* window, int button, QPointF grabbedAt);

// A menu item whose Click runs the handler. A check mark changes only through the handler,
// as with the toolkit's menus: Qt's own toggle on a click is taken back first.
QAction* AddMenuItem(QMenu* menu, const QString& caption, std::function<void()> click,
                     bool checkable = false);

// Runs the handler when the button is pressed. A button that had the keyboard focus keeps it,
// also when the handler disabled it for a while; one left disabled hands it back to the
// control before it, not on to the next (so that Space never runs on into "閉じる").
void OnClick(QAbstractButton* button, std::function<void()> click);

// Opens a pop-up menu at the pointer, or at a place given on the screen (for the keyboard);
// returns once the chosen item's Click has run.
void PopupMenu(QMenu* menu, std::optional<QPoint> at = std::nullopt);

// How a pop-up menu opens: main opens Qt's (QtPopupMenus); a test drives it.
class PopupMenus : public InUse<PopupMenus> {
public:
    virtual ~PopupMenus() = default;
    // Opens the menu at a place on the screen; returns once it has closed.
    virtual void Open(QMenu* menu, QPoint at) = 0;

protected:
    PopupMenus() = default;
};

class QtPopupMenus final : public PopupMenus {
public:
    void Open(QMenu* menu, QPoint at) override;
};

// A screen reader names the combo box, and its edit field, by the label before it (its buddy).
void NameByLabel(QComboBox* combo, QLabel* label);

// Adds an entry to a combo box's list at index (or at the end for -1) and leaves the edit
// field's text as it was.
void AddItem(QComboBox* combo, const QString& item, int index = -1);

} // namespace yurane::platform
