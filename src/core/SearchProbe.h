#pragma once

#include <QtGlobal>

#include <array>
#include <cstdint>

namespace yurane::detail {

// Positions tested at once for an occurrence: one bit each.
constexpr qsizetype blockUnits = 16;
// Positions skipped at once where occurrences are sparse.
constexpr qsizetype quietUnits = 8 * blockUnits;

// Three units of a search string and their offsets in it: the first, the second (or the first
// again) and the last. For strings of up to three units, a position that has all three holds an
// occurrence.
struct Probe {
    char16_t first;
    char16_t second;
    char16_t last;
    qsizetype secondOffset;
    qsizetype lastOffset;
};

// Bit i set: the probe's units are at position i.
inline uint32_t probeBitsPlain(const char16_t* block, const Probe& probe,
                               qsizetype positions = blockUnits) {
    uint32_t bits = 0;
    for (qsizetype i = 0; i < positions; ++i) {
        bits |= uint32_t(block[i] == probe.first && block[i + probe.secondOffset] == probe.second &&
                         block[i + probe.lastOffset] == probe.last)
                << i;
    }
    return bits;
}

// The set bits of a block's 16, from a table of each byte's. (std::popcount is a library call on
// targets without the instruction, x86-64's baseline among them.)
inline constexpr std::array<uint8_t, 256> byteBitCounts = [] {
    std::array<uint8_t, 256> counts{};
    for (unsigned byte = 0; byte < counts.size(); ++byte) {
        counts[byte] = uint8_t((byte & 1) + (byte > 1 ? counts[byte >> 1] : 0));
    }
    return counts;
}();

inline int32_t bitCount(uint32_t bits) {
    return byteBitCounts[bits & 0xFFu] + byteBitCounts[(bits >> 8) & 0xFFu];
}

} // namespace yurane::detail
