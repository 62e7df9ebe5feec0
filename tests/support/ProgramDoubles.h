#pragma once

#include "platform/App.h"
#include "platform/ClipboardSystem.h"
#include "platform/Controls.h"
#include "platform/MsgBox.h"
#include "platform/WindowSystem.h"

#include <functional>
#include <memory>
#include <utility>

class QMenu;
class QPoint;

namespace yurane::test {

// The program run from a folder of the test's own; the end of its event loop is only reported.
class ScratchApplication final : public platform::Application {
public:
    ScratchApplication(QString path, std::function<void()> quit)
        : path_(std::move(path)), quit_(std::move(quit)) {}
    QString Path() const override { return path_; }

protected:
    void Quit() override { quit_(); }

private:
    QString path_;
    std::function<void()> quit_;
};

// Boxes handed to a function, which answers for the user, instead of shown.
class RecordedMessageBoxes final : public platform::MessageBoxes {
public:
    explicit RecordedMessageBoxes(std::function<int(const QString&, int)> show)
        : show(std::move(show)) {}
    int Show(const QString& text, int style) override { return show(text, style); }

    std::function<int(const QString& text, int style)> show;
};

// Menus handed to a driver instead of opened: it reads their states and chooses an item as the
// user would.
class DrivenPopupMenus final : public platform::PopupMenus {
public:
    void Open(QMenu* menu, QPoint) override { drive(menu); }

    std::function<void(QMenu*)> drive = [](QMenu*) {};
};

// A window manager that does what the test says: by default one that keeps windows above and
// leaves the program to move its windows itself.
class ScriptedWindowManager final : public platform::WindowManager {
public:
    bool KeepsWindowsAbove() override { return keepsAbove; }
    bool MoveWithPointer(QWidget* window, Qt::MouseButton button, QPointF grabbedAt) override {
        return move && move(window, button, grabbedAt);
    }

    bool keepsAbove = true;
    // Moves the window as the user's drag would and returns true; unset, no move is offered.
    std::function<bool(QWidget* window, Qt::MouseButton button, QPointF grabbedAt)> move;
};

// Another clipboard whose reads or writes fail on demand, as an owner that does not deliver
// its text does, or a window system that refuses a write.
class FailingClipboard final : public platform::ClipboardSystem {
public:
    explicit FailingClipboard(std::unique_ptr<platform::ClipboardSystem> clipboard)
        : clipboard_(std::move(clipboard)) {
        connect(clipboard_.get(), &ClipboardSystem::Changed, this, [this] {
            if (held_) {
                missed_ = true;
            } else {
                emit Changed();
            }
        });
    }

    // While held, changes reach the program only once released, as another program's copy
    // does while its text arrives.
    void HoldReports(bool held) {
        held_ = held;
        if (!held && std::exchange(missed_, false)) {
            emit Changed();
        }
    }

    // From now on: to the program, what it learnt of the present content no longer holds.
    void SetReadFails(bool fails) {
        readFails_ = fails;
        ++failureChanges_;
    }
    void SetWriteFails(bool fails) { writeFails_ = fails; }

    uint64_t ChangeCount() const override { return clipboard_->ChangeCount() + failureChanges_; }
    platform::Offer OffersText() override { return clipboard_->OffersText(); }
    std::optional<QString> ReadText() override {
        return readFails_ ? std::nullopt : clipboard_->ReadText();
    }
    bool SetText(const QString& text) override { return !writeFails_ && clipboard_->SetText(text); }
    void KeepAfterExit() override { clipboard_->KeepAfterExit(); }

private:
    std::unique_ptr<platform::ClipboardSystem> clipboard_;
    uint64_t failureChanges_ = 0;
    bool readFails_ = false;
    bool writeFails_ = false;
    bool held_ = false;
    bool missed_ = false;
};

} // namespace yurane::test
