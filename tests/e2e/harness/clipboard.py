"""The clipboard as other programs use it: an owner that offers chosen targets (and can answer
slowly or never), and a reader.

The owner runs in a process of its own (`python3 -m harness.clipboard`), as another program
would, and logs each request it serves, so a test can tell whether the program has read it.
Data larger than one X request goes in pieces (INCR), as other programs send it."""

import json
import os
import subprocess
import sys
import time

from Xlib import X, Xatom, display
from Xlib.protocol import event

from harness import wait
from harness.processes import stop

TEXT_TARGETS = ("UTF8_STRING", "text/plain;charset=utf-8", "STRING", "TEXT", "text/plain")
READ_TIMEOUT = 5
# A piece of an INCR transfer: well under the 256 KiB that one X request can carry.
INCR_CHUNK = 64 * 1024


class Offer:
    """What one owner has done; it owns the clipboard until another program takes it."""

    def __init__(self, proc, log):
        self.proc = proc
        self.log = log

    def _lines(self):
        with open(self.log) as log:
            return log.read().split("\n")

    def pastes(self):
        """How often its data was read (a read of the clipboard by the test counts too)."""
        return sum(1 for line in self._lines() if line.startswith("served "))

    def pasted(self, times=1):
        return self.pastes() >= times

    def unread(self):
        return self.pastes() == 0

    def owns_clipboard(self):
        return self.proc.poll() is None

    def ended(self):
        return not self.owns_clipboard()


class Clipboard:
    def __init__(self, desktop, folder):
        self.desktop = desktop
        self.folder = folder
        self.offers = []

    def offer(self, text=None, targets=None, delay=0.0, answer=True):
        """Another program copies: text, offered as the usual text targets, or the given
        targets ({name: bytes}). delay makes each answer late; answer=False never answers."""
        if targets is None:
            targets = {name: text.encode() for name in TEXT_TARGETS}
        n = len(self.offers) + 1
        log = os.path.join(self.folder, f"offer{n}.log")
        open(log, "w").close()
        spec_path = os.path.join(self.folder, f"offer{n}.json")
        with open(spec_path, "w") as out:
            json.dump({"targets": self._data_files(n, targets), "delay": delay,
                       "answer": answer}, out)
        proc = self.desktop.processes.spawn(
            f"offer{n}", [sys.executable, "-m", "harness.clipboard", log, spec_path],
            self.desktop.env, cwd=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
        offer = Offer(proc, log)
        wait.until(lambda: "owner" in offer._lines() or proc.poll() is not None,
                   "the offer owns the clipboard")
        if proc.poll() is not None:
            raise RuntimeError("the clipboard owner ended before it owned the clipboard")
        self.offers.append(offer)
        return offer

    def _data_files(self, n, targets):
        """The data goes through files: a command line cannot carry megabytes. Targets with
        the same bytes share one file."""
        files, paths = {}, {}
        for name, data in targets.items():
            if data not in paths:
                paths[data] = os.path.join(self.folder, f"offer{n}-{len(paths) + 1}.bin")
                with open(paths[data], "wb") as out:
                    out.write(data)
            files[name] = paths[data]
        return files

    def text(self, selection="clipboard"):
        reply = subprocess.run(["xclip", "-o", "-selection", selection], env=self.desktop.env,
                               capture_output=True, timeout=READ_TIMEOUT)
        return reply.stdout.decode(errors="replace")

    def holds(self, text):
        """Waits until the clipboard reads text."""
        wait.until(lambda: self.text() == text, f"the clipboard reads «{text}» (not «{self.text()}»)")

    def stop(self):
        for offer in self.offers:
            stop(offer.proc)


class _Incr:
    """The INCR transfers under way, one per requestor's property: the next piece goes when
    the requestor has deleted the last one."""

    def __init__(self, x, log):
        self.x = x
        self.log = log
        self.atom = x.intern_atom("INCR")
        self.sending = {}

    def start(self, requestor, prop, target, kind, data):
        requestor.change_attributes(event_mask=X.PropertyChangeMask)
        requestor.change_property(prop, self.atom, 32, [len(data)])
        self.sending[(requestor.id, prop)] = (requestor, target, kind, data, 0)

    def on_property(self, e):
        key = (e.window.id, e.atom)
        if e.state != X.PropertyDelete or key not in self.sending:
            return
        requestor, target, kind, data, sent = self.sending.pop(key)
        piece = data[sent:sent + INCR_CHUNK]
        requestor.change_property(e.atom, kind, 8, piece)
        if piece:
            self.sending[key] = (requestor, target, kind, data, sent + len(piece))
        else:  # the empty piece ends the transfer
            requestor.change_attributes(event_mask=X.NoEventMask)
            self.log.write(f"served {self.x.get_atom_name(target)}\n")
        self.x.flush()


def _serve(log_path, spec_path):
    with open(spec_path) as spec_file:
        spec = json.load(spec_file)
    x = display.Display()
    targets = {}
    for name, path in spec["targets"].items():
        with open(path, "rb") as data:
            targets[x.intern_atom(name)] = data.read()
    targets_atom = x.intern_atom("TARGETS")
    clipboard = x.intern_atom("CLIPBOARD")
    window = x.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
    # The ownership's timestamp comes from a property change, as a real owner takes it.
    window.change_attributes(event_mask=X.PropertyChangeMask)
    window.change_property(Xatom.WM_NAME, Xatom.STRING, 8, b"offer")
    stamp = x.next_event().time
    window.set_selection_owner(clipboard, stamp)
    log = open(log_path, "a", buffering=1)
    if x.get_selection_owner(clipboard) != window:
        return 1
    log.write("owner\n")
    incr = _Incr(x, log)
    while True:
        e = x.next_event()
        if e.type == X.PropertyNotify:
            incr.on_property(e)
            continue
        if e.type == X.SelectionClear:
            log.write("cleared\n")
            return 0
        if e.type != X.SelectionRequest:
            continue
        prop = e.property or e.target
        if e.target == targets_atom:
            e.requestor.change_property(prop, Xatom.ATOM, 32, [targets_atom, *targets])
        elif e.target in targets and spec["answer"]:
            time.sleep(spec["delay"])  # the slow owner's own pace
            kind = Xatom.STRING if e.target == Xatom.STRING else e.target
            data = targets[e.target]
            if len(data) > INCR_CHUNK:
                incr.start(e.requestor, prop, e.target, kind, data)
            else:
                e.requestor.change_property(prop, kind, 8, data)
                log.write(f"served {x.get_atom_name(e.target)}\n")
        elif e.target in targets:
            log.write(f"ignored {x.get_atom_name(e.target)}\n")
            continue
        else:
            prop = X.NONE
        e.requestor.send_event(event.SelectionNotify(
            time=e.time, requestor=e.requestor, selection=e.selection, target=e.target,
            property=prop))
        x.flush()


if __name__ == "__main__":
    sys.exit(_serve(sys.argv[1], sys.argv[2]))
