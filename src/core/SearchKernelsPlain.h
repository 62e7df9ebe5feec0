#pragma once

// The search's kernels as plain loops, for compilers without vector extensions (and to test
// these loops).
#include "core/SearchProbe.h"

namespace yurane::detail {

inline uint32_t probeBits(const char16_t* block, const Probe& probe) {
    return probeBitsPlain(block, probe);
}

// The positions before `end` that have the probe's units.
inline qsizetype countProbeHits(const char16_t* units, qsizetype end, const Probe& probe) {
    qsizetype hits = 0;
    for (qsizetype pos = 0; pos < end; ++pos) {
        hits += units[pos] == probe.first && units[pos + probe.secondOffset] == probe.second &&
                units[pos + probe.lastOffset] == probe.last;
    }
    return hits;
}

// Whether no position of the next blocks from `at` has the probe's first and last units.
inline bool quietBlocks(const char16_t* at, const Probe& probe) {
    for (qsizetype i = 0; i < quietUnits; ++i) {
        if (at[i] == probe.first && at[i + probe.lastOffset] == probe.last) {
            return false;
        }
    }
    return true;
}

// Runs a pass over a text, built for the processor the program was built for.
template <typename Pass> void inWidestRegisters(Pass&& pass) {
    pass();
}

} // namespace yurane::detail
