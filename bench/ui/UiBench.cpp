// The program's commands end to end on a real X server (run it under
// `tests/e2e/harness/desktop.py run --`): the clipboard text comes from another program, as it
// does for the user.
#include "BenchText.h"
#include "Program.h"

#include "app/ModMain.h"
#include "app/clipboard/FrmClBord.h"
#include "app/replace/FrmReplace.h"
#include "platform/Form.h"

#include <QApplication>
#include <QClipboard>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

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
        if (gClipText != replaced() ||
            QGuiApplication::clipboard()->text(QClipboard::Clipboard) != replaced()) {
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

// From "表示" until the viewer's text box has painted for the first time.
void ShowViewer(benchmark::State& state, Program&) {
    if (gClipText != original() && !CopyAndWaitUntilRead(original())) {
        state.SkipWithError("the program did not read the copied text");
        return;
    }
    for (auto _ : state) {
        Unload(FrmClBord);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const Clock::time_point start = Clock::now();
        FrmReplace->CmdShow_Click();
        const PaintWatch watch(FrmClBord->TxtClBord->viewport());
        if (!ProcessEventsUntil([&] { return watch.Painted(); })) {
            state.SkipWithError("the viewer did not paint");
            return;
        }
        state.SetIterationTime(seconds(Clock::now() - start));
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
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    benchmark::Initialize(&argc, argv);

    using namespace yurane::bench;
    Program program;
    for (auto [name, run] : {std::pair{"ReplaceCommand/10MB_1M", &ReplaceCommand},
                             std::pair{"ShowViewer/10MB", &ShowViewer}}) {
        benchmark::RegisterBenchmark(name, run, std::ref(program))
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(iterations);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
