#pragma once

#include "app/ModMain.h"
#include "platform/Clipboard.h"
#include "support/ProgramDoubles.h"

#include <QRect>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

class QMenu;
class QWidget;

// Failure messages show texts as text.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace yurane::testing {

struct RecordedBox {
    QString text;
    int style;
    bool operator==(const RecordedBox&) const = default;
};

inline void PrintTo(const RecordedBox& box, std::ostream* os) {
    *os << '{';
    ::PrintTo(box.text, os);
    *os << ", " << box.style << '}';
}

// The box a replace shows when it made n replacements.
RecordedBox CountBox(qsizetype n);

// A rectangle of a layout table, in pixels.
QRect TwipsRect(float left, float top, float width, float height);

// Names a parameterised case after its row's name.
inline constexpr auto CaseName = [](const auto& info) { return std::string(info.param.name); };

// A row of a table of cases prints as its name. In the tests' own unnamed namespace, where
// their rows are declared, so that failure messages find it.
namespace {
template <class Row>
requires requires(const Row& row) {
    std::string(row.name);
}
void PrintTo(const Row& row, std::ostream* os) {
    *os << row.name;
}
} // namespace

// Runs the program in-process from a scratch directory: message boxes are recorded, the
// pop-up menu is driven by the test, the clipboard's reads and writes fail when the test says,
// and the end of the program is recorded instead of quitting.
class ProgramFixture : public ::testing::Test {
protected:
    ProgramFixture();
    void SetUp() override;
    void TearDown() override;
    // The clipboard other programs share with this one: the window system's, unless a test
    // stands in for them.
    virtual std::unique_ptr<platform::ClipboardSystem> MakeClipboardSystem();

    // Writes the settings file (lines joined with CR LF) before the program starts.
    void WriteSettings(const QStringList& lines);
    static void WriteSettingsTo(const QString& path, const QStringList& lines);
    QString SettingsText() const;
    // The user's settings file, in the scratch configuration folder.
    QString SettingsPath() const;
    // Where the program runs from: a settings file here makes it a portable copy.
    QString ProgramDir() const;
    // Main, as at the process's start.
    void Start();
    // After the program has ended, a new process for it, whose Main has not run yet.
    void StartOver();
    // Lets queued work (the forms' paint handlers) run.
    static void ProcessEvents();
    // The window system reports the shown window's whole area uncovered.
    static void Uncover(QWidget* window);
    // Puts text on the clipboard as another program would (nullopt: clears it).
    static void SetClipboardText(const QString& text);
    static void ClearClipboard();
    static QString ClipboardText();
    // From now on the clipboard's owner does not deliver its text, or the system refuses writes.
    void SetReadFails(bool fails) { clipboardSystem_->SetReadFails(fails); }
    void SetWriteFails(bool fails) { clipboardSystem_->SetWriteFails(fails); }
    void HoldClipboardReports(bool held) { clipboardSystem_->HoldReports(held); }
    // The next boxes go to `show` instead of being recorded.
    void OnMsgBox(std::function<int(const QString& text, int style)> show);

    // The next time the menu pops up, the driver runs with it instead (e.g. to read states and
    // trigger an item).
    void OnPopup(std::function<void(QMenu*)> driver);
    // Presses the right button on the icon: Show_Menu runs and pops the menu up.
    static void RightClickIcon();
    // Opens the menu so and chooses the item with this caption, as the user does: a hidden or
    // disabled item fails the test. An empty caption closes the menu unchosen.
    void ChooseFromMenu(const QString& caption);
    // Runs the action on the next modal form once it is shown; set it up before the command
    // that shows the form, whose call returns once the action has closed it.
    static void WhenModalShown(std::function<void(QWidget*)> action);

    std::vector<RecordedBox> boxes;
    int endings = 0; // how often the last form was unloaded
    test::ScriptedWindowManager windowManager;

private:
    static void waitForModal(std::function<void(QWidget*)> action, int turnsLeft);

    QTemporaryDir dir_;
    std::optional<test::ScratchApplication> application_;
    test::RecordedMessageBoxes msgBoxes_;
    test::DrivenPopupMenus popupMenus_;
    test::FailingClipboard* clipboardSystem_ = nullptr;
    std::optional<platform::ClipboardBinding> clipboard_;
};

} // namespace yurane::testing
