#pragma once

// The search's kernels in the compiler's vector extensions on x86-64, with its instructions for
// the bit gathering, and the passes built a second time for processors that have AVX2.
#include "core/SearchAvx2.h"
#include "core/SearchLanes.h"

#include <emmintrin.h>

namespace yurane::detail {

// Sixteen lanes' worth of all-ones or zero to bits: x86-64 has an instruction for it.
YURANE_LANES_INLINE uint32_t laneBits(UnitLanes low, UnitLanes high) {
    return uint32_t(_mm_movemask_epi8(_mm_packs_epi16(__m128i(low), __m128i(high))));
}

YURANE_LANES_INLINE uint32_t probeBits(const char16_t* block, const Probe& probe) {
    return laneBits(probeLanes(block, probe), probeLanes(block + laneUnits, probe));
}

inline bool quietBlocks(const char16_t* at, const Probe& probe) {
    return has256BitCompares ? quietBlocksIn256Bits(at, probe) : quietBlocksIn128Bits(at, probe);
}

} // namespace yurane::detail
