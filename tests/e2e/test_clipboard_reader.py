"""The program reads another program's clipboard itself: an owner that answers late is waited
for, one that never answers or breaks off is given up within a second and the failure shown,
an empty text is a text, and a text that cannot be read exactly is never replaced. An owner
whose text never ends is given up too, at a deadline or at a size, and the program goes on."""

import time

import pytest

from harness import wait
from harness.processes import limit_address_space

CANNOT_READ = "<<表示できません>>　・クリップボードからテキストを取得できませんでした。"
LONG = "かなabc" * 20000  # 160 kB in UTF-8: several INCR pieces
GONE = object()  # the owner went: nothing to replace, and the viewer keeps what it showed


def button_enabled(app, dialog, caption):
    return app.controls.find(dialog, app.pid, "push button", caption).enabled


def viewer_text(app, viewer):
    """None while the program cannot answer (it waits for another program's text)."""
    return next((n.text for n in app.controls.in_window(viewer, app.pid) if n.role == "text"),
                None)


@pytest.fixture
def watched(program, settings, clipboard):
    """Watching on, the dialog open and the viewer shown on a text the program has read."""
    settings.write("[Position]", "MainTop=750", "MainLeft=13500", "ClipTop=300",
                   "ClipLeft=300")
    app = program.start()
    app.icon()
    clipboard.offer("before")
    dialog = app.open_replace_dialog()
    app.press(dialog, "表示")
    viewer = app.form("FrmClBord")
    wait.until(lambda: viewer_text(app, viewer) == "before", "the viewer shows the text")
    return app, dialog, viewer


OWNERS = {
    # name: (the owner, what the viewer then shows; None: the text it offered)
    "late": (dict(text="late text", delay=0.5), None),
    "empty": (dict(text=""), None),
    "incr": (dict(text=LONG, incr=4096), None),
    "never answers": (dict(text="never", answer=False), CANNOT_READ),
    "refuses": (dict(text="refused", refuse=True), CANNOT_READ),
    # Its going is a change of its own, which makes the read moot: the clipboard holds nothing.
    "dies during incr": (dict(text=LONG, incr=4096, die_after=3), GONE),
    # Read as U+FFFD it could not be written back as it was.
    "invalid utf-8": (dict(targets={"UTF8_STRING": b"ab\xffcd", "STRING": b"ab\xffcd"}),
                      CANNOT_READ),
}


@pytest.mark.parametrize("name", OWNERS)
def test_owner(watched, clipboard, name):
    app, dialog, viewer = watched
    kwargs, shown = OWNERS[name]
    offer = clipboard.offer(**kwargs)
    started = time.monotonic()  # the owner's start-up on a busy machine is not the program's
    if shown is GONE:
        wait.until(lambda: offer.ended() and not button_enabled(app, dialog, "置換"),
                   "the owner has gone and \"置換\" is disabled")
        app.settle()
        assert viewer_text(app, viewer) == "before" and app.message_box() is None
        return
    want = kwargs.get("text") if shown is None else shown
    wait.until(lambda: viewer_text(app, viewer) == want, f"the viewer shows «{want[:40]}»")
    took = time.monotonic() - started
    print(f"{name}: shown after {took:.2f} s")
    readable = shown is None
    assert button_enabled(app, dialog, "置換") == readable
    if not readable:
        # Given up within its second (and the margin of a busy machine), not Qt's 5 s.
        assert took < 4, f"the failure took {took:.1f} s to show"
        assert offer.owns_clipboard()
        return
    app.replace(dialog, "a", "@")
    clipboard.holds(kwargs["text"].replace("a", "@"))


def test_file_list_is_no_text(watched, clipboard):
    app, dialog, viewer = watched
    offer = clipboard.offer(targets={"text/uri-list": b"file:///tmp/a.txt\r\n"})
    wait.until(lambda: not button_enabled(app, dialog, "置換"), "\"置換\" is disabled")
    assert offer.unread()
    assert viewer_text(app, viewer) == "before"


def test_each_change_is_read_once(program, clipboard):
    # The dialog never opened: the change loads it, its load reads, then the notification.
    app = program.start()
    app.icon()
    for text in ("first", "second"):
        offer = clipboard.offer(text)
        wait.until(offer.pasted, f"«{text}» is read")
        app.settle()
        wait.holds(lambda: offer.pastes() == 1, f"«{text}» is read once", 1)


def test_storm_ends_on_the_last_change(watched, clipboard, desktop):
    app, dialog, viewer = watched
    texts = [f"storm {i}" for i in range(100000)] + ["the last"]
    storm = clipboard.storm(texts)
    icon = app.icon()
    pings = []
    began = time.monotonic()
    while "owner" not in storm._lines():
        started = time.monotonic()
        desktop.ping(icon)
        pings.append(time.monotonic() - started)
    started = time.monotonic()
    print(f"storm: {len(texts)} changes in {started - began:.1f} s; {len(pings)} pings, "
          f"the longest {max(pings, default=0) * 1000:.0f} ms")
    wait.until(lambda: viewer_text(app, viewer) == "the last", "the viewer shows the last text")
    print(f"storm: the last text shown {time.monotonic() - started:.2f} s after the storm")
    assert button_enabled(app, dialog, "置換")
    app.replace(dialog, "last", "end")
    clipboard.holds("the end")


@pytest.mark.parametrize("name", ["slow", "fast"])
def test_an_owner_whose_text_never_ends_is_given_up(watched, clipboard, name):
    """slow: a byte every half second, within the patience for each piece, so only the whole
    read's deadline ends it; fast: pieces as fast as it can, which the size ends, at a sixteenth of
    the memory the process may still take (a gigabyte here), far before that memory runs out."""
    app, dialog, viewer = watched
    piece = 192 * 1024  # what one request of the owner's carries
    if name == "slow":
        offer = clipboard.offer("x", incr=1, endless=True, pace=0.5)
    else:
        limit_address_space(app.pid, 1 << 30)
        offer = clipboard.offer("abcd" * (piece // 4), incr=piece, endless=True)
    wait.until(lambda: viewer_text(app, viewer) == CANNOT_READ, "the read is given up",
               timeout=90)
    print(f"{name}: {offer.pieces()} pieces")
    if name == "fast":
        assert offer.pieces() * piece <= (1 << 30) // 16 + piece
    assert not button_enabled(app, dialog, "置換")
    assert app.message_box() is None
    clipboard.offer("after")
    wait.until(lambda: viewer_text(app, viewer) == "after", "the next copy is read")


# Eleven pieces, one each half second: still arriving for seconds after its first piece.
SLOW = dict(text="x" * 40960 + " end", incr=4096, pace=0.5)


def arriving(offer):
    wait.until(lambda: offer.pieces() >= 1, "the copy has begun to arrive")


def test_a_copy_is_read_aside_once(watched, clipboard):
    """The window answers while the copy arrives; the viewer and "置換" use the one transfer."""
    app, dialog, viewer = watched
    offer = clipboard.offer(**SLOW)
    arriving(offer)
    app.settle()
    assert not offer.pasted(), "the window answered only once the copy was in"
    wait.until(lambda: viewer_text(app, viewer) == SLOW["text"], "the viewer shows the copy")
    app.replace(dialog, "end", "END")
    clipboard.holds("x" * 40960 + " END")
    assert offer.pastes() == 1


def test_replace_pressed_while_the_copy_arrives_replaces_it(watched, clipboard):
    app, dialog, viewer = watched
    app.enter_replace(dialog, "end", "END")
    offer = clipboard.offer(**SLOW)
    arriving(offer)
    app.press(dialog, "置換")
    app.confirm_message_box("1個置換しました。")
    clipboard.holds("x" * 40960 + " END")
    assert offer.pastes() == 1


def test_a_newer_copy_makes_the_read_in_progress_moot(watched, clipboard):
    """The slow owner would send its text to the end: the program no longer asks for it."""
    app, dialog, viewer = watched
    slow = clipboard.offer(**SLOW, finishes=True)
    arriving(slow)
    clipboard.offer("newer")
    wait.until(lambda: viewer_text(app, viewer) == "newer", "the viewer shows the newer copy")
    app.replace(dialog, "newer", "newest")
    clipboard.holds("newest")
    assert not slow.pasted()
