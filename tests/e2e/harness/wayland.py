"""Wayland desktops as their users have them: a compositor started headless with Xwayland, in a
runtime folder of its own, beside a private D-Bus session with the accessibility bus; the
program runs on Xwayland. The Wayland socket and the X display are the ones the compositor
reports. Also the native programs of such a desktop: a window, and wl-clipboard's copy, paste
and watch.

sway refuses to run as root: a root test runs it as the unprivileged user "nobody" (Xwayland
lets in the users it can name, so the user needs an account), which then lets root's X clients
in."""

import glob
import os
import pwd
import re
import shutil
import subprocess
import tempfile

from Xlib import display
from Xlib.error import DisplayError

from harness import wait
from harness.desktop import SCREEN, Desktop

READ_TIMEOUT = 5

# sway makes every floating window at least 75 × 50 unless told otherwise, as its users do to
# see the icon at its own size.
SWAY_CONFIG = """xwayland force
output * resolution {width}x{height}
floating_minimum_size 1 x 1
"""


def _report(path, pattern):
    """The groups of the pattern's first match in the file, once it is there."""
    def found():
        try:
            with open(path, errors="replace") as log:
                return re.search(pattern, log.read())
        except FileNotFoundError:
            return None
    return wait.until(found, f"{os.path.basename(path)} says /{pattern}/").groups()


class WaylandDesktop(Desktop):
    """compositor: sway, mutter or kwin."""

    def __init__(self, folder, compositor):
        super().__init__(folder)
        self.compositor = compositor
        # Whether it offers data control, and with it a clipboard that native programs can use
        # without a keyboard's focus.
        self.data_control = compositor in ("sway", "kwin")
        # KWin passes the clipboard between X11 and native programs only while an X11 window
        # has the focus.
        self.x11_focus_rule = compositor == "kwin"
        # Headless sway has no keyboard: Xwayland takes no keyboard grab, and a pop-up menu gets
        # keys only through the window that has the focus.
        self.menus_take_keys = compositor != "sway"
        # A socket's path has at most 107 bytes: the test's own folder may be too deep for it.
        self.runtime = tempfile.mkdtemp(prefix="yurane-wl-")
        self.as_user = []  # runs a command as the compositor's user
        self.sway_log = None

    def start(self):
        try:
            self._start_session_bus()
            wayland, x_display = getattr(self, f"_start_{self.compositor}")()
            self.env["WAYLAND_DISPLAY"] = os.path.join(self.runtime, wayland)
            self.env["DISPLAY"] = f":{x_display}"
            self._open_x()
            wait.until(lambda: self.root_window.prop("_NET_SUPPORTING_WM_CHECK"),
                       f"{self.compositor} manages X11 windows")
        except BaseException:
            self.stop()
            raise
        return self

    def stop(self):
        super().stop()
        shutil.rmtree(self.runtime, ignore_errors=True)

    @property
    def native_env(self):
        """The environment of a native Wayland program."""
        return {**self.env, "XDG_RUNTIME_DIR": self.runtime}

    def _open_x(self):
        def opened():
            try:
                return display.Display(self.env["DISPLAY"])
            except (DisplayError, ConnectionError):
                return None
        # Xwayland lets in the compositor's user, or the holders of its Xauthority file, which
        # Xlib reads from the process's own environment: the tests' user is let in by name.
        wait.until(lambda: subprocess.run(
            [*self.as_user, "xhost", f"+si:localuser:{pwd.getpwuid(os.getuid()).pw_name}"],
            env=self.native_env, capture_output=True).returncode == 0,
            "Xwayland lets the tests in")
        self.x = wait.until(opened, f"Xwayland takes clients on {self.env['DISPLAY']}")
        self.root = self.x.screen().root

    def _compositor_env(self, **extra):
        return {**self.native_env, **extra}

    def _start_sway(self):
        config = os.path.join(self.runtime, "sway.conf")  # the test's folder is root's alone
        width, height = SCREEN
        with open(config, "w") as out:
            out.write(SWAY_CONFIG.format(width=width, height=height))
        argv = ["sway", "--verbose", "-c", config]
        if os.getuid() == 0:
            uid = pwd.getpwnam("nobody").pw_uid
            os.chown(self.runtime, uid, uid)
            self.as_user = ["setpriv", f"--reuid={uid}", f"--regid={uid}", "--clear-groups"]
            argv = [*self.as_user, *argv]
        proc = self.processes.spawn("sway", argv, self._compositor_env(
            WLR_BACKENDS="headless", WLR_RENDERER="pixman", WLR_LIBINPUT_NO_DEVICES="1"))
        self.sway_log = proc.log_path
        (wayland,) = _report(proc.log_path, r"Running compositor on wayland display '([^']+)'")
        (x_display,) = _report(proc.log_path, r"Starting Xwayland on :(\d+)")
        return wayland, x_display

    def bridge_cut_a_transfer(self):
        """Whether sway's bridge from X11 owners cut a transfer short: when the reader's pipe is
        full, wlroots 0.15 takes the failed write for the end and closes the pipe, and the reader
        sees the end of the text."""
        if not self.sway_log:
            return False
        with open(self.sway_log, errors="replace") as log:
            return re.search(r"selection/incoming\.c.*write error to target fd", log.read())

    def _start_mutter(self):
        width, height = SCREEN
        proc = self.processes.spawn("mutter", [
            "mutter", "--wayland", "--headless", "--virtual-monitor", f"{width}x{height}"],
            self._compositor_env())
        (wayland,) = _report(proc.log_path, r"Using Wayland display name '([^']+)'")
        (x_display,) = _report(proc.log_path, r"Using public X11 display :(\d+)")
        self.env["XAUTHORITY"] = wait.until(
            lambda: next(iter(glob.glob(os.path.join(self.runtime, ".mutter-Xwaylandauth.*"))),
                         None), "mutter's Xauthority file")
        return wayland, x_display

    def _start_kwin(self):
        # Debian's binary carries a file capability that a container refuses to grant; a copy
        # without it, under the same name, runs.
        kwin = os.path.join(self.folder, "kwin_wayland")
        shutil.copy(shutil.which("kwin_wayland"), kwin)
        # KWin says its displays only to the programs it starts.
        report = os.path.join(self.runtime, "displays")
        reporter = f'echo "$WAYLAND_DISPLAY $DISPLAY" > {report}.new && mv {report}.new {report}'
        width, height = SCREEN
        self.processes.spawn("kwin", [
            kwin, "--virtual", "--xwayland", "--no-lockscreen", "--no-global-shortcuts",
            "--width", str(width), "--height", str(height), f"sh -c '{reporter}'"],
            self._compositor_env())
        return _report(report, r"(\S+) :(\d+)")

    def pointer(self):
        """Xwayland sends a click only to the window under the compositor's own pointer, and
        headless sway has none: a virtual one stands in for XTEST there."""
        if self.compositor != "sway":
            return super().pointer()
        width, height = SCREEN
        return VirtualPointer(self.processes.spawn(
            "virtual-pointer", [os.environ["E2E_VIRTUAL_POINTER"], str(width), str(height)],
            self.native_env, stdin=subprocess.PIPE, stdout=subprocess.PIPE))

    # -- native programs -----------------------------------------------------------------

    def open_native_window(self):
        """A Wayland program's window, which takes the focus from X11 windows."""
        self.processes.spawn("native-window", ["weston-flower"], self.native_env)
        wait.until(lambda: not self.active_window(), "a native window has the focus")

    def native_copy(self, text):
        subprocess.run(["wl-copy", "--", text], env=self.native_env, check=True,
                       timeout=READ_TIMEOUT)

    def native_paste(self):
        """The text a native program pastes; None when there is none."""
        try:
            done = subprocess.run(["wl-paste", "--no-newline"], env=self.native_env,
                                  capture_output=True, timeout=READ_TIMEOUT)
        except subprocess.TimeoutExpired:
            return None
        return done.stdout.decode(errors="replace") if done.returncode == 0 else None

    def native_holds(self, text):
        wait.until(lambda: self.native_paste() == text,
                   f"a native program pastes «{text}» (not «{self.native_paste()}»)")

    def native_watch(self):
        """A native clipboard watcher; its changes() counts the changes it has seen."""
        log = os.path.join(self.folder, "native-watch.log")
        with open(log, "wb") as out:
            self.processes.spawn("native-watch", ["wl-paste", "--watch", "echo", "change"],
                                 self.native_env, stdout=out)
        return NativeWatch(log)


class VirtualPointer:
    """The helper's pointer; each step returns once the compositor has handled it."""

    def __init__(self, proc):
        self.proc = proc

    def _tell(self, *words):
        self.proc.stdin.write((" ".join(map(str, words)) + "\n").encode())
        self.proc.stdin.flush()
        assert self.proc.stdout.readline() == b"ok\n", "the virtual pointer ended"

    def move(self, x, y):
        self._tell("move", x, y)

    def press(self, button):
        self._tell("press", button)

    def release(self, button):
        self._tell("release", button)


class NativeWatch:
    def __init__(self, log):
        self.log = log
        wait.until(lambda: self.changes() >= 1, "the watcher has seen the present content")

    def changes(self):
        """The changes seen since the watch began; the present content then counts as one."""
        with open(self.log) as out:
            return out.read().count("change")
