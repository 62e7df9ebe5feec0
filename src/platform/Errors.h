#pragma once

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

} // namespace yurane::platform
