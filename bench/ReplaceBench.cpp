#include "BenchText.h"

#include "core/EventThrottle.h"
#include "core/ReplaceEngine.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Case {
    std::string name;
    QString search;
    QString replacement;
    int occurrences;
    QString text;
};

std::vector<Case> makeCases() {
    std::vector<Case> cases = {
        {"dense3to2", QStringLiteral("文字列"), QStringLiteral("文字"), 1'000'000, {}},
        {"dense1to5", QStringLiteral("、"), QStringLiteral("、そして、"), 1'000'000, {}},
        {"absent12", QStringLiteral("クリップボード置換ツール"), QStringLiteral("x"), 0, {}},
    };
    for (Case& c : cases)
        c.text = yurane::bench::makeText(c.search, c.occurrences);
    return cases;
}

std::optional<long> statusKiB(std::string_view field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with(field))
            return std::stol(line.substr(field.size()));
    return std::nullopt;
}

// Memory the work needs beyond what was resident before it. Only Linux reports a resident peak
// that can be reset (/proc); elsewhere there is no measurement.
std::optional<double> extraPeakMiB(const std::function<void()>& work) {
    std::ofstream clearRefs("/proc/self/clear_refs");
    if (!(clearRefs << 5 << std::flush))
        return std::nullopt;
    const std::optional<long> before = statusKiB("VmRSS:");
    work();
    const std::optional<long> peak = statusKiB("VmHWM:");
    if (!before || !peak)
        return std::nullopt;
    return (*peak - *before) / 1024.0;
}

// The run as the program does it: events processed through the throttle, never cancelled.
int32_t replaceString(QString& text, const Case& c) {
    yurane::EventThrottle throttle([] { QCoreApplication::processEvents(); });
    return yurane::replaceText(text, c.search, c.replacement, -1, std::ref(throttle),
                               [] { return true; });
}

void replaceQt(QString& text, const Case& c) {
    text.replace(c.search, c.replacement);
}

// Times the run and reports its memory; returns the text of a first, measured run.
template <typename Run> QString runCase(benchmark::State& state, const Case& c, Run run) {
    QString result;
    const std::optional<double> peak = extraPeakMiB([&] {
        result = c.text;
        run(result, c);
    });
    if (peak)
        state.counters["extraPeakMiB"] = *peak;
    for (auto _ : state) {
        QString text = c.text;
        run(text, c);
        benchmark::DoNotOptimize(text.constData());
    }
    return result;
}

void benchReplaceString(benchmark::State& state, const Case& c) {
    QString text = c.text;
    if (replaceString(text, c) != c.occurrences) {
        state.SkipWithError("wrong count");
        return;
    }
    runCase(state, c, replaceString);
}

void benchQStringReplace(benchmark::State& state, const Case& c) {
    QString expected = c.text;
    replaceString(expected, c);
    if (runCase(state, c, replaceQt) != expected)
        state.SkipWithError("result differs from ReplaceString");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    for (const Case& c : makeCases()) {
        benchmark::RegisterBenchmark(("ReplaceString/" + c.name).c_str(), benchReplaceString, c)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("QStringReplace/" + c.name).c_str(), benchQStringReplace, c)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
