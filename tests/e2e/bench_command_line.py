"""Benchmark, not a test: `yurane --replace abc XY` at 10 and 100 MB, from the start of the
command until another program (xclip -o) has read the result; through the running program
(watching on, so it has read the copy before) and alone (none runs: it reads, replaces, writes,
and hands its text to the holder as it ends); beside `xclip -o | sed 's/abc/XY/g' | xclip -i`
timed the same way. Asserts only that all give the same result.

    make bench, or: YURANE_BIN=build-bench/src/yurane /usr/bin/python3 -m pytest \\
        tests/e2e/bench_command_line.py
"""

import statistics
import subprocess
import time

import pytest

from bench_whole_job import (REPLACEMENT, ROUNDS, SEARCH, XCLIP_TIMEOUT, make_text, read_back,
                             timed_out_after, xclip)
from harness import wait


def copy(desktop, source):
    with open(source, "rb") as text:
        xclip(desktop, "-i", stdin=text, stdout=subprocess.DEVNULL)


def timed(desktop, command, env):
    """Seconds from the command's start until its result has been read, and the result."""
    start = time.monotonic()
    subprocess.run(timed_out_after(XCLIP_TIMEOUT, command), env=env, check=True,
                   stdout=subprocess.DEVNULL)
    read_back(desktop, keep=False)
    return time.monotonic() - start, read_back(desktop)


@pytest.mark.parametrize("megabytes", [10, 100])
def test_command_line_beside_sed(megabytes, program, settings, desktop, tmp_path, capsys):
    text = make_text(megabytes)
    expected = text.replace(SEARCH, REPLACEMENT).encode()
    source = tmp_path / "copied.txt"
    source.write_bytes(text.encode())
    del text
    pipeline = ["sh", "-c", f"xclip -o -selection clipboard | sed 's/{SEARCH}/{REPLACEMENT}/g' "
                "| xclip -i -selection clipboard"]
    command = [program.exe, "--replace", SEARCH, REPLACEMENT]
    figures = {"sed": [], "alone": [], "running": []}
    for _ in range(ROUNDS):
        for name, job in (("sed", pipeline), ("alone", command)):
            copy(desktop, source)
            seconds, result = timed(desktop, job, program.environment())
            assert result == expected, f"the result of {name}"
            figures[name].append(seconds)
    for holder in program.clipboard_holders():  # the last one, offering the alone result
        subprocess.run(["kill", str(holder)])

    settings.write("[Options]", "ClipCheck=1")
    app = program.start()
    icon = app.icon()
    for round_ in range(ROUNDS):
        copy(desktop, source)
        wait.until(lambda: app.controls.in_window(icon, app.pid), "the program runs")
        desktop.ping(icon)  # it has taken the copy's notice; the read follows in its handler
        seconds, result = timed(desktop, command, program.environment())
        assert result == expected, "the running program's result"
        figures["running"].append(seconds)

    sed = statistics.median(figures["sed"])
    with capsys.disabled():
        print(f"\n{megabytes} MB, from the command's start until xclip -o has read the result,"
              f" median of {ROUNDS}:"
              f"\n  xclip -o | sed | xclip -i          {sed:7.3f} s")
        for name, label in (("running", "yurane --replace, running program"),
                            ("alone", "yurane --replace, alone        ")):
            median = statistics.median(figures[name])
            print(f"  {label}  {median:7.3f} s = {median / sed:.2f} × sed")
