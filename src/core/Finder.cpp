/*
 * Works out whether a needle can overlap itself and counts its occurrences up to a limit, by probe
 * hits alone where these suffice, else by a scan.
 */
#include "core/Finder.h"

namespace yurane::detail {

bool canOverlap(QStringView needle) {
    for (qsizetype shift = 1; shift < needle.size(); ++shift) {
        // "aba" matches itself at shift 2 ("a" and "a"); "abc" does at none.
        if (needle.sliced(shift) == needle.first(needle.size() - shift)) {
            return true;
        }
    }
    return false;
}

int32_t countOccurrences(const Finder& finder, QStringView text, int32_t maxCount) {
    qsizetype found = 0;
    if (maxCount > 0 && finder.hitsAreOccurrences()) {
        inWidestRegisters([&] {
            found = countProbeHits(text.utf16(), text.size() - finder.size() + 1, finder.probe());
        });
    } else if (maxCount > 0) {
        inWidestRegisters([&] {
            finder.scan(text, 0, [&](qsizetype, uint32_t bits) {
                found += bitCount(bits);
                return found < maxCount;
            });
        });
    }
    // Either count can pass maxCount: the scan stops only between blocks.
    return int32_t(std::min<qsizetype>(found, maxCount));
}

} // namespace yurane::detail
