#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <ostream>

namespace yurane::test {

// The replace rule transcribed literally: 1-based positions, and the whole text rebuilt from head,
// replacement and tail for every occurrence.
inline int32_t replaceByRule(QString& text, const QString& search, const QString& replacement,
                             int32_t limit, const std::function<void()>& eventStep,
                             const std::function<bool()>& goOn) {
    int32_t n = 0;
    qsizetype start = 1;
    for (;;) {
        const qsizetype pos = start > text.size() ? 0 : text.indexOf(search, start - 1) + 1;
        if (pos == 0)
            return n;
        if (n == limit)
            return n;
        n = n + 1;
        eventStep();
        if (!goOn())
            return n;
        const QString head = text.left(pos - 1);
        const QString tail = text.right(text.size() - (pos + search.size() - 1));
        text = head + replacement + tail;
        start = head.size() + replacement.size() + 1;
    }
}

// What a run leaves: the text, the count, and the hook calls in order ('e' event step, 'g' goOn).
struct Outcome {
    QString text;
    int32_t count;
    QString hooks;
    bool operator==(const Outcome&) const = default;
};

inline void PrintTo(const Outcome& outcome, std::ostream* os) {
    *os << "{text " << qUtf8Printable(outcome.text) << ", count " << outcome.count << ", hooks "
        << qUtf8Printable(outcome.hooks) << '}';
}

// One run whose goOn answers false in pass stopAt (never when 0).
template <typename Engine>
Outcome run(Engine engine, QString text, const QString& search, const QString& replacement,
            int32_t limit = -1, int stopAt = 0) {
    QString hooks;
    int pass = 0;
    const int32_t count = engine(
        text, search, replacement, limit,
        [&] {
            ++pass;
            hooks += u'e';
        },
        [&] {
            hooks += u'g';
            return pass != stopAt;
        });
    return {text, count, hooks};
}

} // namespace yurane::test
