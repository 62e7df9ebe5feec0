"""Benchmark, not a test: the whole job on the desktop at 10 and 100 MB. Another program copies
(xclip -i), the program reads it (watching on), "置換", and the result is read back with
xclip -o; beside it, in the same run, the shell pipeline `xclip -o | sed 's/abc/XY/g' | xclip -i`
doing the same job. Prints each figure beside its target; asserts only that both jobs give the
same result.

    make bench, or: YURANE_BIN=build-bench/src/yurane /usr/bin/python3 -m pytest \\
        tests/e2e/bench_whole_job.py
"""

import random
import statistics
import subprocess
import time

import pytest

from harness import wait

SEARCH, REPLACEMENT = "abc", "XY"
ROUNDS = 5
FILLER = ("bcdefghijklmnopqrstuvwxyz ABCXYZ 0123456789.,\n"
          "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほ"
          "漢字仮名文字列置換日本語東京都クリップボードテキストツール、。")
FINE_POLL = 0.002  # seconds: the steps timed here take tens of milliseconds
XCLIP_TIMEOUT = 120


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
    """Seconds from the copy until the result is readable, and the result."""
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
               timeout=XCLIP_TIMEOUT, poll=FINE_POLL)
    while True:
        before = served()
        desktop.ping(icon, poll=FINE_POLL)
        if served() == before:
            return


def program_job(app, icon, replace_button, source, log):
    """Seconds for the whole job, for "置換" until its message, and the result. The icon and
    the button are looked up before: the lookups take longer than the steps timed."""
    desktop = app.desktop
    start = time.monotonic()
    copy_and_wait_until_read(icon, desktop, source, log)
    read = time.monotonic()
    app.mouse.click(*replace_button.middle())
    wait.until(lambda: app.message_box(desktop.managed_windows(app.pid)), "the count is reported",
               timeout=XCLIP_TIMEOUT, poll=FINE_POLL)
    reported = time.monotonic()
    read_back(desktop, keep=False)
    done = time.monotonic()
    app.confirm_message_box()
    return {"whole": done - start, "read": read - start, "replace": reported - read,
            "readable": done - reported}, read_back(desktop)


@pytest.mark.parametrize("megabytes", [10, 100])
def test_whole_job_beside_sed(megabytes, program, settings, desktop, tmp_path, capsys):
    text = make_text(megabytes)
    expected = text.replace(SEARCH, REPLACEMENT).encode()
    source = tmp_path / "copied.txt"
    source.write_bytes(text.encode())
    del text

    # The pipeline first, while the program does not run: it would read each of its copies.
    sed = []
    for _ in range(ROUNDS):
        seconds, result = sed_job(desktop, source)
        assert result == expected, "the sed pipeline's result"
        sed.append(seconds)

    settings.write("[Options]", "ClipCheck=1")
    app = program.start()
    icon = app.icon()
    dialog = app.open_replace_dialog()
    app.enter_replace(dialog, SEARCH, REPLACEMENT)
    replace_button = app.controls.find(dialog, app.pid, "push button", "置換")
    app.mouse.move(*replace_button.middle())
    runs = []
    for round_ in range(ROUNDS):
        steps, result = program_job(app, icon, replace_button, source, f"copy{round_}")
        assert result == expected, "the program's result"
        runs.append(steps)

    def median(step):
        return statistics.median(run[step] for run in runs)

    sed_seconds = statistics.median(sed)
    with capsys.disabled():  # the figures are the point, also without -s
        print(f"\n{megabytes} MB, median of {ROUNDS}:"
              f"\n  sed pipeline, whole job         {sed_seconds:7.3f} s"
              f"\n  program, whole job              {median('whole'):7.3f} s"
              f" = {median('whole') / sed_seconds:.2f} × sed   (target ≤ 0.40 × at 100 MB)"
              f"\n    copy → text read              {median('read'):7.3f} s"
              f"\n    \"置換\" → message              {median('replace') * 1000:7.1f} ms"
              f"  (target ≤ 60 ms at 10 MB)"
              f"\n    message → read back by xclip  {median('readable'):7.3f} s")
