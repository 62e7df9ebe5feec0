/*
 * Makes handlers fail inside a button, a menu item, a clipboard notification, a resize and an
 * unload, and expects a critical message box while the program goes on. For the first four, arm()
 * sets up one source of calls and returns a function that fires it, which the parameterized test
 * runs twice. The last has a test of its own, where the failing form must still count as unloaded.
 * The fixture's boxes and endings record what was shown and whether the program ended.
 */
#include "ProgramFixture.h"

#include "app/iconwin/FrmMain.h"
#include "platform/Clipboard.h"
#include "platform/Controls.h"
#include "platform/Errors.h"
#include "platform/Form.h"
#include "platform/MsgBox.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace yurane::testing {
namespace {

using namespace platform;

const QString kDescription = QStringLiteral("オーバーフローしました。");

[[noreturn]] void fail() {
    throw Error(kDescription);
}

class ThrowingForm : public Form {
public:
    ThrowingForm() : Form(QStringLiteral("ThrowingForm"), {}) {}
    void Form_Resize() override {
        if (armed) {
            fail();
        }
    }
    // Off until the form has been shown, since showing it brings a resize of its own that must not
    // count as a firing.
    bool armed = false;
};

// Each kind of entry point the event loop calls: how to make it run a handler that fails.
struct EntryPoint {
    const char* name;
    std::function<std::function<void()>(QObject* owner)> arm; // returns: fire it once
};

// GoogleTest finds this by argument-dependent lookup and names a failing case with it instead of
// dumping its bytes.
void PrintTo(const EntryPoint& entry, std::ostream* os) {
    *os << entry.name;
}

class ErrorBoundaryTest : public ProgramFixture,
                          public ::testing::WithParamInterface<EntryPoint> {};

TEST_P(ErrorBoundaryTest, AnEscapingErrorIsShownAndTheProgramGoesOn) {
    Start();
    QObject owner;
    const std::function<void()> fire = GetParam().arm(&owner);

    // Fired twice, so that a source which stops working after its first failure is caught too. The
    // wait is for boxes that come only once the event loop has run.
    for (int time = 1; time <= 2; ++time) {
        fire();
        ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.size() == size_t(time); }));
    }
    EXPECT_EQ(boxes, (std::vector<RecordedBox>(2, {kDescription, vbCritical})));
    EXPECT_TRUE(FrmMain.IsLoaded());
    EXPECT_EQ(endings, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ErrorBoundaryTest,
    ::testing::Values(
        EntryPoint{"Button",
                   [](QObject* owner) {
                       auto* button = new QPushButton;
                       // The button has no parent to delete it, so its life is tied to the test's
                       // local owner.
                       QObject::connect(owner, &QObject::destroyed, button, &QObject::deleteLater);
                       OnClick(button, fail);
                       return std::function<void()>([button] { button->click(); });
                   }},
        EntryPoint{"MenuItem",
                   [](QObject* owner) {
                       auto* menu = new QMenu;
                       QObject::connect(owner, &QObject::destroyed, menu, &QObject::deleteLater);
                       QAction* item = AddMenuItem(menu, QStringLiteral("項目"), fail);
                       return std::function<void()>([item] { item->trigger(); });
                   }},
        EntryPoint{"ClipboardNotification",
                   [](QObject* owner) {
                       Connect(&Clipboard(), &ClipboardBinding::Changed, owner, fail);
                       // The count lives behind a shared pointer because the lambda is const and
                       // copies of it must share one count. The clipboard gets "1", then "2", so
                       // the second firing is a real change of content.
                       return std::function<void()>([n = std::make_shared<int>(0)] {
                           QGuiApplication::clipboard()->setText(QString::number(++*n));
                       });
                   }},
        EntryPoint{"FormEvent",
                   [](QObject* owner) {
                       auto* form = new ThrowingForm;
                       QObject::connect(owner, &QObject::destroyed, form, &QObject::deleteLater);
                       form->show(); // a hidden window's resize waits for its show
                       QCoreApplication::processEvents();
                       form->armed = true;
                       // Grows from the current size, so the second firing resizes too: a resize
                       // to the same size would send no event.
                       return std::function<void()>(
                           [form] { form->resize(form->width() + 10, form->height() + 10); });
                   }}),
    CaseName);

class UnloadFailsForm : public Form {
public:
    UnloadFailsForm() : Form(QStringLiteral("UnloadFailsForm"), {}) {}
    // A standard exception, not an Error, so the box must carry OutOfMemoryDescription().
    void Form_Unload() override { throw std::bad_alloc(); }
};

FormRef<UnloadFailsForm> UnloadFails;

using FailingUnloadTest = ProgramFixture;

// Shown as any failure is, and the form is unloaded all the same: else the program could never
// end through its last form.
TEST_F(FailingUnloadTest, TheFormIsUnloadedAndTheProgramCanEnd) {
    Start();
    UnloadFails->Show();
    UnloadFails->close(); // its close box
    EXPECT_EQ(boxes, (std::vector<RecordedBox>{{OutOfMemoryDescription(), vbCritical}}));
    EXPECT_FALSE(UnloadFails.IsLoaded());
    // With the failed form gone, the icon window is the last one loaded, and unloading it must end
    // the program once.
    Unload(FrmMain);
    EXPECT_EQ(endings, 1);
}

} // namespace
} // namespace yurane::testing
