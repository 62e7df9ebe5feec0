"""Benchmark, not a test: very large texts at 100, 500 and 1000 MB on the desktop. Another
program copies (xclip -i), the program reads it (watching on) while the window manager's ping
is sent to its icon again and again, "置換", the result is pasted by another program (xclip -o),
then another program copies a short text. Prints, each beside its goal: the longest ping while
the copy is read, the program's peak memory during the job (and by the end of the read and of
the replace) and its memory once the clipboard has moved on, as ratios to the text's UTF-16 size,
and how long the paste took, by one program and by three at once. Asserts only that the paste
gives the result.

    make bench, or: YURANE_BIN=build-bench/src/yurane /usr/bin/python3 -m pytest \\
        tests/e2e/bench_large_texts.py
"""

import subprocess
import time

import pytest

from bench_whole_job import (REPLACEMENT, SEARCH, XCLIP_TIMEOUT, cores, listed_windows,
                             make_text, read_back, ready_to_replace, timed_out_after,
                             wait_for_message_box)

MIB = 1024 * 1024
PING_GOAL = 0.1  # seconds, while a copy of 1 GB is read
PEAK_GOAL = 2.3  # × the UTF-16 size, at 500 MB and 1 GB
AFTER_GOAL = 1.25  # × the undo text's UTF-16 size, above the memory at start
READERS = 3  # programs that paste at once


def memory_mib(pid, field):
    """VmRSS (resident now) or VmHWM (its peak since the last reset), in MiB."""
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1]) / 1024
    raise AssertionError(f"no {field} for {pid}")


def reset_peak(pid):
    with open(f"/proc/{pid}/clear_refs", "w") as refs:
        refs.write("5")


def served(path):
    """Requests xclip -verbose has served whole: it announces the next once one is done."""
    with open(path) as notes:
        return notes.read().count("Waiting for selection request number") - 1


def copy_pinging(desktop, icon, source, log):
    """Another program copies; pings the icon until the program has read the text and returns
    the longest time one took to be answered."""
    with open(source, "rb") as text:
        desktop.processes.spawn(log, ["xclip", "-i", "-verbose", "-selection", "clipboard"],
                                desktop.env, stdin=text)
    path = f"{desktop.processes.log_dir}/{log}.log"
    longest = 0.0
    deadline = time.monotonic() + XCLIP_TIMEOUT
    while True:
        done = served(path) >= 1
        start = time.monotonic()
        desktop.ping(icon, poll=0.001)
        longest = max(longest, time.monotonic() - start)
        if done:
            return longest
        assert time.monotonic() < deadline, "the program reads the copied text"


def paste_together(desktop, readers):
    """Seconds until that many programs reading the clipboard at once have all had it."""
    start = time.monotonic()
    pastes = [subprocess.Popen(timed_out_after(XCLIP_TIMEOUT,
                                               ["xclip", "-o", "-selection", "clipboard"]),
                               env=desktop.env, stdout=subprocess.DEVNULL)
              for _ in range(readers)]
    assert all(paste.wait() == 0 for paste in pastes), "every reader has the text"
    return time.monotonic() - start


def pasted_size(desktop):
    counted = subprocess.run(["sh", "-c", "xclip -o -selection clipboard | wc -c"],
                             env=desktop.env, check=True, capture_output=True, text=True)
    return int(counted.stdout)


@pytest.mark.parametrize("megabytes", [100, 500, 1000])
def test_large_texts(megabytes, program, settings, desktop, tmp_path, capsys):
    text = make_text(megabytes)
    utf16_mib = len(text.encode("utf-16-le")) / MIB
    source = tmp_path / "copied.txt"
    source.write_bytes(text.encode())
    expected_size = len(text.replace(SEARCH, REPLACEMENT).encode())
    del text
    short = tmp_path / "short.txt"
    short.write_bytes("another program".encode())

    app, icon, replace_button = ready_to_replace(program, settings)
    desktop.ping(icon)
    start_mib = memory_mib(app.pid, "VmRSS")
    reset_peak(app.pid)

    longest_ping = copy_pinging(desktop, icon, source, "copy")
    read_peak_mib = memory_mib(app.pid, "VmHWM")
    before = set(listed_windows(desktop))
    app.mouse.click(*replace_button.middle())
    wait_for_message_box(app, before)
    replace_peak_mib = memory_mib(app.pid, "VmHWM")
    pasting = time.monotonic()
    read_back(desktop, keep=False)
    paste_seconds = time.monotonic() - pasting
    together_seconds = paste_together(desktop, READERS)
    app.confirm_message_box()
    peak_mib = memory_mib(app.pid, "VmHWM")
    assert pasted_size(desktop) == expected_size, "the paste gives the result"

    copy_pinging(desktop, icon, short, "short")
    source.unlink()  # a gigabyte of the machine's disk, which others share
    after_mib = memory_mib(app.pid, "VmRSS")

    def ratio(mib):
        return (mib - start_mib) / utf16_mib

    with capsys.disabled():
        print(f"\n{megabytes} MB ({utf16_mib:.0f} MiB of UTF-16) on {cores()} cores;"
              f" at start {start_mib:.0f} MiB:"
              f"\n  longest ping while the copy is read  {longest_ping * 1000:7.1f} ms"
              + (f"   (goal ≤ {PING_GOAL * 1000:.0f} ms at 1 GB)" if megabytes == 1000 else "") +
              f"\n  peak during the job                  {peak_mib:7.0f} MiB"
              f" = start + {ratio(peak_mib):.2f} × UTF-16"
              + (f"   (goal ≤ {PEAK_GOAL} ×)" if megabytes >= 500 else "") +
              f"\n    of it by the end of the copy's read {ratio(read_peak_mib):7.2f} × UTF-16"
              f"\n    by the replace's message            {ratio(replace_peak_mib):7.2f} × UTF-16"
              f"\n  once another program has copied      {after_mib:7.0f} MiB"
              f" = start + {ratio(after_mib):.2f} × UTF-16   (goal ≤ {AFTER_GOAL} ×)"
              f"\n  the paste by another program         {paste_seconds:7.3f} s"
              f"\n  the paste by {READERS} programs at once        {together_seconds:7.3f} s")
