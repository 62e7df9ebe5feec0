"""Other programs paste the program's own text as X11 requestors do: in pieces (INCR) when it
is large, several at once, with TARGETS, TIMESTAMP and MULTIPLE, and never as a STRING that
would lose characters. Both the running program and the holder it leaves behind serve it, and
no requestor, however it asks, can make them lose it, stop reading or stop answering."""

import pytest
from Xlib import X, Xatom
from Xlib.protocol import event

from harness import wait
from harness.clipboard import Requestor
from harness.processes import limit_address_space

MARKER = "#"  # stands for the text's first character until the program's replace
LARGE = ("abc かな漢字 xyz 0123456789\n" * 120_000)  # 4 MB in UTF-8: several pieces
MIB = 1024 * 1024


def own_by_program(program, clipboard, text):
    """Another program copies the text with its first character changed; the program's replace
    puts the text itself on the clipboard, which the program then owns."""
    assert MARKER not in text
    app = program.start()
    app.icon()
    offer = clipboard.offer(MARKER + text[1:])
    dialog = app.open_replace_dialog()
    app.replace(dialog, MARKER, text[0])
    wait.until(offer.ended, "the program took the clipboard over")
    return app


def own_by_holder(program, clipboard, text):
    return program.hold_clipboard(text.encode())


@pytest.fixture(params=[own_by_program, own_by_holder], ids=["program", "holder"])
def own(request, program, clipboard):
    return lambda text: request.param(program, clipboard, text)


@pytest.fixture
def requestors(desktop):
    made = []

    def make():
        made.append(Requestor(desktop))
        return made[-1]

    yield make
    for requestor in made:
        requestor.close()


def test_a_large_text_comes_in_pieces_whole(own, requestors):
    own(LARGE)
    requestor = requestors()
    announced = requestor.start("UTF8_STRING")
    assert announced == len(LARGE.encode())
    pieces = 0
    while not requestor.done():
        pieces += requestor.next_piece() > 0
    assert pieces > 1
    assert requestor.data == LARGE.encode()
    # The same bytes for every UTF-8 name and every later paste.
    for target in ("text/plain;charset=utf-8", "text/plain", "UTF8_STRING"):
        assert requestors().read(target) == LARGE.encode(), target


@pytest.mark.parametrize("text, string", [
    ("café", b"caf\xe9"),
    ("aＸc", None),  # beyond Latin-1: not offered as STRING, refused when asked
])
def test_string_only_without_loss(own, requestors, text, string):
    own(text)
    requestor = requestors()
    targets = {requestor.x.get_atom_name(a) for a in requestor.ask("TARGETS").value}
    assert {"TARGETS", "TIMESTAMP", "MULTIPLE", "SAVE_TARGETS", "UTF8_STRING",
            "text/plain;charset=utf-8", "text/plain"} <= targets
    assert ("STRING" in targets) == (string is not None)
    assert ("TEXT" in targets) == (string is not None)
    for target in ("STRING", "TEXT"):
        reply = requestor.ask(target)
        assert (reply and bytes(reply.value)) == string, target
    assert requestor.read() == text.encode()


def test_timestamp_and_multiple(own, requestors):
    own("abc")
    requestor = requestors()
    before = requestor.server_time()
    stamp = requestor.ask("TIMESTAMP")
    assert stamp.property_type == Xatom.INTEGER
    assert 0 < stamp.value[0] <= before, "the ownership's time is a real server time"

    pairs = [(requestor.atom(target), requestor.atom(f"_P{n}"))
             for n, target in enumerate(["UTF8_STRING", "TIMESTAMP", "_NO_SUCH_TARGET"])]
    requestor.window.change_property(requestor.prop, requestor.atom("ATOM_PAIR"), 32,
                                     [a for pair in pairs for a in pair])
    answer = requestor.ask("MULTIPLE", requestor.prop).value
    assert list(answer) == [pairs[0][0], pairs[0][1], pairs[1][0], pairs[1][1],
                            pairs[2][0], X.NONE]
    text = requestor.window.get_full_property(pairs[0][1], X.AnyPropertyType)
    assert bytes(text.value) == b"abc"
    assert requestor.window.get_full_property(pairs[1][1], X.AnyPropertyType).value[0] == \
        stamp.value[0]


def test_unknown_targets_are_refused(own, requestors):
    own("abc")
    assert requestors().ask("image/png") is None


def test_requestors_at_once_each_get_the_whole_text(own, requestors):
    """Their pieces interleaved: the first three's made for each, the others' cut from the whole
    encoding, made once a piece for each would cost as much (the text is under four pieces)."""
    own(LARGE)
    several = [requestors() for _ in range(5)]
    for requestor in several:
        requestor.start()
    while not all(requestor.done() for requestor in several):
        for requestor in several:
            if not requestor.done():
                requestor.next_piece()
    assert all(requestor.data == LARGE.encode() for requestor in several)


@pytest.mark.parametrize("leaves", ["stalls", "window goes"])
def test_a_requestor_that_leaves_mid_transfer_holds_up_no_other(program, clipboard, requestors,
                                                                 leaves):
    holder = own_by_holder(program, clipboard, LARGE)
    gone = requestors()
    gone.start()
    gone.next_piece()
    if leaves == "window goes":
        gone.window.destroy()
        gone.x.flush()
    assert requestors().read() == LARGE.encode()
    assert requestors().read() == LARGE.encode()
    assert holder.poll() is None


def test_after_another_program_copies_the_program_reads_it(program, clipboard, requestors):
    app = own_by_program(program, clipboard, "ours")
    assert requestors().read() == b"ours"
    theirs = clipboard.offer("theirs")
    wait.until(theirs.pasted, "the program reads the other program's text")
    clipboard.holds("theirs")
    assert app.running()


def test_a_selection_clear_another_program_sends_loses_nothing(own, requestors):
    own("abc")
    requestor = requestors()
    owner = requestor.x.get_selection_owner(requestor.clipboard)
    owner.send_event(event.SelectionClear(time=X.CurrentTime, window=owner,
                                          atom=requestor.clipboard))
    requestor.x.flush()
    assert requestor.read() == b"abc"  # asked on the same connection: after the false notice
    assert requestor.x.get_selection_owner(requestor.clipboard) == owner


def test_a_request_in_the_name_of_the_programs_own_window_is_refused(program, clipboard,
                                                                     requestors):
    """Another program names the program's own clipboard window as the requestor and never
    reads: the window's events must stay as the program needs them to read the clipboard."""
    own_by_program(program, clipboard, LARGE)
    attacker = requestors()
    own_window = attacker.x.get_selection_owner(attacker.clipboard)
    stolen = attacker.atom("_STOLEN")
    own_window.convert_selection(attacker.clipboard, attacker.atom("UTF8_STRING"), stolen,
                                 X.CurrentTime)
    attacker.x.flush()
    # A reader that stalls from now on is given up after the attacker's transfer would be.
    stalled = requestors()
    stalled.start()
    wait.until(stalled.watched_by_owner, "the owner watches the reader")
    wait.until(lambda: not stalled.watched_by_owner(), "the stalled reader is given up")
    assert own_window.get_full_property(stolen, X.AnyPropertyType) is None
    theirs = clipboard.offer("theirs")
    wait.until(theirs.pasted, "the program reads the next copy")


def test_a_multiple_is_served_for_its_first_64_pairs(own, requestors):
    own("abc")
    requestor = requestors()
    properties = [requestor.atom(f"_P{n}") for n in range(100)]
    timestamp = requestor.atom("TIMESTAMP")
    requestor.window.change_property(requestor.prop, requestor.atom("ATOM_PAIR"), 32,
                                     [a for p in properties for a in (timestamp, p)])
    answer = list(requestor.ask("MULTIPLE", requestor.prop).value)
    assert answer[1::2] == properties[:64] + [X.NONE] * 36


def test_readers_of_latin1_share_one_copy_and_utf8_needs_no_whole_copy(
        program, clipboard, requestors):
    """With room for half the text's Latin-1 copy, STRING is refused and the UTF-8, twice that
    size, still comes whole in its pieces. With room for one Latin-1 copy: forty STRING pairs of
    one MULTIPLE and the readers after them share that copy."""
    text = "e" + "é" * (16 * MIB - 1)
    app = own_by_program(program, clipboard, text)
    limit_address_space(app.pid, len(text) // 2)
    assert requestors().ask("STRING") is None
    assert requestors().read("UTF8_STRING") == text.encode()
    limit_address_space(app.pid, 2 * len(text))
    requestor = requestors()
    properties = [requestor.atom(f"_P{n}") for n in range(40)]
    requestor.window.change_property(requestor.prop, requestor.atom("ATOM_PAIR"), 32,
                                     [a for p in properties for a in (Xatom.STRING, p)])
    answer = list(requestor.ask("MULTIPLE", requestor.prop).value)
    assert answer[1::2] == properties
    for reader in (requestors(), requestors()):
        assert reader.read("STRING") == text.encode("latin-1")
    assert app.running()


def test_readers_that_ask_for_every_piece_at_once_hold_up_no_ping(program, clipboard,
                                                                  requestors):
    """Twenty readers ask for their next sixteen pieces without waiting for them: the program
    answers its window manager's ping, asked right after, long before it has sent them all."""
    text = "かなabc" * (2 * MIB)  # 18 MiB in UTF-8
    app = own_by_program(program, clipboard, text)
    icon = app.icon()
    reader = requestors()
    x = reader.x
    windows = [x.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent,
                                             event_mask=X.PropertyChangeMask)
               for _ in range(20)]
    asked = reader.server_time()
    for window in windows:
        window.convert_selection(reader.clipboard, reader.atom("UTF8_STRING"), reader.prop, asked)
    x.flush()
    for _ in windows:
        reader._event(lambda e: e.type == X.SelectionNotify, "the INCR announcements")
    protocols, ping = reader.atom("WM_PROTOCOLS"), reader.atom("_NET_WM_PING")
    root = x.screen().root
    root.change_attributes(event_mask=X.StructureNotifyMask)
    icon_window = x.create_resource_object("window", icon.id)  # on the readers' connection
    # All asked, and the ping sent, before the server takes any piece: the grab keeps the
    # program's requests waiting. Each deletion asks for the next piece; the readers' own value
    # between two makes each one a deletion of theirs.
    x.grab_server()
    for window in windows:
        window.delete_property(reader.prop)
        for _ in range(15):
            window.change_property(reader.prop, Xatom.STRING, 8, b"")
            window.delete_property(reader.prop)
    icon_window.send_event(event.ClientMessage(window=icon_window, client_type=protocols,
                                               data=(32, [ping, 4242, icon.id, 0, 0])),
                           event_mask=0)
    x.ungrab_server()
    x.flush()
    values = 0  # the new values of the readers' property before the answer, in server order
    while True:
        e = reader._event(lambda e: e.type in (X.PropertyNotify, X.ClientMessage),
                          "the answer to the ping")
        if e.type == X.ClientMessage and e.client_type == protocols and e.data[1][1] == 4242:
            break
        values += e.type == X.PropertyNotify and e.state == X.PropertyNewValue
    root.change_attributes(event_mask=X.NoEventMask)
    pieces = values - 15 * len(windows)  # the readers' own values
    print(f"{pieces} of {16 * len(windows)} pieces went out before the answer")
    assert pieces < 16 * len(windows) // 2, f"{pieces} pieces went out before the answer"
