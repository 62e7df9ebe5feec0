"""Fixtures of the Windows program's end-to-end tests. Each test gets a desktop of its own (Xvfb
and openbox on a free display), a Wine prefix of its own (hard links to the build's, so that its
wineserver, its clipboard and its windows are the test's alone), and a fresh portable copy of
the program from the zip. CTest sets YURANE_ZIP, YURANE_PROBE and the rest; by hand:
    cd tests/e2e/wine && YURANE_ZIP=... /usr/bin/python3 -m pytest test_replace.py
"""

import os
import signal
import sys

import pytest

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

from harness.clipboard import Clipboard  # noqa: E402
from harness.desktop import Desktop  # noqa: E402
from harness.user_input import Keyboard, Mouse  # noqa: E402
from winprogram import WinProgram, Wine  # noqa: E402

FILE_TIMEOUT = int(os.environ.get("E2E_FILE_TIMEOUT", "280"))


class OutOfTime(BaseException):
    pass


def _out_of_time(signum, frame):
    raise OutOfTime(f"signal {signum}: out of time")


def pytest_configure(config):
    config.addinivalue_line("markers", "dpi(value): the Wine prefix's screen DPI (LogPixels)")
    config.addinivalue_line(
        "markers", "desktop(margins): openbox margins (top, bottom, left, right) in pixels")
    signal.signal(signal.SIGTERM, _out_of_time)
    signal.signal(signal.SIGALRM, _out_of_time)
    signal.alarm(FILE_TIMEOUT)


@pytest.fixture
def desktop(request, tmp_path):
    marker = request.node.get_closest_marker("desktop")
    margins = marker.kwargs.get("margins", (0, 0, 0, 0)) if marker else (0, 0, 0, 0)
    desk = Desktop(str(tmp_path / "desktop"), margins).start()
    yield desk
    desk.stop()
    desk.processes.dump_logs()  # shown with a failure only


@pytest.fixture
def wine(request, desktop, tmp_path):
    marker = request.node.get_closest_marker("dpi")
    session = Wine(desktop, str(tmp_path / "wine"), dpi=marker.args[0] if marker else 96)
    yield session
    session.stop()


@pytest.fixture
def mouse(desktop):
    return Mouse(desktop)


@pytest.fixture
def keyboard(desktop):
    return Keyboard(desktop)


@pytest.fixture
def clipboard(desktop, tmp_path):
    clip = Clipboard(desktop, str(tmp_path))
    yield clip
    clip.stop()


@pytest.fixture
def program(wine, mouse, keyboard, tmp_path):
    """A fresh portable copy: the zip unpacked, with its yurane.ini beside yurane.exe."""
    return WinProgram(wine, str(tmp_path / "copy"), mouse, keyboard)
