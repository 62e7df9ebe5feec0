"""The clipboard as other programs use it: an owner that offers chosen targets (and can answer
slowly or never), and a reader.

The owner runs in a process of its own (`python3 -m harness.clipboard`), as another program
would, and logs each request it serves, so a test can tell whether the program has read it."""

import itertools
import json
import os
import select
import subprocess
import sys
import time

from Xlib import X, Xatom, display
from Xlib.ext import xfixes
from Xlib.protocol import event

from harness import wait
from harness.processes import stop

TEXT_TARGETS = ("UTF8_STRING", "text/plain;charset=utf-8", "STRING", "TEXT", "text/plain")
READ_TIMEOUT = 5
INCR_PIECE = 64 * 1024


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

    def pieces(self):
        """How many pieces of INCR transfers it has sent."""
        return self._lines().count("piece")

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

    def offer(self, text=None, targets=None, delay=0.0, answer=True, refuse=False, incr=0,
              die_after=None, endless=False, pace=0.0, finishes=False):
        """Another program copies: text, offered as the usual text targets, or the given
        targets ({name: bytes}). delay makes each answer late; answer=False never answers;
        refuse=True refuses every conversion but TARGETS. incr sends the data in pieces of
        that many bytes (the INCR protocol), as larger data always goes; die_after ends the
        owner after that many pieces; endless=True sends the data over and over and never
        ends, a piece each `pace` seconds. finishes=True sends the transfers in progress to
        their end after another program has taken the clipboard, as some owners do."""
        if targets is None:
            data = text.encode()
            targets = {name: data for name in TEXT_TARGETS}
        if not incr and max(map(len, targets.values()), default=0) > INCR_PIECE:
            incr = INCR_PIECE  # more than one X request carries: in pieces, as other programs do
        plan = {"targets": self._data_files(targets), "delay": delay, "answer": answer,
                "refuse": refuse, "incr": incr, "die_after": die_after, "endless": endless,
                "pace": pace, "finishes": finishes}
        return self._spawn_owner("serve", plan)

    def storm(self, texts, start_file=None, stop_file=None):
        """Another program copies each text in turn as fast as it can, answering requests for
        the text it holds in between; it keeps the last one. With start_file and stop_file it
        waits for the first file to appear and goes round the texts until the second does."""
        return self._spawn_owner("storm", {"texts": texts, "start": start_file,
                                           "stop": stop_file}, ready="storming")

    def manager(self, takes=True):
        """A clipboard manager: takes over the text of a program that ends (SAVE_TARGETS) and
        then owns the clipboard itself. takes=False: one that answers at once without taking
        anything, as weston's X11 bridge does."""
        return self._spawn_owner("manager", {"takes": takes}, ready="managing")

    def _data_files(self, targets):
        """Each distinct payload in a file of its own, raw: as JSON text a large one would take
        the owner longer to read than a test waits for it."""
        files, paths = {}, {}
        for name, data in targets.items():
            if data not in files:
                name_of_file = f"offer{len(self.offers) + 1}-{len(files)}.bin"
                files[data] = os.path.join(self.folder, name_of_file)
                with open(files[data], "wb") as out:
                    out.write(data)
            paths[name] = files[data]
        return paths

    def _spawn_owner(self, mode, plan, ready="owner"):
        n = len(self.offers) + 1
        log = os.path.join(self.folder, f"offer{n}.log")
        open(log, "w").close()
        plan_path = os.path.join(self.folder, f"offer{n}.json")  # too long for a command line
        with open(plan_path, "w") as out:
            json.dump(plan, out)
        proc = self.desktop.processes.spawn(
            f"offer{n}", [sys.executable, "-m", "harness.clipboard", mode, log, plan_path],
            self.desktop.env, cwd=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
        offer = Offer(proc, log)
        wait.until(lambda: ready in offer._lines() or proc.poll() is not None,
                   "the offer owns the clipboard")
        if ready not in offer._lines():
            raise RuntimeError("the clipboard owner ended before it owned the clipboard")
        self.offers.append(offer)
        return offer

    def text(self, selection="clipboard"):
        reply = subprocess.run(["xclip", "-o", "-selection", selection], env=self.desktop.env,
                               capture_output=True, timeout=READ_TIMEOUT)
        return reply.stdout.decode(errors="replace")

    def holds(self, text, retry_unanswered=False):
        """Waits until the clipboard reads text. retry_unanswered: a read left unanswered is
        tried again, for an owner that may drop a request while it takes the clipboard anew
        (Wine's bridge to X11 does); for the program itself that is a fault."""
        def reads():
            try:
                return self.text()
            except subprocess.TimeoutExpired:
                if not retry_unanswered:
                    raise
                return None
        wait.until(lambda: reads() == text,
                   lambda: f"the clipboard reads «{text}» (not «{reads()}»)")

    def stop(self):
        for offer in self.offers:
            stop(offer.proc)


class Watch:
    """A clipboard watcher, as clipboard managers and bridges watch it: the owners XFixes
    reports, one a change (None while the clipboard has no owner)."""

    def __init__(self, desktop):
        self.x = display.Display(desktop.env["DISPLAY"])
        self.x.xfixes_query_version()
        self.x.xfixes_select_selection_input(self.x.screen().root, self.x.intern_atom("CLIPBOARD"),
                                            xfixes.XFixesSetSelectionOwnerNotifyMask)
        self.x.sync()
        self.notify = self.x.query_extension("XFIXES").first_event + xfixes.XFixesSelectionNotify
        self.owners = []

    def changes(self):
        self.x.sync()
        while self.x.pending_events():
            e = self.x.next_event()
            if e.type == self.notify and e.sub_code == xfixes.XFixesSetSelectionOwnerNotify:
                self.owners.append(e.owner.id if e.owner else X.NONE)
        return len(self.owners)


class Requestor:
    """A program that pastes, step by step, on a connection of its own: a test can interleave
    several, stall one, or let its window go in the middle of a transfer."""

    def __init__(self, desktop):
        self.x = display.Display(desktop.env["DISPLAY"])
        self.window = self.x.screen().root.create_window(
            0, 0, 1, 1, 0, X.CopyFromParent, event_mask=X.PropertyChangeMask)
        self.clipboard = self.x.intern_atom("CLIPBOARD")
        self.incr = self.x.intern_atom("INCR")
        self.prop = self.x.intern_atom("_PASTED")
        self.stamp = self.x.intern_atom("_STAMP")
        self.data = None  # the bytes of a transfer that has ended
        self.type = None

    def atom(self, name):
        return self.x.intern_atom(name)

    def _event(self, wanted, what):
        deadline = time.monotonic() + READ_TIMEOUT
        while True:
            while self.x.pending_events():
                e = self.x.next_event()
                if wanted(e):
                    return e
            left = deadline - time.monotonic()
            if left <= 0:
                raise AssertionError(f"not within {READ_TIMEOUT} s: {what}")
            select.select([self.x.fileno()], [], [], left)

    def server_time(self):
        self.window.change_property(self.stamp, Xatom.STRING, 8, b"", X.PropModeAppend)
        self.x.flush()
        return self._event(lambda e: e.type == X.PropertyNotify and e.atom == self.stamp,
                           "the server's time").time

    def ask(self, target, prop=None):
        """A conversion: the property as the owner set it (None when it refused), left in
        place."""
        prop = prop or self.prop
        self.window.convert_selection(self.clipboard, self.atom(target), prop,
                                      self.server_time())
        self.x.flush()
        notify = self._event(lambda e: e.type == X.SelectionNotify, f"the answer for {target}")
        if notify.property == X.NONE:
            return None
        return self.window.get_full_property(notify.property, X.AnyPropertyType)

    def start(self, target="UTF8_STRING"):
        """Asks for the target; a transfer in pieces (INCR) begins, anything else ends at once.
        Returns the size an INCR transfer announces."""
        reply = self.ask(target)
        assert reply is not None, f"{target} refused"
        if reply.property_type != self.incr:
            self.type, self.data = reply.property_type, bytes(reply.value)
            return None
        self.pieces = []
        self.window.delete_property(self.prop)  # asks for the first piece
        self.x.flush()
        return reply.value[0]

    def next_piece(self):
        """Takes the next piece and asks for the one after; an empty piece ends the transfer."""
        self._event(lambda e: (e.type == X.PropertyNotify and e.atom == self.prop
                               and e.state == X.PropertyNewValue), "the next piece")
        piece = self.window.get_full_property(self.prop, X.AnyPropertyType)
        self.window.delete_property(self.prop)
        self.x.flush()
        if not piece.value:
            self.type, self.data = piece.property_type, b"".join(self.pieces)
        else:
            self.pieces.append(bytes(piece.value))
        return len(piece.value)

    def done(self):
        return self.data is not None

    def watched_by_owner(self):
        """Whether another client (the owner, while a transfer to this window goes on) watches
        the window's structure; the requestor itself selects its property changes only."""
        return bool(self.window.get_attributes().all_event_masks & X.StructureNotifyMask)

    def read(self, target="UTF8_STRING"):
        """The whole content of the target, however it comes."""
        self.data = None
        self.start(target)
        while not self.done():
            self.next_piece()
        return self.data

    def close(self):
        self.x.close()


class _Owner:
    """A clipboard owner on a connection of its own."""

    def __init__(self):
        self.x = display.Display()
        self.clipboard = self.x.intern_atom("CLIPBOARD")
        self.targets_atom = self.x.intern_atom("TARGETS")
        self.incr_atom = self.x.intern_atom("INCR")
        self.window = self.x.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
        # The ownership's timestamp comes from a property change, as a real owner takes it.
        self.window.change_attributes(event_mask=X.PropertyChangeMask)

    def take(self):
        self.window.change_property(Xatom.WM_NAME, Xatom.STRING, 8, b"offer")
        while True:
            e = self.x.next_event()
            if e.type == X.PropertyNotify and e.window == self.window:
                break
        self.window.set_selection_owner(self.clipboard, e.time)
        return self.x.get_selection_owner(self.clipboard) == self.window

    def notify(self, e, prop):
        e.requestor.send_event(event.SelectionNotify(
            time=e.time, requestor=e.requestor, selection=e.selection, target=e.target,
            property=prop))
        self.x.flush()


def _read_bytes(path):
    with open(path, "rb") as data:
        return data.read()


def _serve(log_path, plan):
    owner = _Owner()
    x = owner.x
    targets = {x.intern_atom(name): _read_bytes(path) for name, path in plan["targets"].items()}
    log = open(log_path, "a", buffering=1)
    if not owner.take():
        return 1
    log.write("owner\n")
    transfers = {}  # (requestor id, property) -> [requestor, target, data left]
    pieces = 0
    cleared = False
    while not (cleared and not transfers):
        e = x.next_event()
        if e.type == X.SelectionClear:
            log.write("cleared\n")
            cleared = True
            if not plan["finishes"]:
                return 0
            continue
        if e.type == X.PropertyNotify and e.state == X.PropertyDelete:
            transfer = transfers.get((e.window.id, e.atom))
            if transfer is None:
                continue
            requestor, target, left, data = transfer
            if plan["endless"] and not left:
                left = data
            piece, transfer[2] = bytes(left[:plan["incr"]]), left[plan["incr"]:]
            time.sleep(plan["pace"])
            requestor.change_property(e.atom, target, 8, piece)
            x.flush()
            log.write("piece\n")
            if not piece:
                del transfers[(e.window.id, e.atom)]
                log.write(f"served {x.get_atom_name(target)}\n")
                continue
            pieces += 1
            if plan["die_after"] is not None and pieces >= plan["die_after"]:
                log.write("died\n")
                return 0
            continue
        if e.type != X.SelectionRequest:
            continue
        prop = e.property or e.target
        if e.target == owner.targets_atom:
            e.requestor.change_property(prop, Xatom.ATOM, 32, [owner.targets_atom, *targets])
        elif e.target in targets and plan["refuse"]:
            log.write(f"refused {x.get_atom_name(e.target)}\n")
            prop = X.NONE
        elif e.target in targets and plan["answer"]:
            time.sleep(plan["delay"])  # the slow owner's own pace
            kind = Xatom.STRING if e.target == Xatom.STRING else e.target
            data = targets[e.target]
            if plan["incr"]:
                # The requestor deletes the property to ask for each next piece.
                e.requestor.change_attributes(event_mask=X.PropertyChangeMask)
                view = memoryview(data)  # pieces without copying what is left each time
                transfers[(e.requestor.id, prop)] = [e.requestor, kind, view, view]
                e.requestor.change_property(prop, owner.incr_atom, 32, [len(data)])
            else:
                e.requestor.change_property(prop, kind, 8, data)
                log.write(f"served {x.get_atom_name(e.target)}\n")
        elif e.target in targets:
            log.write(f"ignored {x.get_atom_name(e.target)}\n")
            continue
        else:
            prop = X.NONE
        owner.notify(e, prop)
    return 0


def _storm(log_path, plan):
    """Takes the clipboard anew for each text, without waiting for anyone, and answers what
    arrives in between for the text it then holds."""
    owner = _Owner()
    x = owner.x
    utf8 = x.intern_atom("UTF8_STRING")
    log = open(log_path, "a", buffering=1)
    texts = [t.encode() for t in plan["texts"]]
    held = texts[0]
    log.write("storming\n")
    while plan["start"] and not os.path.exists(plan["start"]):
        time.sleep(0.001)
    changes = 0
    for n in itertools.count():
        if n >= len(texts) and not (plan["stop"] and not os.path.exists(plan["stop"])):
            break
        held = texts[n % len(texts)]
        changes += 1
        owner.window.set_selection_owner(owner.clipboard, X.CurrentTime)
        x.flush()
        while x.pending_events():
            _answer(owner, x.next_event(), held, utf8, log)
    x.sync()
    log.write(f"changes {changes}\n")
    log.write("owner\n")
    while True:
        e = x.next_event()
        if e.type == X.SelectionClear:
            log.write("cleared\n")
            return 0
        _answer(owner, e, held, utf8, log)


def _manage(log_path, plan):
    """Owns CLIPBOARD_MANAGER; at a SAVE_TARGETS request copies the clipboard's UTF-8 text,
    takes the clipboard, and answers the request."""
    owner = _Owner()
    x = owner.x
    utf8 = x.intern_atom("UTF8_STRING")
    manager = x.intern_atom("CLIPBOARD_MANAGER")
    save = x.intern_atom("SAVE_TARGETS")
    saved = x.intern_atom("_SAVED")
    log = open(log_path, "a", buffering=1)
    owner.window.set_selection_owner(manager, X.CurrentTime)
    x.sync()
    log.write("managing\n")
    text = None
    while True:
        e = x.next_event()
        if (e.type == X.SelectionRequest and e.selection == manager and e.target == save
                and not plan["takes"]):
            log.write("answered\n")
            owner.notify(e, e.property)
        elif e.type == X.SelectionRequest and e.selection == manager and e.target == save:
            owner.window.convert_selection(owner.clipboard, utf8, saved, e.time)
            x.flush()
            while True:
                reply = x.next_event()
                if reply.type == X.SelectionNotify:
                    break
            if reply.property != X.NONE:
                text = owner.window.get_full_property(saved, X.AnyPropertyType).value
                log.write(f"saved {text.decode(errors='replace')}\n")
                owner.window.set_selection_owner(owner.clipboard, X.CurrentTime)
            owner.notify(e, e.property)
        elif e.type == X.SelectionRequest and e.selection == owner.clipboard:
            _answer(owner, e, text, utf8, log)
        elif e.type == X.SelectionRequest:
            owner.notify(e, X.NONE)


def _answer(owner, e, text, utf8, log):
    if e.type != X.SelectionRequest:
        return
    prop = e.property or e.target
    if e.target == owner.targets_atom:
        e.requestor.change_property(prop, Xatom.ATOM, 32, [owner.targets_atom, utf8])
    elif e.target == utf8:
        e.requestor.change_property(prop, utf8, 8, text)
        log.write("served UTF8_STRING\n")
    else:
        prop = X.NONE
    owner.notify(e, prop)


if __name__ == "__main__":
    mode = {"serve": _serve, "storm": _storm, "manager": _manage}[sys.argv[1]]
    with open(sys.argv[3]) as spec_file:
        sys.exit(mode(sys.argv[2], json.load(spec_file)))
