#pragma once

// The search's kernels in the compiler's vector extensions, for any processor.
#include "core/SearchLanes.h"

namespace yurane::detail {

using ByteLanes = int8_t __attribute__((vector_size(16)));

// Eight bytes, each 0 or 0xFF, to eight bits: one multiplication moves every byte's top bit into
// the top byte, in order.
YURANE_LANES_INLINE uint32_t byteBits(uint64_t bytes) {
    return uint32_t(((bytes & 0x8080808080808080u) * 0x0002040810204081u) >> 56);
}

// Sixteen lanes' worth of all-ones or zero to bits.
YURANE_LANES_INLINE uint32_t laneBits(UnitLanes low, UnitLanes high) {
    // One byte per position, the low byte of each lane.
    const ByteLanes bytes = __builtin_shufflevector(ByteLanes(low), ByteLanes(high), 0, 2, 4, 6, 8,
                                                    10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
    uint64_t halves[2];
    std::memcpy(halves, &bytes, sizeof halves);
    return byteBits(halves[0]) | byteBits(halves[1]) << 8;
}

YURANE_LANES_INLINE uint32_t probeBits(const char16_t* block, const Probe& probe) {
    return laneBits(probeLanes(block, probe), probeLanes(block + laneUnits, probe));
}

YURANE_LANES_INLINE bool quietBlocks(const char16_t* at, const Probe& probe) {
    return quietBlocksIn128Bits(at, probe);
}

// Runs a pass over a text, built for the processor the program was built for.
template <typename Pass> void inWidestRegisters(Pass&& pass) {
    pass();
}

} // namespace yurane::detail
