"""Hostile and broken peers beside the program on a private desktop: fifty readers of a large
Latin-1 text as STRING, one MULTIPLE of forty STRING pairs, fifty readers of its UTF-8, and owners
whose INCR never ends (pieces as fast as they go; a byte every 0.9 s). For each, the program's
peak memory and its longest answer to the window manager's ping while it lasts. A benchmark,
not a test: it prints figures.

    /usr/bin/python3 bench/peers_bench.py build-bench/src/yurane [megabytes [room]]

room: the gigabytes of address space the program may still take while the owners whose pieces
never end are read, for a build without a limit of its own."""

import os
import select
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))

from Xlib import X, Xatom, display  # noqa: E402
from Xlib.protocol import event  # noqa: E402

from clipboard_bench import peak_mib, start_program  # noqa: E402
from harness import wait  # noqa: E402
from harness.clipboard import Clipboard, Requestor  # noqa: E402
from harness.processes import limit_address_space  # noqa: E402

MIB = 1024 * 1024
READERS = 50


def reset_peak(pid):
    with open(f"/proc/{pid}/clear_refs", "w") as refs:
        refs.write("5")


class Pinger:
    """Pings a window of the program every 10 ms from a connection of its own, as a window
    manager does, and keeps the longest wait for an answer."""

    def __init__(self, desktop, window):
        self.x = display.Display(desktop.env["DISPLAY"])
        self.window = self.x.create_resource_object("window", window.id)
        self.protocols = self.x.intern_atom("WM_PROTOCOLS")
        self.ping = self.x.intern_atom("_NET_WM_PING")
        self.x.screen().root.change_attributes(event_mask=X.StructureNotifyMask)
        self.longest = 0.0
        self.stopping = False
        self.thread = threading.Thread(target=self._run)
        self.thread.start()

    def _answered(self, serial):
        while self.x.pending_events():
            e = self.x.next_event()
            if (e.type == X.ClientMessage and e.client_type == self.protocols
                    and list(e.data[1][:2]) == [self.ping, serial]):
                return True
        return False

    def _run(self):
        serial = 0
        while not self.stopping:
            serial += 1
            sent = time.monotonic()
            self.window.send_event(event.ClientMessage(
                window=self.window, client_type=self.protocols,
                data=(32, [self.ping, serial, self.window.id, 0, 0])), event_mask=0)
            self.x.flush()
            while not self._answered(serial):
                select.select([self.x.fileno()], [], [], 0.01)
            self.longest = max(self.longest, time.monotonic() - sent)
            time.sleep(0.01)

    def stop(self):
        self.stopping = True
        self.thread.join()
        self.x.close()
        return self.longest


def measured(name, app, desktop, icon, action):
    reset_peak(app.pid)
    pinger = Pinger(desktop, icon)
    started = time.monotonic()
    try:
        detail = action()
    finally:
        longest = pinger.stop()
    print(f"{name}: {time.monotonic() - started:.1f} s, peak {peak_mib(app.pid):.0f} MiB, "
          f"longest ping {longest * 1000:.0f} ms{detail or ''}")


def readers(desktop, target):
    procs = [subprocess.Popen(["xclip", "-o", "-selection", "clipboard", "-t", target],
                              env=desktop.env, stdout=subprocess.DEVNULL) for _ in range(READERS)]
    for proc in procs:
        proc.wait(600)


def multiple_of_strings(desktop, pairs=40):
    requestor = Requestor(desktop)
    try:
        properties = [requestor.atom(f"_P{n}") for n in range(pairs)]
        requestor.window.change_property(requestor.prop, requestor.atom("ATOM_PAIR"), 32,
                                         [a for p in properties for a in (Xatom.STRING, p)])
        answer = requestor.ask("MULTIPLE", requestor.prop)
        served = sum(p != X.NONE for p in list(answer.value)[1::2])
        return f", {served} of {pairs} pairs served"
    finally:
        requestor.close()


def replace_enabled(app, dialog):
    """None while the program cannot answer its accessibility bridge."""
    return next((n.enabled for n in app.controls.in_window(dialog, app.pid)
                 if n.role == "push button" and n.name == "置換"), None)


def endless_owner(app, dialog, clipboard, text, incr, pace=0.0):
    """Another program copies a text whose pieces never end; returns once the read is given
    up ("置換" disabled)."""
    clipboard.offer(text, incr=incr, endless=True, pace=pace)
    try:
        wait.until(lambda: replace_enabled(app, dialog) is False, "the read is given up",
                   timeout=120)
        detail = ""
    except AssertionError:
        detail = ", still reading after 120 s"
    clipboard.stop()
    clipboard.offers.clear()
    return detail


def main(binary, megabytes, room):
    folder = tempfile.mkdtemp(prefix="yurane-bench-")
    desktop, app, icon, dialog = start_program(binary, folder)
    try:

        line = "abc café xyz 0123456789\n"  # Latin-1, so that STRING is offered
        source = os.path.join(folder, "copy.txt")
        with open(source, "wb") as out:
            out.write((line * (megabytes * MIB // len(line))).encode())
        subprocess.run(["xclip", "-i", "-selection", "clipboard", source], env=desktop.env,
                       check=True)
        wait.until(lambda: replace_enabled(app, dialog), "the copy is read", timeout=120)
        app.replace(dialog, "abc", "XY")  # the program owns the text now
        print(f"the program owns {megabytes} MB of Latin-1 text; peak {peak_mib(app.pid):.0f} MiB")

        measured(f"{READERS} readers of STRING at once", app, desktop, icon,
                 lambda: readers(desktop, "STRING"))
        measured("one MULTIPLE of 40 STRING pairs", app, desktop, icon,
                 lambda: multiple_of_strings(desktop))
        measured(f"{READERS} readers of UTF8_STRING at once", app, desktop, icon,
                 lambda: readers(desktop, "UTF8_STRING"))

        clipboard = Clipboard(desktop, folder)
        if room:
            limit_address_space(app.pid, room << 30)
            print(f"from here on with {room} GiB of address space left")
        piece = 192 * 1024  # what one request of python-xlib's carries
        measured("an owner whose pieces never end, as fast as they go", app, desktop, icon,
                 lambda: endless_owner(app, dialog, clipboard, "abcd" * (piece // 4), piece))
        measured("an owner whose pieces never end, a byte each 0.9 s", app, desktop, icon,
                 lambda: endless_owner(app, dialog, clipboard, "x", 1, pace=0.9))
        app.kill()
    finally:
        desktop.stop()


if __name__ == "__main__":
    main(os.path.abspath(sys.argv[1]), int(sys.argv[2]) if len(sys.argv) > 2 else 100,
         int(sys.argv[3]) if len(sys.argv) > 3 else 0)
