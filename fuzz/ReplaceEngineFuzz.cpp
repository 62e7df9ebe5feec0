// The engine against the transcribed rule: text, search and replacement over a small alphabet
// (lone surrogate halves included), any limit, and a stop in any pass, on the calling thread alone
// or shared among threads.
#include "FuzzInput.h"
#include "core/ReplaceEngine.h"
#include "support/ReplaceByRule.h"

using namespace yurane;
using namespace yurane::fuzz;

namespace {

// Few units, so that occurrences and overlaps are frequent.
QString textOf(QByteArrayView bytes) {
    static const char16_t units[] = {u'a', u'b', u'c', 0xD83D, 0xDE00, 0xFEFF, 0x0000, 0xFFFF};
    QString text;
    text.reserve(bytes.size());
    for (const char byte : bytes) {
        text += QChar(units[static_cast<uint8_t>(byte) % std::size(units)]);
    }
    return text;
}

// -3 to 5, and the extremes.
int32_t limitOf(uint8_t byte) {
    switch (byte) {
    case 0xFF:
        return INT32_MAX;
    case 0xFE:
        return INT32_MIN;
    default:
        return byte % 9 - 3;
    }
}

// Parts this small give short texts the rounds of long ones.
WorkSharing sharingOf(uint8_t byte) {
    static const WorkSharing sharings[] = {{1, 0}, {2, 1, 3}, {3, 4}, {4, 7}};
    return sharings[byte % std::size(sharings)];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    const int32_t limit = limitOf(input.byte());
    const uint8_t stopAndSharing = input.byte();
    const int stopAt = stopAndSharing % 8;
    const WorkSharing sharing = sharingOf(stopAndSharing / 8);
    const QString search = textOf(input.field());
    const QString replacement = textOf(input.field());
    const QString text = textOf(input.remaining());
    // Called as the program calls it, whatever the hooks' types become.
    const auto engine = [sharing](QString& subject, const QString& what, const QString& with,
                                  int32_t most, const auto& eventStep, const auto& goOn) {
        return replaceText(subject, what, with, most, eventStep, goOn, sharing);
    };
    const test::Outcome outcome = test::run(engine, text, search, replacement, limit, stopAt);
    // The rule is never given an empty search (it would not end); the engine refuses it.
    if (search.isEmpty()) {
        require(outcome == test::Outcome{text, 0, QString()},
                "an empty search changes nothing and calls no hook");
        return 0;
    }
    require(outcome == test::run(&test::replaceByRule, text, search, replacement, limit, stopAt),
            "the engine gives the text, count and hook calls of the rule");
    return 0;
}
