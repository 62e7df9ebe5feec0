"""Soak benchmark: an hour of use compressed into a few minutes, on a private desktop, with the
program's resident memory sampled after every cycle.

A cycle is what a user does between two copies, as the user does it (through the end-to-end
harness): another program copies a text (sizes up to a few MB, some of it Japanese); the user
opens the replace dialog, replaces, confirms the count, undoes, opens the viewer ("表示") and
closes it ("非表示"), switches watching off and on again in the options dialog, and closes the
dialog. The table gives VmRSS after each cycle; the last line compares the RSS after the run with
the RSS after the first cycle (target: within 10 %), and gives the processor time the program
used over the run. The first cycle copies the largest text, so
that its RSS holds the working set of the largest copy and what rises after it is growth. RSS
also counts heap that the allocator keeps after a large copy is freed; --env runs the program
with other allocator settings (GLIBC_TUNABLES=...). A failed step ends the run with status 1;
the memory figure never does: this is a benchmark, not a test.

    /usr/bin/python3 bench/soak.py --program build/src/yurane --minutes 3
"""

import argparse
import os
import random
import sys
import tempfile
import time

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(REPO, "tests", "e2e"))

from harness import wait  # noqa: E402
from harness.a11y import Controls  # noqa: E402
from harness.clipboard import Clipboard  # noqa: E402
from harness.desktop import Desktop  # noqa: E402
from harness.program import Program  # noqa: E402
from harness.user_input import Keyboard, Mouse  # noqa: E402

# A few pairs, used in turn: the history lists are kept for the whole run without limit, so
# new strings every cycle would grow them by design and hide a leak among them.
PAIRS = [("テキスト", "文章"), ("clipboard", "クリップボード"), ("ゆらね", "yurane"),
         ("置換", "replace")]
WORDS = ["あいうえお", "かきくけこ", "日本語の", "ｶﾀｶﾅ", "全角ＡＢＣ", "ASCII text ", "lorem ipsum ",
         "1234567890", "、", "。\n", "\r\n", "\t"]
# Sizes in UTF-8 bytes of the copies, drawn at random after the first, the largest.
SIZES = [3_000_000, 2_000, 300_000, 40_000, 1_500_000, 800_000]
HIT_EVERY = 200  # one occurrence of the search string in about this many words
VIEWER = "FrmClBord"


def sample_text(rng, size, search):
    """About size bytes of words, with the search string scattered through them."""
    parts, length = [], 0
    while length < size:
        word = search if rng.randrange(HIT_EVERY) == 0 else rng.choice(WORDS)
        parts.append(word)
        length += len(word.encode())
    return "".join(parts)


def cpu_seconds(pid):
    """The processor time the process has used, its own and the system's on its behalf."""
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def memory_kib(pid, field):
    """VmRSS (resident now) or VmHWM (the most ever resident) of the process."""
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith(f"{field}:"):
                return int(line.split()[1])
    raise RuntimeError(f"no {field} for process {pid}")


class Soak:
    def __init__(self, app, clipboard, seed):
        self.app = app
        self.clipboard = clipboard
        self.rng = random.Random(seed)

    def cycle(self, n):
        search, replacement = PAIRS[n % len(PAIRS)]
        size = SIZES[0] if n == 0 else self.rng.choice(SIZES)
        text = sample_text(self.rng, size, search)
        app = self.app

        offer = self.clipboard.offer(text)
        wait.until(offer.pasted, "watching on: the program reads the copy")
        dialog = app.open_replace_dialog()
        app.replace(dialog, search, replacement, says=f"{text.count(search)}個置換しました。")
        self.clipboard.holds(text.replace(search, replacement))
        app.press(dialog, "元に戻す")
        self.clipboard.holds(text)

        app.press(dialog, "表示")
        viewer = app.form(VIEWER)
        app.press(dialog, "非表示")
        wait.until(viewer.gone, "\"非表示\" closes the viewer")

        self.switch_watching("監視しない")
        self.switch_watching("監視する")
        app.press(dialog, "閉じる")
        wait.until(dialog.gone, "\"閉じる\" closes the replace dialog")
        app.settle()
        return len(text.encode())

    def switch_watching(self, option):
        app = self.app
        app.menu_choose("s")
        options = app.form("FrmOpt")
        app.press(options, option, role="radio button")
        app.press(options, "OK")
        wait.until(options.gone, f"{option}, OK: the options dialog closes")


def run(binary, minutes, seed, env, folder):
    desktop = Desktop(os.path.join(folder, "desktop")).start()
    desktop.env.update(env)
    clipboard = Clipboard(desktop, folder)
    try:
        controls, mouse, keyboard = Controls(desktop), Mouse(desktop), Keyboard(desktop)
        program = Program(binary, os.path.join(folder, "app"), desktop, controls, mouse,
                          keyboard)
        # The icon at the top right and the viewer at the top left leave the centred replace
        # dialog uncovered, so that its buttons take the clicks.
        program.settings.write("[Position]", "MainTop=750", "MainLeft=13500", "ClipTop=300",
                               "ClipLeft=300")
        keyboard.bind("".join(search + replacement for search, replacement in PAIRS))
        app = program.start()
        app.icon()
        soak = Soak(app, clipboard, seed)
        print(f"{'cycle':>5} {'copied KB':>10} {'seconds':>8} {'VmRSS KiB':>10}", flush=True)
        samples = []
        end = time.monotonic() + minutes * 60
        while not samples or time.monotonic() < end:
            began = time.monotonic()
            size = soak.cycle(len(samples))
            samples.append(memory_kib(app.pid, "VmRSS"))
            print(f"{len(samples):>5} {size / 1000:>10.0f} {time.monotonic() - began:>8.1f} "
                  f"{samples[-1]:>10}", flush=True)
        peak = memory_kib(app.pid, "VmHWM")
        cpu = cpu_seconds(app.pid)
        status = app.quit()
        if status != 0:
            raise AssertionError(f"the program ended with status {status}")
        return samples, peak, cpu
    except BaseException:
        desktop.processes.dump_logs()
        raise
    finally:
        clipboard.stop()
        desktop.stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--program", default=os.path.join(REPO, "build", "src", "yurane"))
    parser.add_argument("--minutes", type=float, default=3)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--env", action="append", default=[], metavar="NAME=VALUE",
                        help="also set for the program, e.g. an allocator tunable")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="yurane-soak.") as folder:
        try:
            samples, peak, cpu = run(os.path.abspath(args.program), args.minutes, args.seed,
                                dict(setting.split("=", 1) for setting in args.env), folder)
        except (AssertionError, RuntimeError) as failure:
            print(f"soak: a step failed: {failure}", file=sys.stderr)
            return 1
    first, last = samples[0], samples[-1]
    print(f"VmRSS after {len(samples)} cycles {last} KiB, after the first {first} KiB: "
          f"{(last - first) / first * 100:+.1f} % (target: within 10 %); peak {peak} KiB; "
          f"{cpu:.1f} s of processor time")
    return 0


if __name__ == "__main__":
    sys.exit(main())
