"""The command line: --help and --version answer at once, without a display and without
touching the single-instance lock; a wrong argument is a usage error with status 2."""

import os
import subprocess

import pytest

VERSION = os.environ.get("YURANE_VERSION", "")

USAGE = "Usage: yurane [options] [--replace [-e] SEARCH REPLACEMENT]\n"
CASES = [
    # arguments, status, what stdout starts with, what stderr holds
    (["--help"], 0, USAGE, None),
    (["-h"], 0, USAGE, None),
    (["--version"], 0, f"yurane {VERSION}\n", None),
    (["-v"], 0, f"yurane {VERSION}\n", None),
    (["--bogus"], 2, "", "Unknown option 'bogus'"),
    (["a-file.txt"], 2, "", "Unexpected argument 'a-file.txt'"),
]


@pytest.mark.parametrize("arguments,status,stdout,stderr", CASES,
                         ids=[" ".join(c[0]) for c in CASES])
def test_answers_without_starting(yurane_bin, tmp_path, arguments, status, stdout, stderr):
    assert VERSION, "YURANE_VERSION is not set"
    runtime = tmp_path / "runtime"
    runtime.mkdir(mode=0o700)
    # No display at all: the program must answer before it looks for one.
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": str(tmp_path),
           "XDG_RUNTIME_DIR": str(runtime), "LANG": "C.UTF-8"}
    done = subprocess.run([yurane_bin, *arguments], env=env, capture_output=True, text=True,
                          timeout=30)
    assert done.returncode == status, done
    assert done.stdout.startswith(stdout), done.stdout
    if stderr is None:
        assert done.stderr == ""
    else:
        assert stderr in done.stderr and USAGE in done.stderr, done.stderr
    if arguments[0] in ("--help", "-h"):
        for option in ("--version", "--replace", "--escapes", "--undo", "--show", "--quit"):
            assert option in done.stdout
    assert list(runtime.iterdir()) == [], "the instance lock is left alone"
