"""Random requests from a hostile requestor, against the program's owner and its holder's: any
target, property, requestor window and time, MULTIPLE lists of any shape, deletions that drive
transfers at random, windows that go mid-transfer, and events sent to look like the server's.
After every round a plain reader must still get the text exactly. Seeded, so that a failure
repeats; E2E_OWNER_ROUNDS and E2E_OWNER_SEED run it longer or otherwise by hand."""

import os
import random

from Xlib import X, Xatom
from Xlib.error import XError
from Xlib.protocol import event

from harness.clipboard import Requestor
from test_clipboard_owner import own  # noqa: F401  (the fixture: the program or the holder)

ROUNDS = int(os.environ.get("E2E_OWNER_ROUNDS", "40"))
SEED = int(os.environ.get("E2E_OWNER_SEED", "18"))
TEXT = "abc café xyz 0123456789\n" * 90_000  # 2 MB of Latin-1: STRING, and pieces
TARGETS = ["UTF8_STRING", "STRING", "TEXT", "text/plain", "text/plain;charset=utf-8", "TARGETS",
           "TIMESTAMP", "MULTIPLE", "SAVE_TARGETS", "INCR", "ATOM_PAIR", "_NO_SUCH_TARGET"]


class Attacker:
    def __init__(self, desktop, rng):
        self.requestor = Requestor(desktop)
        self.x = self.requestor.x
        self.rng = rng
        self.clipboard = self.requestor.clipboard
        self.atoms = [self.x.intern_atom(name) for name in TARGETS]
        self.properties = [self.x.intern_atom(f"_R{n}") for n in range(4)]
        self.windows = [self.requestor.window, self._window()]
        self.owner = self.x.get_selection_owner(self.clipboard)

    def _window(self):
        return self.x.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent,
                                                  event_mask=X.PropertyChangeMask)

    def _atom(self):
        return self.rng.choice(self.atoms + [X.NONE, self.rng.randrange(1, 1 << 29)])

    def _requestor(self):
        return self.rng.choice(self.windows + [self.owner, self.x.screen().root])

    def _time(self):
        return self.rng.choice([X.CurrentTime, 1, self.requestor.server_time(), 0xFFFFFFFF])

    def convert(self):
        self._requestor().convert_selection(self.clipboard, self.rng.choice(self.atoms),
                                            self.rng.choice(self.properties + [X.NONE]),
                                            self._time())

    def multiple(self):
        window = self.rng.choice(self.windows)
        prop = self.rng.choice(self.properties)
        count = self.rng.choice([0, 1, 3, 8, 65, 200, 5000])
        kind = self.rng.choice([self.x.intern_atom("ATOM_PAIR"), Xatom.ATOM, Xatom.STRING])
        if self.rng.random() < 0.2:
            window.change_property(prop, kind, 8, bytes(self.rng.randrange(256)
                                                        for _ in range(count)))
        else:
            window.change_property(prop, kind, 32, [self._atom() for _ in range(count)])
        window.convert_selection(self.clipboard, self.x.intern_atom("MULTIPLE"), prop,
                                 self._time())

    def delete(self):
        for _ in range(self.rng.randrange(1, 20)):
            window = self.rng.choice(self.windows)
            prop = self.rng.choice(self.properties)
            window.change_property(prop, Xatom.STRING, 8, b"")
            window.delete_property(prop)

    def replace_window(self):
        gone = self.windows.pop()
        gone.destroy()
        self.windows.append(self._window())

    def false_event(self):
        window = self.owner
        if self.rng.random() < 0.5:
            e = event.SelectionClear(time=self._time(), window=window, atom=self.clipboard)
        else:
            e = event.SelectionRequest(
                time=self._time(), owner=window, requestor=self.rng.choice(
                    [w.id for w in self.windows] + [self.owner.id, 0x1234567]),
                selection=self.clipboard, target=self._atom(),
                property=self.rng.choice(self.properties + [X.NONE]))
        window.send_event(e, event_mask=0)

    def round(self):
        for _ in range(self.rng.randrange(5, 30)):
            self.rng.choice([self.convert, self.convert, self.multiple, self.delete,
                             self.replace_window, self.false_event])()
        self.x.flush()

    def close(self):
        try:
            self.x.close()
        except XError:
            pass


def test_random_requests_change_nothing_a_plain_reader_gets(own, desktop):
    own(TEXT)
    rng = random.Random(SEED)
    attacker = Attacker(desktop, rng)
    try:
        for n in range(ROUNDS):
            attacker.round()
            reader = Requestor(desktop)
            try:
                assert reader.read() == TEXT.encode(), f"round {n} of seed {SEED}"
                assert reader.read("STRING") == TEXT.encode("latin-1"), f"round {n}"
                assert reader.x.get_selection_owner(reader.clipboard).id == attacker.owner.id
            finally:
                reader.close()
    finally:
        attacker.close()
