"""Where the program runs: on X11 also on a Wayland session, unless the user chose a platform;
without a display one line and status 1; without XDG_RUNTIME_DIR a private lock folder."""

import os
import stat
import subprocess

import pytest

from harness import wait

NO_DISPLAY = "ゆらね: no X11 display (DISPLAY is not set)\n"

CASES = [
    # the display variables, what stderr says
    ({}, NO_DISPLAY),
    ({"WAYLAND_DISPLAY": "wayland-0", "XDG_SESSION_TYPE": "wayland"}, NO_DISPLAY),
    ({"DISPLAY": ":4242"}, "ゆらね: cannot open the X11 display :4242\n"),
]


@pytest.mark.parametrize("display,stderr", CASES, ids=["none", "wayland-only", "unreachable"])
def test_no_display_one_line_and_status_1(yurane_bin, tmp_path, display, stderr):
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": str(tmp_path),
           "XDG_RUNTIME_DIR": str(tmp_path), "LANG": "C.UTF-8", **display}
    done = subprocess.run([yurane_bin], env=env, capture_output=True, text=True, timeout=30)
    assert (done.returncode, done.stderr) == (1, stderr)


def test_wayland_session_runs_on_x11(program, wayland):
    # Qt alone would prefer the Wayland compositor here.
    app = program.start(env={"QT_QPA_PLATFORM": None, "WAYLAND_DISPLAY": wayland,
                             "XDG_SESSION_TYPE": "wayland"})
    app.icon()
    assert app.quit() == 0


def test_the_users_platform_is_kept(program, wayland):
    app = program.start(env={"QT_QPA_PLATFORM": "wayland", "WAYLAND_DISPLAY": wayland,
                             "XDG_SESSION_TYPE": "wayland"})
    wait.holds(lambda: app.running() and not app.windows(),
               "the program runs, on Wayland, with no window on the X server", 2.0)
    app.kill()


def program_log(desktop):
    logs = desktop.processes.log_dir
    return "".join(open(os.path.join(logs, name), errors="replace").read()
                   for name in sorted(os.listdir(logs)) if name.startswith("yurane"))


def test_without_runtime_dir_a_private_lock_folder_and_no_warning(new_program, desktop,
                                                                   tmp_path):
    temp = tmp_path / "tmp"
    temp.mkdir()
    env = {"XDG_RUNTIME_DIR": None, "TMPDIR": str(temp)}
    first = new_program().start(env=env)
    first.icon()
    folder = temp / f"yurane-{os.getuid()}"
    mode = os.lstat(folder).st_mode
    assert stat.S_ISDIR(mode) and stat.S_IMODE(mode) == 0o700
    assert (folder / "yurane.lock").exists()

    second = new_program().start(env=env)
    second.confirm_message_box()  # "「 ゆらね 」は既に起動しています。"
    assert second.exit_status() == 0
    assert first.quit() == 0
    assert "XDG_RUNTIME_DIR" not in program_log(desktop)
