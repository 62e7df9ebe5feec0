#include "Suites.h"

#include "platform/Process.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

int main(int argc, char** argv) {
#ifdef M_MMAP_THRESHOLD
    // At 100 MB every large buffer is mapped anew, beyond malloc's largest adaptive threshold; a
    // fixed threshold gives the 10 MiB cases the same fresh pages instead of a reused heap.
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
#endif
    // Large results on large pages, as in the program.
    yurane::platform::UseLargePagesForLargeTexts();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    yurane::bench::RatioReporter reporter(
        {yurane::bench::registerReplaceBenchmarks(), yurane::bench::registerCodecBenchmarks()});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
