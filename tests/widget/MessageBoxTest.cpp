#include "ProgramFixture.h"

#include "platform/MsgBox.h"
#include "platform/WindowSystem.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <vector>

namespace yurane::testing {
namespace {

using namespace platform;

using MessageBoxTest = ProgramFixture;

// Qt's box, told to go the ways a user sends it away, comes back in the window it had: a window
// made again for every message costs each one its creation, and the window manager a new window.
TEST_F(MessageBoxTest, KeptBoxShowsEveryMessageInItsFirstWindow) {
    const struct {
        const char* name;
        std::function<void(QMessageBox&)> dismiss;
    } ways[] = {
        {"OK pressed", [](QMessageBox& box) { box.button(QMessageBox::Ok)->click(); }},
        {"Escape", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }},
        {"window closed", [](QMessageBox& box) { box.windowHandle()->close(); }},
    };
    std::vector<WId> windows;
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        QString shown;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            shown = box->text();
            windows.push_back(box->winId());
            way.dismiss(*box);
        });
        SystemMessageBox(QString::fromUtf8(way.name), vbInformation);
        EXPECT_EQ(shown, QString::fromUtf8(way.name));
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    ASSERT_EQ(windows.size(), 3U);
    EXPECT_EQ(windows[1], windows[0]);
    EXPECT_EQ(windows[2], windows[0]);
}

} // namespace
} // namespace yurane::testing
