/*
 * Carries out command-line commands, either inside the running program or in the process started
 * with them. Send_Request first offers the request to a running program, where Answer_Request
 * drives the same forms and global texts as the dialog. Each outcome travels back as an Answer
 * holding a status, an output and an error text. With no running program, a replace is done on a
 * clipboard binding of its own, undo and quit fail, and show leaves the start to the caller.
 */
#include "app/remote/ModRemote.h"

#include "app/ModMain.h"
#include "app/iconwin/FrmMain.h"
#include "app/replace/FrmReplace.h"
#include "app/replace/ModReplace.h"
#include "core/ReplaceEngine.h"
#include "platform/Clipboard.h"
#include "platform/Errors.h"
#include "platform/Process.h"
#include "platform/Requests.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace yurane {

using namespace platform;

namespace {

Answer done(const QString& output = {}) {
    return {statusDone, output, {}};
}

Answer failure(const QString& error) {
    return {statusFailed, {}, error};
}

// The dialog's checks, but for the replacement: on the command line an empty one deletes.
std::optional<Answer> refusal(const QString& search, const QString& replacement) {
    // Tested first, so two empty strings get this message. Search "a" with an empty replacement
    // passes both tests.
    if (search.isEmpty()) {
        return Answer{statusRefused, {}, QStringLiteral("文字列を指定して下さい。")};
    }
    if (search == replacement) {
        return Answer{statusRefused, {}, QStringLiteral("検索文字列と置換文字列が一致してます。")};
    }
    return std::nullopt;
}

// The clipboard's present text, or why there is none.
std::variant<QString, Answer> clipboardText() {
    if (!Clipboard().GetFormat(vbCFText)) {
        return failure(QStringLiteral("the clipboard holds no text; nothing was changed"));
    }
    // Starts as an empty string; the read overwrites it, or the error handler puts a failure in
    // its place.
    std::variant<QString, Answer> text;
    OnErrorGoTo([&] { text = Clipboard().GetText(vbCFText); },
                [&](const QString& description) {
                    text = failure(description + QStringLiteral(" Nothing was changed."));
                });
    return text;
}

// "更新", then "置換" with the two strings: the text on the clipboard now is rewritten, also
// while watching is off.
Answer Command_Replace(const Request& request) {
    if (const std::optional<Answer> refused = refusal(request.search, request.replacement)) {
        return *refused;
    }
    // Brings gClipText up to date. Get_ClipInfo handles a failed read itself and returns nothing,
    // so clipboardText asks again to learn whether the text is readable; the run itself uses
    // gClipText.
    FrmReplace->Get_ClipInfo(FrmReplaceForm::RereadClipboard);
    const std::variant<QString, Answer> text = clipboardText();
    if (const auto* unreadable = std::get_if<Answer>(&text)) {
        return *unreadable;
    }
    gWorkText = gClipText;
    const std::optional<int32_t> n =
        Replace_Clipboard(request.search, request.replacement, RunStops::WhenCancelled);
    // With WhenCancelled a hidden dialog does not stop the run; only gReplacing going back to 0
    // does.
    if (!n) {
        return failure(QStringLiteral("the replace was cancelled; nothing was changed"));
    }
    return done(QString::number(*n));
}

Answer Command_Undo() {
    // An empty gUndoText counts as no undo, the same test that enables the dialog's undo button.
    if (gUndoText.isEmpty()) {
        return failure(QStringLiteral("nothing to undo"));
    }
    FrmReplace->CmdUndo_Click();
    return done();
}

Answer Command_Show() {
    FrmMain->mnuReplace_Click();
    FrmReplace->CboSource->setFocus();
    return done();
}

Answer Command_Quit() {
    FrmMain->mnuEnd_Click();
    return done();
}

// No instance runs: read, replace, write, and the text stays on the clipboard after the
// process ends. Nothing of the program's state exists, so there is nothing to undo later.
Answer Replace_Alone(const Request& request, int& argc, char** argv) {
    if (const std::optional<Answer> refused = refusal(request.search, request.replacement)) {
        return *refused;
    }
    // The value given here becomes the exit status.
    if (const std::optional<int> cannotStart = PrepareStart()) {
        return {*cannotStart, {}, {}}; // said why already
    }
    QGuiApplication app(argc, argv);
    ClipboardBinding clipboard(CreateClipboardSystem());
    std::variant<QString, Answer> text = clipboardText();
    if (const auto* unreadable = std::get_if<Answer>(&text)) {
        return *unreadable;
    }
    QString& rewritten = std::get<QString>(text);
    // The text is rewritten in place inside the variant. The first hook does nothing and the
    // second always says go on, so nothing cancels this run.
    const int32_t n = replaceText(
        rewritten, request.search, request.replacement, -1, [] {}, [] { return true; });
    // With no match the clipboard is not written and keeps what it holds.
    if (n > 0) {
        Answer written = done(QString::number(n));
        OnErrorGoTo([&] { Clipboard().SetText(rewritten); },
                    [&](const QString& description) {
                        written = failure(description + QStringLiteral(" Nothing was changed."));
                    });
        // Has to run before the return, while the clipboard binding and the application object
        // still exist.
        Clipboard().KeepAfterExit();
        return written;
    }
    return done(QString::number(n));
}

} // namespace

Answer Answer_Request(const Request& request) {
    switch (request.command) {
    case RequestCommand::Replace:
        return Command_Replace(request);
    case RequestCommand::Undo:
        return Command_Undo();
    case RequestCommand::Show:
        return Command_Show();
    case RequestCommand::Quit:
        return Command_Quit();
    }
    // Reached only by a command value outside the enum.
    return failure(QStringLiteral("unknown command"));
}

std::optional<int> Send_Request(const Request& request, int& argc, char** argv) {
    std::optional<Answer> answer;
    {
        // Qt allows one application object at a time, so this one is gone at the end of the block,
        // before Replace_Alone or the caller creates its own.
        QCoreApplication process(argc, argv);
        answer = SendToRunningProgram(request);
    }
    // Any answer, even a refusal or failure, settles the request; the work is not tried again
    // here.
    if (answer) {
        return PrintAnswer(*answer);
    }
    switch (request.command) {
    case RequestCommand::Replace:
        return PrintAnswer(Replace_Alone(request, argc, argv));
    case RequestCommand::Undo:
        return PrintAnswer(failure(QStringLiteral("nothing to undo: ゆらね is not running")));
    case RequestCommand::Quit:
        return PrintAnswer(failure(QStringLiteral("ゆらね is not running")));
    case RequestCommand::Show:
        break;
    }
    return std::nullopt;
}

} // namespace yurane
