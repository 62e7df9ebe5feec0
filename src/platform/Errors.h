#pragma once

#include "platform/Handlers.h"

#include <QObject>
#include <QString>

#include <exception>
#include <new>
#include <utility>

namespace yurane::platform {

// A failing operation: what the handlers' error branches report is its description.
class Error : public std::exception {
public:
    explicit Error(QString description) : description_(std::move(description)) {}
    const QString& Description() const { return description_; }
    const char* what() const noexcept override { return "yurane::platform::Error"; }

private:
    QString description_;
};

// The description of a memory failure, as a handler's error branch shows it.
inline QString OutOfMemoryDescription() {
    return QStringLiteral("メモリが不足しています。");
}

// Runs one statement of a handler that skips failing statements and goes on with the next.
template <class Statement> void ResumeNext(Statement&& statement) {
    try {
        std::forward<Statement>(statement)();
    } catch (const Error&) {
    } catch (const std::bad_alloc&) {
    }
}

// Runs a guarded block; on failure hands the failure's description to the error branch.
template <class Block, class Branch> void OnErrorGoTo(Block&& block, Branch&& errorBranch) {
    try {
        std::forward<Block>(block)();
    } catch (const Error& e) {
        std::forward<Branch>(errorBranch)(e.Description());
    } catch (const std::bad_alloc&) {
        std::forward<Branch>(errorBranch)(OutOfMemoryDescription());
    }
}

// Shows an error that no handler trapped, as an untrapped run-time error is shown: a critical
// box with its description. The program goes on.
void ReportUntrapped(const QString& description) noexcept;

// A failure the program keeps silent on screen, told in one line on standard error, as desktop
// programs tell their log.
void ReportQuietly(const QString& line) noexcept;

// The one boundary between the event loop and a handler: nothing thrown in a handler may
// unwind through Qt.
template <class Handler> void RunHandler(Handler&& handler) noexcept {
    const HandlerScope running;
    try {
        std::forward<Handler>(handler)();
    } catch (const Error& e) {
        ReportUntrapped(e.Description());
    } catch (const std::bad_alloc&) {
        ReportUntrapped(OutOfMemoryDescription());
    } catch (const std::exception& e) {
        ReportUntrapped(QString::fromLocal8Bit(e.what()));
    }
}

// The boundary for what other programs ask of this one (the clipboard's requests and answers,
// in a process with or without windows): a failure that escapes ends that request alone, told
// in the log and not on screen.
template <class Handler> void RunForPeers(Handler&& handler) noexcept {
    try {
        std::forward<Handler>(handler)();
    } catch (const std::exception& e) {
        ReportQuietly(QStringLiteral("another program's clipboard request failed: ") +
                      QString::fromLocal8Bit(e.what()));
    }
}

// Connects a handler to a signal through the boundary; the handler goes with the context.
template <class Sender, class Signal, class Handler>
QMetaObject::Connection Connect(Sender* sender, Signal signal, QObject* context, Handler handler) {
    return QObject::connect(sender, signal, context,
                            [handler = std::move(handler)](auto&&...) { RunHandler(handler); });
}

} // namespace yurane::platform
