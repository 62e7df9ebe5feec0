"""The desktop: Xvfb at 96 DPI on a free display, openbox, and a private D-Bus session with
the accessibility bus on it.

Also a command of its own, for the screenshot script and the UI benchmark:
    /usr/bin/python3 tests/e2e/harness/desktop.py run -- COMMAND [ARG...]
"""

import os
import select
import subprocess
import sys
import tempfile
import time

if __name__ == "__main__":
    sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

from Xlib import X, Xatom, Xutil, display  # noqa: E402
from Xlib.error import XError  # noqa: E402
from Xlib.protocol import event  # noqa: E402

from harness import wait  # noqa: E402
from harness.processes import Processes  # noqa: E402
from harness.xwindow import Window  # noqa: E402

SCREEN = (1024, 768)
TWIPS_PER_PIXEL = 15  # at 96 DPI

# Edge resistance off: a drop position must be the program's doing, not the window
# manager's. A press on a window focuses and raises it, as on any desktop.
OPENBOX_CONFIG = """<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <resistance><strength>0</strength><screen_edge_strength>0</screen_edge_strength></resistance>
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <margins><top>{top}</top><bottom>{bottom}</bottom><left>{left}</left><right>{right}</right></margins>
  <mouse><context name="Client">{bindings}</context></mouse>
</openbox_config>
"""
PRESS_RAISES = "".join(
    f'<mousebind button="{b}" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>'
    for b in ("Left", "Middle", "Right"))


class Desktop:
    """margins (top, bottom, left, right) in pixels keep openbox's work area clear of the
    screen's edges, as panels would."""

    def __init__(self, folder, margins=(0, 0, 0, 0)):
        self.folder = folder
        self.margins = margins
        self.processes = Processes(os.path.join(folder, "logs"))
        home = os.path.join(folder, "home")
        os.makedirs(home, exist_ok=True)
        # Every child keeps away from the user's own settings, caches and session.
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": home,
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_CACHE_HOME": os.path.join(home, ".cache"),
            "XDG_DATA_HOME": os.path.join(home, ".local/share"),
            "LANG": "C.UTF-8",
            "LC_ALL": "C.UTF-8",
        }
        self.x = None
        self.menus_take_keys = True

    def start(self):
        try:
            self._start_x()
            self._start_window_manager()
            self._start_session_bus()
        except BaseException:
            self.stop()
            raise
        return self

    def end_x_server(self):
        """Ends the X server under its clients' feet, as when it crashes or the session's
        server goes."""
        self.x.close()
        self.x = None
        self.x_server.kill()
        self.x_server.wait()

    def stop(self):
        if self.x is not None:
            self.x.close()
            self.x = None
        self.processes.stop_all()

    # -- start-up ------------------------------------------------------------------------

    def _start_x(self):
        # -displayfd picks a free display number and writes it once the server takes clients.
        read_end, write_end = os.pipe()
        width, height = SCREEN
        self.x_server = self.processes.spawn(
            "xvfb", ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24",
                     "-dpi", "96", "-nolisten", "tcp", "-noreset"], self.env, pass_fds=[write_end])
        os.close(write_end)
        number = _read_line(read_end, wait.TIMEOUT)
        os.close(read_end)
        if not number.isdigit():
            raise RuntimeError("Xvfb did not start")
        self.env["DISPLAY"] = f":{number}"
        self.x = display.Display(self.env["DISPLAY"])
        self.root = self.x.screen().root

    def _start_window_manager(self):
        top, bottom, left, right = self.margins
        config = os.path.join(self.folder, "openbox.xml")
        with open(config, "w") as out:
            out.write(OPENBOX_CONFIG.format(top=top, bottom=bottom, left=left, right=right,
                                            bindings=PRESS_RAISES))
        self.processes.spawn("openbox", ["openbox", "--sm-disable", "--config-file", config],
                             self.env)
        width, height = SCREEN
        want = (left, top, width - left - right, height - top - bottom)
        wait.until(lambda: self.root_window.prop("_NET_SUPPORTING_WM_CHECK"), "openbox runs")
        wait.until(lambda: self.workarea() == want, f"the work area is {want}")

    def _start_session_bus(self):
        read_end, write_end = os.pipe()
        self.processes.spawn("dbus", ["dbus-daemon", "--session", "--nofork", "--nopidfile",
                                      f"--print-address={write_end}"], self.env,
                             pass_fds=[write_end])
        os.close(write_end)
        address = _read_line(read_end, wait.TIMEOUT)
        os.close(read_end)
        if not address:
            raise RuntimeError("dbus-daemon did not start")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address
        self.processes.spawn("at-spi-bus", ["/usr/libexec/at-spi-bus-launcher",
                                            "--launch-immediately"], self.env)
        # Qt looks for the accessibility bus when it starts.
        wait.until(self._a11y_bus_up, "the accessibility bus is up")

    def _a11y_bus_up(self):
        reply = subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
             "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"],
            env=self.env, capture_output=True, text=True)
        return "boolean true" in reply.stdout

    def pointer(self):
        """What moves and presses the mouse: XTEST here."""
        from harness.user_input import XTestPointer

        return XTestPointer(self.x)

    # -- state ---------------------------------------------------------------------------

    @property
    def root_window(self):
        return Window(self.x, self.root.id)

    def activate(self, window):
        """Asks the window manager to give the window the keyboard focus, as a click on it
        would, and waits until it has."""
        self.root.send_event(event.ClientMessage(
            window=window.xwin, client_type=self.x.intern_atom("_NET_ACTIVE_WINDOW"),
            data=(32, [2, X.CurrentTime, 0, 0, 0])),  # 2: asked for by the user
            event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        self.x.flush()
        wait.until(lambda: self.active_window() == window.id, f"{window} has the focus")

    def open_window(self, rect):
        """Maps a plain window of another program (this process) at rect (x, y, width,
        height), frame excluded; waits until it shows. Close it with close_window."""
        x, y, width, height = rect
        screen = self.x.screen()
        xwin = self.root.create_window(x, y, width, height, 0, screen.root_depth,
                                       background_pixel=screen.white_pixel)
        xwin.set_wm_name("other program")
        xwin.set_wm_normal_hints(flags=Xutil.USPosition | Xutil.USSize, x=x, y=y, width=width,
                                 height=height)
        xwin.map()
        self.x.sync()
        window = Window(self.x, xwin.id)
        wait.until(window.viewable, "the other program's window shows")
        return window

    def close_window(self, window):
        window.xwin.destroy()
        self.x.sync()

    def active_window(self):
        active = self.root_window.prop("_NET_ACTIVE_WINDOW")
        return active[0] if active else None

    def ping(self, window, poll=wait.POLL):
        """Sends the window manager's ping to a window and waits for the answer. Qt handles a
        window's X events in order, so the program has then handled the input sent before."""
        self._pings = getattr(self, "_pings", 0) + 1
        ping = self.x.intern_atom("_NET_WM_PING")
        protocols = self.x.intern_atom("WM_PROTOCOLS")
        # The answer goes to the root window, to every client that listens for its structure.
        self.root.change_attributes(event_mask=X.StructureNotifyMask)
        try:
            window.xwin.send_event(event.ClientMessage(
                window=window.xwin, client_type=protocols,
                data=(32, [ping, self._pings, window.id, 0, 0])), event_mask=0)
            self.x.flush()

            def answered():
                while self.x.pending_events():
                    e = self.x.next_event()
                    if (e.type == X.ClientMessage and e.client_type == protocols
                            and list(e.data[1][:2]) == [ping, self._pings]):
                        return True
                return False

            self.until_x(answered, f"{window} answers a ping", poll=poll)
        finally:
            self.root.change_attributes(event_mask=X.NoEventMask)
            self.x.sync()

    def until_x(self, condition, what, timeout=wait.TIMEOUT, poll=wait.POLL):
        """As wait.until, for a condition on what this connection receives: it is tested again
        as soon as the server sends something, else after poll seconds."""
        deadline = time.monotonic() + timeout
        while True:
            value = wait.probe(condition)
            if value:
                return value
            left = deadline - time.monotonic()
            if left <= 0:
                raise AssertionError(f"not within {timeout:g} s: {what}")
            select.select([self.x.fileno()], [], [], min(left, poll))

    def screenshot(self, rect=None):
        """The screen, or the rectangle (x, y, width, height) of it, as a PIL image."""
        from PIL import Image

        geometry = self.root.get_geometry()
        image = self.root.get_image(0, 0, geometry.width, geometry.height, X.ZPixmap, 0xFFFFFFFF)
        picture = Image.frombytes("RGB", (geometry.width, geometry.height), image.data, "raw",
                                  "BGRX")
        if rect is None:
            return picture
        x, y, width, height = rect
        return picture.crop((x, y, x + width, y + height))

    def workarea(self):
        area = self.root_window.prop("_NET_WORKAREA")
        return tuple(area[:4]) if area else None

    def top_windows(self, pid):
        """The visible windows of a process that carry its pid: forms, message boxes, menus."""
        found = []
        pid_atom = self.x.intern_atom("_NET_WM_PID")

        def walk(win):
            for child in win.query_tree().children:
                prop = child.get_property(pid_atom, Xatom.CARDINAL, 0, 1)
                if prop and prop.value[0] == pid:
                    if child.get_attributes().map_state == X.IsViewable:
                        found.append(Window(self.x, child.id))
                else:
                    walk(child)

        try:
            walk(self.root)
        except XError:  # a window closed during the walk: look again
            return self.top_windows(pid)
        return found

    def managed_windows(self, pid):
        """The visible windows of a process in the window manager's client list: forms and
        message boxes, no menus. One list to read where top_windows walks the whole tree, for
        a benchmark that times when a window appears."""
        found = []
        for xid in self.root_window.prop("_NET_CLIENT_LIST") or []:
            window = Window(self.x, xid)
            try:
                if list(window.prop("_NET_WM_PID") or []) == [pid] and window.viewable():
                    found.append(window)
            except XError:  # closed meanwhile
                pass
        return found


def _read_line(fd, timeout):
    text = b""
    while not text.endswith(b"\n"):
        ready, _, _ = select.select([fd], [], [], timeout)
        chunk = os.read(fd, 256) if ready else b""
        if not chunk:
            break
        text += chunk
    return text.decode().strip()


def main(argv):
    if len(argv) < 3 or argv[0] != "run" or argv[1] != "--":
        print(f"usage: {sys.argv[0]} run -- COMMAND [ARG...]", file=sys.stderr)
        return 2
    with tempfile.TemporaryDirectory(prefix="yurane-desktop.") as folder:
        desktop = Desktop(folder).start()
        try:
            return subprocess.call(argv[2:], env={**os.environ, **desktop.env})
        finally:
            desktop.stop()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
