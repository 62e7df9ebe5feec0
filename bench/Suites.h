#pragma once

#include "RatioReporter.h"

namespace yurane::bench {

// Each registers its benchmarks and returns the table of its figures and their targets.
Table registerReplaceBenchmarks();
Table registerCodecBenchmarks();

} // namespace yurane::bench
