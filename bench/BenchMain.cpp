#include "Suites.h"

#include "platform/Process.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    // Large results on large pages, and large buffers on mappings of their own, as in the program.
    yurane::platform::UseLargePagesForLargeTexts();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    yurane::bench::RatioReporter reporter(
        {yurane::bench::registerReplaceBenchmarks(), yurane::bench::registerCodecBenchmarks()});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
