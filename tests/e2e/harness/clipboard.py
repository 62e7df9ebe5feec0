"""The clipboard as other programs use it: an owner that offers chosen targets (and can answer
slowly or never), and a reader.

The owner runs in a process of its own (`python3 -m harness.clipboard`), as another program
would, and logs each request it serves, so a test can tell whether the program has read it."""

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
        spec = {"targets": {k: v.decode("latin-1") for k, v in targets.items()},
                "delay": delay, "answer": answer}
        proc = self.desktop.processes.spawn(
            f"offer{n}", [sys.executable, "-m", "harness.clipboard", log, json.dumps(spec)],
            self.desktop.env, cwd=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
        offer = Offer(proc, log)
        wait.until(lambda: "owner" in offer._lines() or proc.poll() is not None,
                   "the offer owns the clipboard")
        if proc.poll() is not None:
            raise RuntimeError("the clipboard owner ended before it owned the clipboard")
        self.offers.append(offer)
        return offer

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


def _serve(log_path, spec):
    x = display.Display()
    targets = {x.intern_atom(k): v.encode("latin-1") for k, v in spec["targets"].items()}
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
    while True:
        e = x.next_event()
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
            e.requestor.change_property(prop, kind, 8, targets[e.target])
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
    sys.exit(_serve(sys.argv[1], json.loads(sys.argv[2])))
