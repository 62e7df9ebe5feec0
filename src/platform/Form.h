#pragma once

#include "platform/App.h"

#include <QIcon>
#include <QPointer>
#include <QWidget>

class QMenuBar;

namespace yurane::platform {

class FormSlot;

// How a form's window looks to the window manager.
enum class FormFrame {
    RaisedBorder, // no title bar; a fixed raised dialog border the form draws itself
    Fixed,        // title bar with a close box; the form fixes its size
    Sizable,      // title bar with all boxes, resizable
};

struct FormStyle {
    FormFrame frame = FormFrame::Fixed;
    bool showInTaskbar = true;
    bool withMenuBar = false;
    bool centredWhenShown = false; // a dialog that opens in the middle of the screen
    bool onEveryWorkspace = false; // shown on each of the desktop's workspaces
};

enum ShowStyle { vbModeless = 0, vbModal = 1 };
enum FormWindowState { vbNormal = 0, vbMinimized = 1, vbMaximized = 2 };
// The keys a form's KeyDown tells apart; any other key comes as 0.
enum KeyCodeConstants { vbKeyReturn = 13, vbKeySpace = 32, vbKeyApps = 93, vbKeyF10 = 121 };
enum ShiftConstants { vbShiftMask = 1, vbCtrlMask = 2, vbAltMask = 4 };

// A window of the program. Each form class exists once, reached through its FormRef: a form
// is loaded (created hidden, Form_Load run) on its first reference, and unloaded with Unload.
class Form : public QWidget {
    Q_OBJECT
public:
    // The outer frame and the client area, in twips.
    float Top() const;
    float Left() const;
    float Width() const;
    float Height() const;
    float ScaleWidth() const;
    float ScaleHeight() const;
    void SetTop(float twips);
    void SetLeft(float twips);
    void Move(float left, float top);

    bool Visible() const { return isVisible(); }
    FormWindowState WindowState() const;
    QIcon Icon() const { return windowIcon(); }
    void SetIcon(const QIcon& icon) { setWindowIcon(icon); }
    void Show(ShowStyle style = vbModeless);

    virtual void Form_Load() {}
    virtual void Form_Unload() {}
    virtual void Form_Paint() {}
    virtual void Form_Resize() {}
    virtual void Form_Terminate() {}
    // A key pressed while the form itself has the focus (no control of it takes keys).
    virtual void Form_KeyDown(int /*keyCode*/, int /*shift*/) {}

signals:
    void Unloaded();

protected:
    Form(const QString& name, const FormStyle& style);

    // The client area, parent of the form's controls (below the menu bar, if any).
    QWidget* Client() const { return client_; }
    QMenuBar* MenuBar() const { return menuBar_; }
    // Sizes the form so that its client area has this size.
    void SetClientSizeTwips(float width, float height);

    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    friend class FormSlot;
    void schedulePaint();
    void restoreFromMinimised() { setWindowState(windowState() & ~Qt::WindowMinimized); }
    void layoutClientArea();
    // The widget with the window manager's frame, in pixels.
    QSize outerSize() const;
    bool hasMinimiseBox() const { return style_.frame == FormFrame::Sizable; }
    int borderWidth() const;
    void drawRaisedBorder();

    FormSlot* slot_ = nullptr;
    int menuBarHeight() const;

    FormStyle style_;
    bool paintPending_ = false;
    QMenuBar* menuBar_ = nullptr;
    QWidget* client_ = nullptr;
};

// The one instance of a form class, as far as it is loaded.
class FormSlot {
public:
    bool IsLoaded() const { return form_ != nullptr; }
    // Runs Form_Unload and destroys the window; nothing when not loaded. Safe from inside the
    // form's own handlers: the window goes once they have returned. What Form_Unload throws
    // comes out once the form is unloaded.
    void Unload();
    static int LoadedCount();

protected:
    void adopt(Form* form);
    Form* form_ = nullptr;

private:
    bool unloading_ = false;
};

template <class T> class FormRef : public FormSlot {
public:
    T* operator->() { return &Get(); }
    T& Get() {
        if (form_ == nullptr) {
            if (App().Ending()) {
                return standIn();
            }
            auto* form = new T;
            adopt(form);
            form->Form_Load();
        }
        return static_cast<T&>(*form_);
    }

private:
    // Once the program is ending no window may come back: a reference to a form that is not
    // loaded then gets a hidden stand-in that never loads and goes with the event loop.
    T& standIn() {
        if (!standIn_) {
            standIn_ = new T;
            standIn_->deleteLater();
        }
        return *standIn_;
    }

    QPointer<T> standIn_;
};

template <class T> void Unload(FormRef<T>& form) {
    form.Unload();
}

} // namespace yurane::platform
