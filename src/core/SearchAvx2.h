#pragma once

// On x86-64 processors that have AVX2 (most made since 2013), the search's sparse test a whole
// block at a time, and its passes built a second time for them.
#include "core/SearchProbe.h"

#include <cstring>

namespace yurane::detail {

inline const bool has256BitCompares = __builtin_cpu_supports("avx2");

// Whether no position of the next blocks from `at` has the probe's first and last units, in
// 256-bit compares: a sparse search is mostly this test.
[[gnu::target("avx2")]] inline bool quietBlocksIn256Bits(const char16_t* at, const Probe& probe) {
    using BlockLanes = uint16_t __attribute__((vector_size(32)));
    static_assert(sizeof(BlockLanes) == blockUnits * sizeof(char16_t));
    BlockLanes any{};
    for (qsizetype block = 0; block < quietUnits; block += blockUnits) {
        BlockLanes first;
        BlockLanes last;
        std::memcpy(&first, at + block, sizeof first);
        std::memcpy(&last, at + block + probe.lastOffset, sizeof last);
        any |= BlockLanes(first == BlockLanes{} + uint16_t(probe.first)) &
               BlockLanes(last == BlockLanes{} + uint16_t(probe.last));
    }
    uint64_t quarters[4];
    std::memcpy(quarters, &any, sizeof quarters);
    return (quarters[0] | quarters[1] | quarters[2] | quarters[3]) == 0;
}

// A pass built for the processors that have 256-bit registers and the bit instructions that
// came with them, everything it calls inlined: loads fold into the compares.
template <typename Pass>
[[gnu::target("avx2,bmi,bmi2,lzcnt"), gnu::flatten]] void inRegistersOf256Bits(Pass& pass) {
    pass();
}

// Runs a pass over a text in the widest registers the processor has.
template <typename Pass> void inWidestRegisters(Pass&& pass) {
    if (has256BitCompares) {
        inRegistersOf256Bits(pass);
    } else {
        pass();
    }
}

} // namespace yurane::detail
