/*
 * Tests the commands that reach the program from outside, on two levels. The first tests hand a
 * Request straight to Answer_Request and check the Answer together with what the command left in
 * the clipboard, the undo text and the lists. RequestServerTest puts its own handler behind a
 * local socket and checks when a request may run: after the handler in progress, and not while a
 * modal form is open. The client lives on the test's thread, so its answer arrives while the test
 * handles events.
 */
#include "ReplaceDialogFixture.h"

#include "app/remote/ModRemote.h"
#include "platform/Errors.h"
#include "platform/Events.h"
#include "platform/Handlers.h"
#include "platform/MsgBox.h"
#include "platform/Requests.h"
#include "platform/System.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLocalSocket>
#include <QMenu>

namespace yurane::testing {
namespace {

using namespace platform;

using RemoteCommandTest = ReplaceDialogFixture;

Request replace(const QString& search, const QString& replacement) {
    return {RequestCommand::Replace, search, replacement};
}

// As "置換" does, with the dialog never opened: the history, the undo text, the clipboard; but
// no message box, and the count is the answer.
TEST_F(RemoteCommandTest, ReplaceIsTheButtonsRunWithoutABox) {
    SetClipboardText(QStringLiteral("abcabc"));
    StartWatching(QStringLiteral("1"));
    // Put into the main form's list before the dialog is loaded; it turns up below the new string
    // in the dialog's list, so the history is carried over.
    FrmMain->CboSource->addItem(QStringLiteral("older"));

    // bc stands at 1 and 4 of abcabc, so the text becomes aXaX and the count comes back as the
    // string 2.
    EXPECT_EQ(Answer_Request(replace(QStringLiteral("bc"), QStringLiteral("X"))),
              (Answer{statusDone, QStringLiteral("2"), {}}));

    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(ClipboardText(), QStringLiteral("aXaX"));
    EXPECT_EQ(gClipText, QStringLiteral("aXaX"));
    EXPECT_EQ(gUndoText, QStringLiteral("abcabc"));
    EXPECT_EQ(gReplacing, 0);
    ASSERT_TRUE(FrmReplace.IsLoaded());
    EXPECT_FALSE(FrmReplace->Visible());
    EXPECT_EQ(Items(FrmReplace->CboSource),
              (QStringList{QStringLiteral("bc"), QStringLiteral("older")}));
    EXPECT_EQ(Items(FrmReplace->CboReplace), QStringList{QStringLiteral("X")});
    EXPECT_TRUE(FrmReplace->CboSource->currentText().isEmpty()) << "the user's field untouched";
    EXPECT_TRUE(FrmReplace->CmdUndo->isEnabled());

    EXPECT_EQ(Answer_Request({RequestCommand::Undo, {}, {}}).status, statusDone);
    EXPECT_EQ(ClipboardText(), QStringLiteral("abcabc"));
    EXPECT_EQ(Answer_Request({RequestCommand::Undo, {}, {}}).status, statusFailed);
}

// With watching off the dialog would rewrite the text of the last refresh; a command rewrites
// what the clipboard holds now. An empty replacement deletes.
TEST_F(RemoteCommandTest, ReplaceRewritesThePresentTextAndMayDelete) {
    // The copy is made after the start with watching off, so the program has not taken in abcb
    // when the command arrives; removing b at 1 and 3 leaves ac.
    StartWatching(QStringLiteral("0"));
    SetClipboardText(QStringLiteral("abcb"));
    EXPECT_EQ(Answer_Request(replace(QStringLiteral("b"), {})).output, QStringLiteral("2"));
    EXPECT_EQ(ClipboardText(), QStringLiteral("ac"));
}

struct RefusedCase {
    const char* name;
    Request request;
    // No value leaves the clipboard as SetUp left it, cleared.
    std::optional<QString> clipboard;
    int status;
    QString error;
};

class RefusedTest : public ReplaceDialogFixture,
                    public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedTest, ChangesNothing) {
    const RefusedCase& c = GetParam();
    if (c.clipboard) {
        SetClipboardText(*c.clipboard);
    }
    StartWatching(QStringLiteral("1"));
    const Answer answer = Answer_Request(c.request);
    EXPECT_EQ(answer.status, c.status);
    EXPECT_TRUE(answer.error.contains(c.error)) << answer.error.toStdString();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(ClipboardText(), c.clipboard.value_or(QString()));
    EXPECT_TRUE(gUndoText.isEmpty());
    // A refused command may or may not have loaded the dialog; if it has, that list must be empty
    // too. IsLoaded is asked first, so that the check does not reach into an unloaded dialog.
    EXPECT_TRUE(FrmMain->CboSource->count() == 0 &&
                (!FrmReplace.IsLoaded() || FrmReplace->CboSource->count() == 0));
}

// Unusable strings give statusRefused; well-formed requests that the present state cannot serve,
// for want of a text or an undo text, give statusFailed.
INSTANTIATE_TEST_SUITE_P(
    RemoteCommand, RefusedTest,
    ::testing::Values(RefusedCase{"NoSearch", replace({}, QStringLiteral("X")),
                                  QStringLiteral("abc"), statusRefused,
                                  QStringLiteral("文字列を指定して下さい。")},
                      RefusedCase{"SameStrings",
                                  replace(QStringLiteral("ａ"), QStringLiteral("ａ")),
                                  QStringLiteral("ａ"), statusRefused,
                                  QStringLiteral("検索文字列と置換文字列が一致してます。")},
                      RefusedCase{"NoText", replace(QStringLiteral("a"), QStringLiteral("b")),
                                  std::nullopt, statusFailed, QStringLiteral("holds no text")},
                      RefusedCase{"NothingToUndo",
                                  {RequestCommand::Undo, {}, {}},
                                  QStringLiteral("abc"),
                                  statusFailed,
                                  QStringLiteral("nothing to undo")}),
    CaseName);

TEST_F(RemoteCommandTest, ShowOpensTheDialogAtItsSearchBoxAndQuitEnds) {
    StartWatching(QStringLiteral("1"));
    EXPECT_EQ(Answer_Request({RequestCommand::Show, {}, {}}).status, statusDone);
    EXPECT_TRUE(FrmReplace->Visible());
    // Focus given to a widget with a focus proxy ends up at the proxy, so that is the widget to
    // expect if the box has one.
    EXPECT_EQ(FrmReplace->focusWidget(), FrmReplace->CboSource->focusProxy() != nullptr
                                             ? FrmReplace->CboSource->focusProxy()
                                             : FrmReplace->CboSource);
    EXPECT_EQ(Answer_Request({RequestCommand::Quit, {}, {}}).status, statusDone);
    EXPECT_EQ(endings, 1);
}

// The menu key and Shift+F10 open the menu, Enter the dialog.
TEST_F(RemoteCommandTest, IconKeys) {
    StartWatching(QStringLiteral("1"));
    int menus = 0;
    // One driver serves all three presses and counts the menus; Menu and Shift+F10 make 2.
    OnPopup([&menus](QMenu*) { ++menus; });
    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_Menu, Qt::NoModifier}, std::pair{Qt::Key_F10, Qt::ShiftModifier},
          std::pair{Qt::Key_F10, Qt::NoModifier}}) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(&FrmMain.Get(), &press);
    }
    EXPECT_EQ(menus, 2) << "F10 alone is no menu key";
    EXPECT_FALSE(FrmReplace.IsLoaded() && FrmReplace->Visible());
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(&FrmMain.Get(), &enter);
    EXPECT_TRUE(FrmReplace->Visible());
}

// The socket's requests run between handlers: never inside one that lets events through, and
// refused while a modal form waits for the user.
class RequestServerTest : public ReplaceDialogFixture {
protected:
    // The folder variables are set before ListenForRequests, since send looks for the socket in
    // PrivateRuntimeFolder and both sides must find the same folder. The handler does no
    // replacing: it counts its calls and remembers whether one came during the test's own handler.
    void SetUp() override {
        ReplaceDialogFixture::SetUp();
        ASSERT_TRUE(runtime_.isValid());
        QFile::setPermissions(runtime_.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime_.path().toLocal8Bit());
        qputenv("LOCALAPPDATA", runtime_.path().toLocal8Bit());
        ListenForRequests([this](const Request&) {
            ranInsideAHandler = ranInsideAHandler || handlerDepthOutside;
            ++ran;
            return Answer{statusDone, QStringLiteral("ran"), {}};
        });
    }
    void TearDown() override {
        // The request handler captures the fixture, so listening ends before the fixture is taken
        // down.
        StopListening();
        ReplaceDialogFixture::TearDown();
    }

    void send(QLocalSocket& client) {
        client.connectToServer(
            QDir(PrivateRuntimeFolder()).filePath(QStringLiteral("yurane.socket")));
        client.write(encodeRequest({RequestCommand::Undo, {}, {}}));
    }

    // Handles events until the client has its answer.
    static Answer answerOf(QLocalSocket& client) {
        // The wait ends after 10 seconds even if no answer comes. The line's closing newline is
        // cut off before decoding.
        QElapsedTimer waited;
        waited.start();
        while (!client.canReadLine() && waited.elapsed() < 10'000) {
            DoEvents();
        }
        return decodeAnswer(client.readLine().chopped(1));
    }

    int ran = 0;
    bool ranInsideAHandler = false;
    // A plain flag, not a depth: the test sets it while its own handler is running.
    bool handlerDepthOutside = false;

private:
    QTemporaryDir runtime_;
};

TEST_F(RequestServerTest, WaitsForTheHandlerThatLetsEventsThrough) {
    StartWatching(QStringLiteral("1"));
    QLocalSocket client;
    RunHandler([&] {
        handlerDepthOutside = true;
        send(client);
        QElapsedTimer handling;
        handling.start();
        // The request is already sent, so 300 ms of event handling give it ample chance to run too
        // early.
        while (handling.elapsed() < 300) { // as a replace run does, over and over
            DoEvents();
        }
        EXPECT_EQ(ran, 0) << "the request waits";
        // Cleared while still in the handler, so that the request that runs after it is not taken
        // for one inside.
        handlerDepthOutside = false;
    });
    EXPECT_EQ(answerOf(client), (Answer{statusDone, QStringLiteral("ran"), {}}));
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(ranInsideAHandler);
}

TEST_F(RequestServerTest, RefusedWhileAModalFormIsOpen) {
    StartWatching(QStringLiteral("1"));
    QLocalSocket client;
    Answer answer;
    WhenModalShown([&](QWidget* modal) {
        send(client);
        // Waits while the modal form is still up; the form is closed with the answer in hand, and
        // that lets ChooseFromMenu return.
        answer = answerOf(client);
        modal->close();
    });
    ChooseFromMenu(QStringLiteral("設定(&S)"));
    // The fixture's handler would have answered statusDone; the refusal came without it, as ran is
    // still 0.
    EXPECT_EQ(answer.status, statusFailed);
    EXPECT_TRUE(answer.error.contains(QStringLiteral("close its message box or dialog")));
    EXPECT_EQ(ran, 0);
}

} // namespace
} // namespace yurane::testing
