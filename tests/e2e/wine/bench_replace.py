"""Benchmark, not a test: "置換" on 10 and 100 MB under Wine. An X11 program copies (xclip -i),
the program reads it (watching on), "置換" runs until its count box shows, and an X11 program
reads the result back (xclip -o). Prints the seconds of each step; asserts only the result.

    cd tests/e2e/wine && YURANE_ZIP=... (as CTest sets them) /usr/bin/python3 -m pytest -s \\
        bench_replace.py
"""

import os
import subprocess
import sys
import time

import pytest

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

from bench_whole_job import REPLACEMENT, SEARCH, make_text, xclip  # noqa: E402
from harness import wait  # noqa: E402
from winprogram import REPLACE_BUTTON, REPLACEMENT_BOX, SOURCE_BOX, TITLE  # noqa: E402


@pytest.mark.parametrize("megabytes", [10, 100])
def test_replace_timing(megabytes, program, wine, desktop):
    text = make_text(megabytes)
    expected = text.replace(SEARCH, REPLACEMENT).encode()
    program.settings.write("[Position]", "MainTop=150", "MainLeft=150")
    program.start()
    program.icon()
    dialog = program.open_dialog()
    program.focused(TITLE)
    program.type_into(dialog, SOURCE_BOX, SEARCH, desktop)
    program.type_into(dialog, REPLACEMENT_BOX, REPLACEMENT, desktop)

    start = time.monotonic()
    xclip(desktop, "-i", input=text.encode())
    wait.until(lambda: len(wine.clipboard() or "") >= len(text), "the copy reaches Windows",
               timeout=600)
    copied = time.monotonic()
    program.click_in(dialog, *REPLACE_BUTTON)
    box = wait.until(lambda: wine.message_box(), "the count box", timeout=600)
    replaced = time.monotonic()
    wine.press(box)
    result = subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=desktop.env,
                            capture_output=True, timeout=600).stdout
    read = time.monotonic()
    print(f"\n{megabytes} MB under Wine: copy until Windows has it {copied - start:.2f} s, 置換 to its box "
          f"{replaced - copied:.2f} s, read back {read - replaced:.2f} s; box: {box['text']}")
    assert result.replace(b"\r\n", b"\n") == expected
