"""Fixtures of the end-to-end tests. Each test gets a desktop of its own (a free display), so
test files run in parallel; the program comes from YURANE_BIN, set by CTest. By hand:
    cd tests/e2e && YURANE_BIN=../../build/src/yurane /usr/bin/python3 -m pytest test_options.py
"""

import glob
import os
import shutil
import signal
import subprocess
import tempfile

import pytest

from harness import wait
from harness.a11y import Controls
from harness.clipboard import Clipboard
from harness.desktop import Desktop
from harness.program import Program
from harness.user_input import Keyboard, Mouse
from harness.wayland import WaylandDesktop

# A stuck file ends itself before CTest's timeout would kill it, so that its clean-up runs.
FILE_TIMEOUT = int(os.environ.get("E2E_FILE_TIMEOUT", "280"))


class OutOfTime(BaseException):
    pass


def _out_of_time(signum, frame):
    raise OutOfTime(f"signal {signum}: out of time")


def pytest_configure(config):
    config.addinivalue_line(
        "markers", "desktop(margins): openbox margins (top, bottom, left, right) in pixels")
    signal.signal(signal.SIGTERM, _out_of_time)
    signal.signal(signal.SIGALRM, _out_of_time)
    signal.alarm(FILE_TIMEOUT)


@pytest.fixture
def yurane_bin():
    path = os.environ.get("YURANE_BIN", "")
    assert os.access(path, os.X_OK), f"YURANE_BIN is not an executable: {path or 'unset'}"
    return path


@pytest.fixture(scope="module")
def deb(tmp_path_factory):
    """The Debian package CPack builds from the build folder (YURANE_BUILD_DIR, set by CTest)."""
    build = os.environ.get("YURANE_BUILD_DIR", "")
    assert os.path.isdir(build), f"YURANE_BUILD_DIR is not a folder: {build or 'unset'}"
    out = tmp_path_factory.mktemp("package")
    subprocess.run(["cpack", "-G", "DEB", "--config", os.path.join(build, "CPackConfig.cmake"),
                    "-B", str(out)], check=True, capture_output=True)
    [package] = glob.glob(str(out / "yurane_*.deb"))
    return package


@pytest.fixture
def desktop(request, tmp_path):
    """Xvfb with openbox; in a file that names a COMPOSITOR, that Wayland compositor with
    Xwayland."""
    folder = str(tmp_path / "desktop")
    compositor = getattr(request.module, "COMPOSITOR", None)
    marker = request.node.get_closest_marker("desktop")
    margins = marker.kwargs.get("margins", (0, 0, 0, 0)) if marker else (0, 0, 0, 0)
    desk = (WaylandDesktop(folder, compositor) if compositor else Desktop(folder, margins)).start()
    yield desk
    desk.stop()
    desk.processes.dump_logs()  # shown with a failure only


@pytest.fixture
def controls(desktop):
    return Controls(desktop)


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
def new_program(yurane_bin, desktop, controls, mouse, keyboard, tmp_path):
    """Makes a fresh copy of the program in a folder of its own, each call a new one."""
    made = []

    def make():
        made.append(Program(yurane_bin, str(tmp_path / f"app{len(made) + 1}"), desktop,
                            controls, mouse, keyboard))
        return made[-1]

    yield make
    desktop.stop()  # the programs first, before their runtime folders go
    for program in made:
        program.remove()


@pytest.fixture
def program(new_program):
    return new_program()


@pytest.fixture
def settings(program):
    return program.settings


@pytest.fixture
def icon_at_300_200(program, settings):
    """The program started with its icon saved at 300,200 px and settled there."""
    settings.write("[Position]", "MainTop=3000", "MainLeft=4500")
    app = program.start()
    app.icon_settled_at((300, 200))
    return app


@pytest.fixture
def wayland(desktop):
    """A Wayland compositor beside the X server, as on a Wayland session with XWayland: weston,
    headless. Returns the path of its socket, for WAYLAND_DISPLAY."""
    # A socket's path has at most 107 bytes: the test's own folder may be too deep for it.
    runtime = tempfile.mkdtemp(prefix="yurane-wayland-")
    desktop.processes.spawn("weston", ["weston", "--backend=headless-backend.so",
                                       "--socket=wayland-test", "--idle-time=0"],
                            {**desktop.env, "XDG_RUNTIME_DIR": runtime})
    socket = os.path.join(runtime, "wayland-test")
    wait.until(lambda: os.path.exists(socket), "weston takes clients")
    yield socket
    desktop.stop()  # weston first, before its folder goes
    shutil.rmtree(runtime)
