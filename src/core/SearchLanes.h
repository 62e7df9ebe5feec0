#pragma once

// The search's kernels in the compiler's vector extensions: what every target of them shares.
// The bit gathering needs the bytes in little-endian order.
#include "core/SearchProbe.h"

#include <algorithm>
#include <cstring>

namespace yurane::detail {

// Half a block: 128 bits, which every target of these compilers has registers for.
using UnitLanes = uint16_t __attribute__((vector_size(16)));
constexpr qsizetype laneUnits = sizeof(UnitLanes) / sizeof(char16_t);
static_assert(2 * laneUnits == blockUnits);

// Always inlined: a call costs more than these few instructions, and the search is a loop of them.
#define YURANE_LANES_INLINE [[gnu::always_inline]] inline

// Each lane all ones where the half block at `at` holds `unit`. (Loaded by copying: the blocks are
// not aligned.)
YURANE_LANES_INLINE UnitLanes equalLanes(const char16_t* at, char16_t unit) {
    UnitLanes lanes;
    std::memcpy(&lanes, at, sizeof lanes);
    // Widened before the splat: clang 14 crashes on a char16_t operand of vector arithmetic.
    return UnitLanes(lanes == UnitLanes{} + uint16_t(unit));
}

YURANE_LANES_INLINE UnitLanes probeLanes(const char16_t* at, const Probe& probe) {
    return equalLanes(at, probe.first) & equalLanes(at + probe.secondOffset, probe.second) &
           equalLanes(at + probe.lastOffset, probe.last);
}

// Whether no position of the next blocks from `at` has the probe's first and last units: the
// common case of a sparse search, tested without gathering bits.
YURANE_LANES_INLINE bool quietBlocksIn128Bits(const char16_t* at, const Probe& probe) {
    UnitLanes any{};
    for (qsizetype half = 0; half < quietUnits; half += laneUnits) {
        any |= equalLanes(at + half, probe.first) &
               equalLanes(at + half + probe.lastOffset, probe.last);
    }
    uint64_t halves[2];
    std::memcpy(halves, &any, sizeof halves);
    return (halves[0] | halves[1]) == 0;
}

// The positions before `end` that have the probe's units, counted in the lanes: each lane counts
// up to 65535 before it is added up.
inline qsizetype countProbeHits(const char16_t* units, qsizetype end, const Probe& probe) {
    qsizetype hits = 0;
    qsizetype pos = 0;
    while (end - pos >= laneUnits) {
        const qsizetype stop =
            pos + std::min<qsizetype>((end - pos) / laneUnits, 65535) * laneUnits;
        UnitLanes counts{};
        for (; pos < stop; pos += laneUnits) {
            counts -= probeLanes(units + pos, probe); // all ones is minus one
        }
        for (qsizetype lane = 0; lane < laneUnits; ++lane) {
            hits += counts[lane];
        }
    }
    return hits + bitCount(probeBitsPlain(units + pos, probe, end - pos));
}

} // namespace yurane::detail
