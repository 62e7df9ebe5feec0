#pragma once

#include <benchmark/benchmark.h>

#include <iomanip>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace yurane::bench {

// One cell of a table: the time of the benchmark `of` divided by that of `to`, or, without `to`,
// the time of `of` itself (in its own unit); beside its target when it has one.
struct Cell {
    std::string of;
    std::optional<std::string> to;
    std::optional<double> target;
};

struct Line {
    std::string label;
    std::vector<Cell> cells;
};

struct Table {
    std::string heading;
    std::vector<Line> lines;
};

// The benchmarks' tables after the usual output, from the medians when the run was repeated (else
// from the single runs), so that every run shows the figures beside their targets.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Plain text: the output is often kept in logs.
    explicit RatioReporter(std::vector<Table> tables)
        : ConsoleReporter(OO_Tabular), tables_(std::move(tables)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (!run.error_occurred &&
                (run.run_type == Run::RT_Iteration || run.aggregate_name == "median")) {
                times_[run.run_name.function_name] = {run.GetAdjustedRealTime(),
                                                      benchmark::GetTimeUnitString(run.time_unit)};
            }
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::ostream& out = GetOutputStream();
        for (const Table& table : tables_) {
            out << '\n' << table.heading << '\n';
            for (const Line& line : table.lines) {
                out << std::left << std::setw(18) << line.label;
                for (const Cell& cell : line.cells) {
                    out << std::setw(26) << text(cell);
                }
                out << '\n';
            }
        }
    }

private:
    struct Time {
        double value;
        std::string unit;
    };

    std::optional<Time> time(const std::string& name) const {
        const auto found = times_.find(name);
        return found == times_.end() ? std::nullopt : std::optional(found->second);
    }

    std::string text(const Cell& cell) const {
        const std::optional<Time> of = time(cell.of);
        const std::optional<Time> to = cell.to ? time(*cell.to) : std::nullopt;
        std::ostringstream text;
        text << std::fixed << std::setprecision(3);
        if (!of || (cell.to && !to)) {
            text << "-";
        } else if (to) {
            text << of->value / to->value << "x";
        } else {
            text << of->value << " " << of->unit;
        }
        if (cell.target) {
            const std::string unit = cell.to ? "x" : of ? " " + of->unit : std::string();
            text << " (<= " << *cell.target << unit << ")";
        }
        return text.str();
    }

    std::vector<Table> tables_;
    std::map<std::string, Time> times_;
};

} // namespace yurane::bench
