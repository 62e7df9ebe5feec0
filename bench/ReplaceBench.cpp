#include "BenchText.h"
#include "Suites.h"

#include "core/EventThrottle.h"
#include "core/PageAdvice.h"
#include "core/ReplaceEngine.h"

#include <QCoreApplication>
#include <QThread>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <functional>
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
    qsizetype units;
    bool withQt; // QString::replace is quadratic on dense texts: not at 100 MiB
    QString text = {};
};

std::vector<Case> makeCases() {
    using yurane::bench::mebibyteUnits;
    using yurane::bench::textUnits;
    std::vector<Case> cases = {
        {"dense3to2", QStringLiteral("文字列"), QStringLiteral("文字"), 1'000'000, textUnits, true},
        {"dense1to5", QStringLiteral("、"), QStringLiteral("、そして、"), 1'000'000, textUnits,
         true},
        {"absent12", QStringLiteral("クリップボード置換ツール"), QStringLiteral("x"), 0, textUnits,
         true},
        // Ten times the text and the occurrences of dense3to2: the time should grow ten times.
        {"dense3to2_100MiB", QStringLiteral("文字列"), QStringLiteral("文字"), 10'000'000,
         100 * mebibyteUnits, false},
    };
    for (Case& c : cases)
        c.text = yurane::bench::makeText(c.search, c.occurrences, c.units);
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

// Stands for the replace dialog's visibility, which the program reads once per occurrence.
std::atomic<bool> dialogVisible = true;

// The run as the program does it: events processed through the throttle, the dialog's visibility
// read for each occurrence, never cancelled.
int32_t replaceString(QString& text, const Case& c) {
    yurane::EventThrottle throttle([] { QCoreApplication::processEvents(); });
    return yurane::replaceText(
        text, c.search, c.replacement, -1, [&throttle] { throttle(); },
        [] { return dialogVisible.load(std::memory_order_relaxed); });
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

// The least a run can cost: the result copied into a new string, on pages as fresh as the run's:
// the allocator's own (Floor), or advised as the run's result is (FloorOnLargePages), which
// leaves the engine's own work as the difference.
template <bool onLargePages> void benchFloor(benchmark::State& state, const Case& c) {
    QString expected = c.text;
    replaceString(expected, c);
    const qsizetype bytes = expected.size() * qsizetype(sizeof(QChar));
    for (auto _ : state) {
        QString copy(expected.size(), Qt::Uninitialized);
        if (onLargePages)
            yurane::adviseLargeBuffer(copy.data(), bytes);
        std::memcpy(copy.data(), expected.constData(), bytes);
        benchmark::DoNotOptimize(copy.constData());
    }
}

} // namespace

namespace yurane::bench {

Table registerReplaceBenchmarks() {
    for (const Case& c : makeCases()) {
        benchmark::RegisterBenchmark(("ReplaceString/" + c.name).c_str(), benchReplaceString, c)
            ->Unit(benchmark::kMillisecond);
        if (c.withQt)
            benchmark::RegisterBenchmark(("QStringReplace/" + c.name).c_str(), benchQStringReplace,
                                         c)
                ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Floor/" + c.name).c_str(), benchFloor<false>, c)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("FloorOnLargePages/" + c.name).c_str(), benchFloor<true>, c)
            ->Unit(benchmark::kMillisecond);
    }
    // The engine's time beside QString::replace's and a copy of the result's, and their targets.
    // With two cores the work threads have less to give: they must still not cost the engine
    // more than a little over the copy.
    const std::pair<const char*, std::optional<double>> targets[] = {
        {"dense3to2", 0.10}, {"dense1to5", 0.10}, {"absent12", 0.30}, {"dense3to2_100MiB", {}}};
    const int cores = QThread::idealThreadCount();
    const double floorTarget = cores <= 2 ? 1.3 : 1.5;
    Table table{"ReplaceString / QStringReplace, / Floor (target), / FloorOnLargePages; on " +
                    std::to_string(cores) + " cores",
                {}};
    for (const auto& [name, qtTarget] : targets) {
        const std::string engine = "ReplaceString/" + std::string(name);
        table.lines.push_back({name,
                               {{engine, "QStringReplace/" + std::string(name), qtTarget},
                                {engine, "Floor/" + std::string(name), floorTarget},
                                {engine, "FloorOnLargePages/" + std::string(name), {}}}});
    }
    return table;
}

} // namespace yurane::bench
