#include "BenchText.h"

#include "core/EventThrottle.h"
#include "core/PageAdvice.h"
#include "core/ReplaceEngine.h"
#include "platform/Process.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <functional>
#include <iomanip>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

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
            yurane::AdviseLargeBuffer(copy.data(), bytes);
        std::memcpy(copy.data(), expected.constData(), bytes);
        benchmark::DoNotOptimize(copy.constData());
    }
}

// The engine's time beside the others' and its targets, from the medians when the run was repeated
// (else from the single runs), so that every run shows them.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {} // plain text: the output is often kept in logs

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred &&
                (run.run_type == Run::RT_Iteration || run.aggregate_name == "median"))
                times_[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::ostream& out = GetOutputStream();
        out << "\nReplaceString / QStringReplace, / Floor (target), / FloorOnLargePages\n";
        for (const auto& [name, targets] : targets_) {
            out << std::left << std::setw(18) << name;
            printRatio(out, "ReplaceString/" + name, "QStringReplace/" + name, targets.first);
            printRatio(out, "ReplaceString/" + name, "Floor/" + name, targets.second);
            printRatio(out, "ReplaceString/" + name, "FloorOnLargePages/" + name, std::nullopt);
            out << '\n';
        }
    }

private:
    void printRatio(std::ostream& out, const std::string& of, const std::string& to,
                    std::optional<double> target) {
        const std::optional<double> a = last(of);
        const std::optional<double> b = last(to);
        std::ostringstream cell;
        if (a && b)
            cell << std::fixed << std::setprecision(3) << *a / *b << "x";
        else
            cell << "-";
        if (target)
            cell << " (<= " << *target << "x)";
        out << std::setw(26) << cell.str();
    }

    std::optional<double> last(const std::string& name) const {
        const auto found = times_.find(name);
        if (found == times_.end() || found->second.empty())
            return std::nullopt;
        return found->second.back();
    }

    std::map<std::string, std::vector<double>> times_;
    const std::map<std::string, std::pair<std::optional<double>, std::optional<double>>> targets_ =
        {{"dense3to2", {0.10, 1.5}},
         {"dense1to5", {0.10, 1.5}},
         {"absent12", {0.30, 1.5}},
         {"dense3to2_100MiB", {std::nullopt, 1.5}}};
};

} // namespace

int main(int argc, char** argv) {
#ifdef M_MMAP_THRESHOLD
    // At 100 MB every large buffer is mapped anew, beyond malloc's largest adaptive threshold; a
    // fixed threshold gives the 10 MiB cases the same fresh pages instead of a reused heap.
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
#endif
    // The engine's result on large pages, as in the program.
    yurane::platform::UseLargePagesForLargeTexts();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const std::vector<Case> cases = makeCases();
    for (const Case& c : cases) {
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
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
