"""Benchmark, not a test: the whole job on the desktop at 1, 10 and 100 MB. Another program
copies (xclip -i), the program reads it (watching on), "置換", and the result is read back with
xclip -o; round by round beside it, the shell pipeline `xclip -o | sed 's/abc/XY/g' | xclip -i`
doing the same job on an X server of its own, where the program sees none of its copies. The
clock of each job runs from the copy's start until the last byte of the result has been read
back. Prints each figure beside its goal, and on how many cores it ran (`taskset -c 0,1` for
two); asserts only that both jobs give the same result.

    make bench, or: YURANE_BIN=build-bench/src/yurane /usr/bin/python3 -m pytest \\
        tests/e2e/bench_whole_job.py
"""

import os
import random
import statistics
import subprocess
import time

import pytest
from Xlib import X

from harness import wait
from harness.desktop import Desktop
from harness.xwindow import Window

SEARCH, REPLACEMENT = "abc", "XY"
ROUNDS = 5
FILLER = ("bcdefghijklmnopqrstuvwxyz ABCXYZ 0123456789.,\n"
          "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほ"
          "漢字仮名文字列置換日本語東京都クリップボードテキストツール、。")
FINE_POLL = 0.002  # seconds: the steps timed here take milliseconds to tens of milliseconds
XCLIP_TIMEOUT = 120
# The whole job beside the sed pipeline's, by size.
GOALS = {1: 0.60, 100: 0.40}


def cores():
    return len(os.sched_getaffinity(0))


def make_text(megabytes):
    """Mixed ASCII and Japanese of about that UTF-8 size, with an occurrence of SEARCH every
    26 bytes or so (4 million in 100 MB). The filler has no "a", so it adds none of its own."""
    rng = random.Random(7)
    pieces = ["".join(rng.choices(FILLER, k=rng.randint(1, 20))) for _ in range(4096)]
    average = statistics.mean(len(piece.encode()) for piece in pieces) + len(SEARCH)
    return SEARCH.join(rng.choices(pieces, k=int(megabytes * 1e6 / average)))


def timed_out_after(seconds, command):
    """The command with a deadline from coreutils: Python's own wait for a deadline polls with
    sleeps of up to 50 ms, which would round each timed step up by as much."""
    return ["timeout", str(seconds), *command]


def xclip(desktop, *args, **kwargs):
    command = ["xclip", *args, "-selection", "clipboard"]
    return subprocess.run(timed_out_after(XCLIP_TIMEOUT, command), env=desktop.env, check=True,
                          **kwargs)


def read_back(desktop, keep=True):
    """The clipboard's bytes as another program reads them. Timed reads keep nothing: what a
    reader does with 100 MB afterwards (here, Python taking them from a pipe: ~0.2 s) belongs
    to neither job; the result is checked by a second read after the clock stops."""
    output = subprocess.PIPE if keep else subprocess.DEVNULL
    return xclip(desktop, "-o", stdout=output).stdout


def sed_job(desktop, source):
    """Seconds from the copy until the result has been read, and the result."""
    start = time.monotonic()
    with open(source, "rb") as text:
        xclip(desktop, "-i", stdin=text, stdout=subprocess.DEVNULL)
    pipeline = (f"xclip -o -selection clipboard | sed 's/{SEARCH}/{REPLACEMENT}/g' "
                "| xclip -i -selection clipboard")
    subprocess.run(timed_out_after(XCLIP_TIMEOUT, ["sh", "-c", pipeline]), env=desktop.env,
                   check=True, stdout=subprocess.DEVNULL)
    read_back(desktop, keep=False)
    return time.monotonic() - start, read_back(desktop)


def copy_and_wait_until_read(icon, desktop, source, log):
    """Another program copies; returns once the program has read the text. xclip -verbose
    stays in the foreground and notes each request it has served. Once the program has taken
    one, its read is under way; it is over when a ping, which the program answers only between
    its handlers, finds no request served meanwhile."""
    with open(source, "rb") as text:
        desktop.processes.spawn(log, ["xclip", "-i", "-verbose", "-selection", "clipboard"],
                                desktop.env, stdin=text)
    path = f"{desktop.processes.log_dir}/{log}.log"

    def served():
        with open(path) as notes:
            return notes.read().count("Waiting for selection request number") - 1

    wait.until(lambda: served() >= 1, "the program reads the copied text",
               timeout=XCLIP_TIMEOUT, poll=FINE_POLL / 4)
    while True:
        before = served()
        desktop.ping(icon, poll=FINE_POLL)
        if served() == before:
            return


def listed_windows(desktop):
    return desktop.root_window.prop("_NET_CLIENT_LIST") or []


def wait_for_message_box(app, before):
    """The count's box, the moment the window manager lists it: woken by each change of its
    list, where polling would add its interval, and only the windows not listed before are
    looked at, where looking at each would add its round trips."""
    desktop = app.desktop
    desktop.root.change_attributes(event_mask=X.PropertyChangeMask)
    try:
        def shown():
            while desktop.x.pending_events():
                desktop.x.next_event()
            new = (Window(desktop.x, xid) for xid in listed_windows(desktop) if xid not in before)
            return app.message_box([w for w in new if list(w.prop("_NET_WM_PID") or []) == [app.pid]])

        return desktop.until_x(shown, "the count is reported", timeout=XCLIP_TIMEOUT,
                               poll=FINE_POLL)
    finally:
        desktop.root.change_attributes(event_mask=X.NoEventMask)


def ready_to_replace(program, settings):
    """The program started watching, its dialog open with the strings typed and the pointer on
    "置換"."""
    settings.write("[Options]", "ClipCheck=1")
    app = program.start()
    icon = app.icon()
    dialog = app.open_replace_dialog()
    app.enter_replace(dialog, SEARCH, REPLACEMENT)
    replace_button = app.controls.find(dialog, app.pid, "push button", "置換")
    app.mouse.move(*replace_button.middle())
    return app, icon, replace_button


def program_job(app, icon, replace_button, source, log):
    """Seconds for the whole job and its steps, and the result. The icon and the button are
    looked up before: the lookups take longer than the steps timed."""
    desktop = app.desktop
    before = set(listed_windows(desktop))
    start = time.monotonic()
    copy_and_wait_until_read(icon, desktop, source, log)
    read = time.monotonic()
    app.mouse.click(*replace_button.middle())
    wait_for_message_box(app, before)
    reported = time.monotonic()
    read_back(desktop, keep=False)
    done = time.monotonic()
    app.confirm_message_box()
    return {"whole": done - start, "read": read - start, "replace": reported - read,
            "readable": done - reported}, read_back(desktop)


@pytest.mark.parametrize("megabytes", [1, 10, 100])
def test_whole_job_beside_sed(megabytes, program, settings, desktop, tmp_path, capsys):
    text = make_text(megabytes)
    expected = text.replace(SEARCH, REPLACEMENT).encode()
    source = tmp_path / "copied.txt"
    source.write_bytes(text.encode())
    del text

    peers = Desktop(str(tmp_path / "peers")).start()
    try:
        app, icon, replace_button = ready_to_replace(program, settings)
        sed, runs = [], []
        for round_ in range(ROUNDS):
            seconds, result = sed_job(peers, source)
            assert result == expected, "the sed pipeline's result"
            sed.append(seconds)
            steps, result = program_job(app, icon, replace_button, source, f"copy{round_}")
            assert result == expected, "the program's result"
            runs.append(steps)
    finally:
        peers.stop()

    def median(step):
        return statistics.median(run[step] for run in runs)

    sed_seconds = statistics.median(sed)
    ratio = median("whole") / sed_seconds
    goal = f"(goal ≤ {GOALS[megabytes]:.2f} ×)" if megabytes in GOALS else ""
    with capsys.disabled():  # the figures are the point, also without -s
        print(f"\n{megabytes} MB on {cores()} cores, median of {ROUNDS} interleaved rounds:"
              f"\n  sed pipeline, whole job         {sed_seconds:7.3f} s"
              f"\n  program, whole job              {median('whole'):7.3f} s"
              f" = {ratio:.2f} × sed   {goal}"
              f"\n    copy → text read              {median('read'):7.3f} s"
              f"\n    \"置換\" → message              {median('replace') * 1000:7.1f} ms"
              + ("  (goal ≤ 60 ms)" if megabytes == 10 else "") +
              f"\n    message → read back by xclip  {median('readable'):7.3f} s")
