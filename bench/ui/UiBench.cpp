// The program's commands end to end on a real X server (run it under
// `tests/e2e/harness/desktop.py run --`): the clipboard text comes from another program, as it
// does for the user.
#include "BenchText.h"
#include "Program.h"

#include "app/ModMain.h"
#include "app/clipboard/FrmClBord.h"
#include "app/replace/FrmReplace.h"
#include "platform/Clipboard.h"
#include "platform/Form.h"
#include "platform/Process.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <utility>

namespace yurane::bench {
namespace {

using namespace platform;

// Each iteration first needs a fresh clipboard transfer, which takes longer than the measured
// part: a fixed count keeps the run short.
constexpr int iterations = 5;

const QString search = QStringLiteral("文字列");
const QString replacement = QStringLiteral("文字");
constexpr int occurrences = 1'000'000;

const QString& original() {
    static const QString text = makeText(search, occurrences);
    return text;
}

// 100 MiB of UTF-16, the occurrences as dense as in the 10 MiB text.
const QString& large() {
    static const QString text = makeText(search, 10 * occurrences, 10 * textUnits);
    return text;
}

const QString& replaced() {
    static const QString text = QString(original()).replace(search, replacement);
    return text;
}

double seconds(Clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

// From the click on "置換" to its message box, the result on the clipboard.
void ReplaceCommand(benchmark::State& state, Program& program) {
    Unload(FrmClBord); // an open viewer would show the result too, which ShowViewer measures
    FrmReplace->CboSource->setEditText(search);
    FrmReplace->CboReplace->setEditText(replacement);
    const QString report = QString::number(occurrences) + QStringLiteral("個置換しました。");
    for (auto _ : state) {
        if (!CopyAndWaitUntilRead(original())) {
            state.SkipWithError("the program did not read the copied text");
            return;
        }
        const Clock::time_point start = Clock::now();
        FrmReplace->CmdReplace->click();
        const std::optional<RecordedBox> box = program.TakeBox();
        if (!box || box->text != report) {
            state.SkipWithError("no report of the replacements");
            return;
        }
        state.SetIterationTime(seconds(box->shownAt - start));
        if (gClipText != replaced() || Clipboard().GetText() != replaced()) {
            state.SkipWithError("the clipboard does not hold the result");
            return;
        }
    }
}

// Notes when a widget has painted.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* widget) { widget->installEventFilter(this); }
    bool Painted() const { return painted_; }

    bool eventFilter(QObject*, QEvent* event) override {
        painted_ = painted_ || event->type() == QEvent::Paint;
        return false;
    }

private:
    bool painted_ = false;
};

// Resident memory, or its peak since ResetPeakMemory() ("VmHWM"), in bytes.
double MemoryBytes(const QByteArray& field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':')) {
            return line.mid(field.size() + 1).trimmed().split(' ').front().toDouble() * 1024;
        }
    }
    return 0;
}

void ResetPeakMemory() {
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly)) {
        clearRefs.write("5");
    }
}

bool HoldsText(const QString& text) {
    return gClipText == text || CopyAndWaitUntilRead(text);
}

// "表示", then waits until the viewer's text box has painted.
bool ShowAndPaint() {
    FrmReplace->CmdShow_Click();
    const PaintWatch watch(FrmClBord->TxtClBord->viewport());
    return ProcessEventsUntil([&] { return watch.Painted(); });
}

void HideViewer() {
    Unload(FrmClBord);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// From "表示" until the viewer's text box has painted for the first time, and the memory that
// adds at its peak, in copies of the text.
void ShowViewer(benchmark::State& state, const QString& text) {
    if (!HoldsText(text)) {
        state.SkipWithError("the program did not read the copied text");
        return;
    }
    // The most of any round: later rounds may reuse what an earlier one freed.
    double mostCopies = 0;
    for (auto _ : state) {
        HideViewer();
        const double before = MemoryBytes("VmRSS");
        ResetPeakMemory();
        const Clock::time_point start = Clock::now();
        if (!ShowAndPaint()) {
            state.SkipWithError("the viewer did not paint");
            return;
        }
        state.SetIterationTime(seconds(Clock::now() - start));
        const auto textBytes = static_cast<double>(text.size() * sizeof(char16_t));
        mostCopies = std::max(mostCopies, (MemoryBytes("VmHWM") - before) / textBytes);
    }
    state.counters["copies_added"] = mostCopies;
}

// Ctrl+End and Ctrl+Home in the shown viewer, each until the text box has painted.
void ScrollViewer(benchmark::State& state, const QString& text) {
    if (!HoldsText(text) || (HideViewer(), !ShowAndPaint())) {
        state.SkipWithError("the viewer did not show the text");
        return;
    }
    TextView* view = FrmClBord->TxtClBord;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        for (const Qt::Key key : {Qt::Key_End, Qt::Key_Home}) {
            const PaintWatch watch(view->viewport());
            QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier);
            QCoreApplication::sendEvent(view, &press);
            if (!ProcessEventsUntil([&] { return watch.Painted(); })) {
                state.SkipWithError("the viewer did not paint");
                return;
            }
        }
        state.SetIterationTime(seconds(Clock::now() - start));
    }
}

// From "元に戻す" after a replace until another program has read the restored text; the viewer
// loaded but hidden, as after "非表示".
void UndoCommand(benchmark::State& state, Program& program, const QString& text) {
    if (!HoldsText(text)) {
        state.SkipWithError("the program did not read the copied text");
        return;
    }
    HideViewer();
    FrmReplace->CboSource->setEditText(search);
    FrmReplace->CboReplace->setEditText(replacement);
    const QByteArray encoded = text.toUtf8();
    for (auto _ : state) {
        FrmReplace->CmdReplace->click();
        if (!program.TakeBox() || gUndoText != text) {
            state.SkipWithError("the replace did not run");
            return;
        }
        const Clock::time_point start = Clock::now();
        FrmReplace->CmdUndo->click();
        const Clock::time_point undone = Clock::now();
        const bool read = ReadByAnotherProgram(false).has_value();
        state.SetIterationTime(seconds(Clock::now() - start));
        state.counters["command_s"] = seconds(undone - start);
        if (!read || ReadByAnotherProgram() != encoded) {
            state.SkipWithError("another program does not read the restored text");
            return;
        }
    }
}

} // namespace
} // namespace yurane::bench

int main(int argc, char** argv) {
    // The real X server, whatever the environment asks for.
    qputenv("QT_QPA_PLATFORM", "xcb");
    // The instance lock goes into a runtime directory of the benchmark's own, so that a running
    // instance of the program is neither seen nor disturbed.
    static QTemporaryDir runtimeDir;
    qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toLocal8Bit());
    yurane::platform::UseLargePagesForLargeTexts(); // as the program's start does
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    benchmark::Initialize(&argc, argv);

    using namespace yurane::bench;
    Program program;
    const auto add = [](const char* name, auto run, int rounds) {
        benchmark::RegisterBenchmark(name, run)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(rounds);
    };
    add(
        "ReplaceCommand/10MB_1M", [&](benchmark::State& state) { ReplaceCommand(state, program); },
        iterations);
    add(
        "ShowViewer/10MB", [](benchmark::State& state) { ShowViewer(state, original()); },
        iterations);
    add(
        "ShowViewer/100MB", [](benchmark::State& state) { ShowViewer(state, large()); },
        iterations);
    add(
        "ScrollViewer/100MB", [](benchmark::State& state) { ScrollViewer(state, large()); },
        iterations);
    // Each undo needs a replace of 100 MB first: fewer rounds.
    add(
        "UndoCommand/100MB", [&](benchmark::State& state) { UndoCommand(state, program, large()); },
        3);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
