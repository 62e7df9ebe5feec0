#pragma once

#include <QtGlobal>

namespace yurane::platform {

// The one object of a kind that the program uses, made by whoever runs the program: main makes
// the system's own, a test makes one of its own. It is in use from its construction to its
// destruction, and reached from anywhere, as Qt's application object is.
template <class Kind> class InUse {
public:
    InUse(const InUse&) = delete;
    InUse& operator=(const InUse&) = delete;

    static Kind& Current() {
        if (current_ == nullptr) {
            qFatal("yurane: a part of the program's surroundings is used before it was made");
        }
        return static_cast<Kind&>(*current_);
    }

protected:
    InUse() {
        if (current_ != nullptr) {
            qFatal("yurane: a part of the program's surroundings is made twice");
        }
        current_ = this;
    }
    ~InUse() { current_ = nullptr; }

private:
    static inline InUse* current_ = nullptr;
};

} // namespace yurane::platform
