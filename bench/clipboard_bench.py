"""The clipboard at 100 MB on a private desktop: another program's copy read, "置換", the
result read back by another program (twice: each paste encodes its own pieces), with the
program's peak memory after each step; then "置換" again with and without a storm of
clipboard changes by another program during the run. A benchmark, not a test: it prints
figures.

    /usr/bin/python3 bench/clipboard_bench.py build-bench/src/yurane [megabytes]"""

import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))

from harness import wait  # noqa: E402
from harness.a11y import Controls  # noqa: E402
from harness.clipboard import Clipboard  # noqa: E402
from harness.desktop import Desktop  # noqa: E402
from harness.program import Program  # noqa: E402
from harness.user_input import Keyboard, Mouse  # noqa: E402

MIB = 1024 * 1024


def peak_mib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return 0.0


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def text_of(megabytes):
    line = "abc かな漢字 xyz 0123456789\n"  # mixed ASCII and Japanese
    unit = line.encode()
    return line * (megabytes * MIB // len(unit))


def copy_and_wait(desktop, icon, source):
    """Another program copies the file's text; returns once the program has read it."""
    subprocess.run(["xclip", "-i", "-selection", "clipboard", source], env=desktop.env,
                   check=True)
    desktop.ping(icon)  # answered once the read that blocks the program is over


def timed_replace(app, dialog, during=lambda: None):
    started = time.monotonic()
    app.press(dialog, "置換")
    during()
    wait.until(app.message_box, "the count message", timeout=120)
    took = time.monotonic() - started
    app.confirm_message_box()
    return took


def storm_slowdown(desktop, app, icon, dialog, source, folder):
    copy_and_wait(desktop, icon, source)
    calm = timed_replace(app, dialog)
    copy_and_wait(desktop, icon, source)
    start, stop = os.path.join(folder, "storm.start"), os.path.join(folder, "storm.stop")
    storm = Clipboard(desktop, folder).storm(["storm 1", "storm 2"], start, stop)

    def storm_during_the_run():
        # Not before the program has taken the click: a storm before the run leaves it no text
        # to replace (what is read then is unreadable, so "置換" is disabled).
        time.sleep(0.1)
        open(start, "w").close()

    stormy = timed_replace(app, dialog, storm_during_the_run)
    open(stop, "w").close()
    wait.until(lambda: "owner" in storm._lines(), "the storm ends")
    changes = next(int(line.split()[1]) for line in storm._lines() if line.startswith("changes"))
    print(f"\"置換\" alone {calm:.2f} s; during a storm {stormy:.2f} s "
          f"({(stormy / calm - 1) * 100:+.0f} %; {changes} changes in the storm)")


def start_program(binary, folder):
    """A desktop of its own and the program on it, its replace dialog open: the desktop, the
    instance, its icon and the dialog."""
    desktop = Desktop(os.path.join(folder, "desktop")).start()
    try:
        controls, mouse, keyboard = Controls(desktop), Mouse(desktop), Keyboard(desktop)
        program = Program(binary, os.path.join(folder, "app"), desktop, controls, mouse, keyboard)
        app = program.start()
        return desktop, app, app.icon(), app.open_replace_dialog()
    except BaseException:
        desktop.stop()
        raise


def main(binary, megabytes):
    folder = tempfile.mkdtemp(prefix="yurane-bench-")
    desktop, app, icon, dialog = start_program(binary, folder)
    try:
        base = peak_mib(app.pid)

        text = text_of(megabytes)
        utf8 = text.encode()
        utf16_mib = len(text) * 2 / MIB
        source = os.path.join(folder, "copy.txt")
        with open(source, "wb") as out:
            out.write(utf8)
        del text
        print(f"text: {len(utf8) / MIB:.0f} MiB UTF-8, {utf16_mib:.0f} MiB UTF-16; "
              f"peak before {base:.0f} MiB")

        started = time.monotonic()
        copy_and_wait(desktop, icon, source)
        wait.until(lambda: app.controls.find(dialog, app.pid, "push button", "置換").enabled,
                   "\"置換\" is enabled", timeout=120)
        print(f"another program copies -> read: {time.monotonic() - started:.2f} s, "
              f"peak {peak_mib(app.pid):.0f} MiB")

        app.enter_replace(dialog, "abc", "XY")
        started = time.monotonic()
        app.press(dialog, "置換")
        wait.until(app.message_box, "the count message", timeout=120)
        print(f"\"置換\" -> count message: {time.monotonic() - started:.2f} s, "
              f"peak {peak_mib(app.pid):.0f} MiB")
        app.confirm_message_box()

        for paste in ("first", "second"):
            started, cpu = time.monotonic(), cpu_seconds(app.pid)
            result = subprocess.run(["xclip", "-o", "-selection", "clipboard"],
                                    env=desktop.env, capture_output=True, timeout=120).stdout
            print(f"{paste} paste by another program: {time.monotonic() - started:.2f} s, "
                  f"{len(result) / MIB:.0f} MiB, the program's CPU "
                  f"{cpu_seconds(app.pid) - cpu:.2f} s, peak {peak_mib(app.pid):.0f} MiB")
        peak = peak_mib(app.pid)
        budget = 40 + 2 * utf16_mib + 1
        print(f"peak {peak:.0f} MiB; target 40 MiB + 2 x UTF-16 + a piece of 1 MiB"
              f" = {budget:.0f} MiB")
        storm_slowdown(desktop, app, icon, dialog, source, folder)
        app.kill()
    finally:
        desktop.stop()


if __name__ == "__main__":
    main(os.path.abspath(sys.argv[1]), int(sys.argv[2]) if len(sys.argv) > 2 else 100)
