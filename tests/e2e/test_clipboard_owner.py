"""Other programs paste the program's own text as X11 requestors do: in pieces (INCR) when it
is large, several at once, with TARGETS, TIMESTAMP and MULTIPLE, and never as a STRING that
would lose characters. Both the running program and the holder it leaves behind serve it."""

import pytest
from Xlib import X, Xatom

from harness import wait
from harness.clipboard import Requestor

MARKER = "#"  # stands for the text's first character until the program's replace
LARGE = ("abc かな漢字 xyz 0123456789\n" * 120_000)  # 4 MB in UTF-8: several pieces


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
    # Encoded once, the same bytes for every UTF-8 name and every later paste.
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


def test_two_requestors_at_once_each_get_the_whole_text(program, clipboard, requestors):
    own_by_holder(program, clipboard, LARGE)
    first, second = requestors(), requestors()
    first.start()
    second.start()
    while not (first.done() and second.done()):
        for requestor in (first, second):
            if not requestor.done():
                requestor.next_piece()
    assert first.data == second.data == LARGE.encode()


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
